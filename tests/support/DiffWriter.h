#pragma once
// Builders of "BDT" difference files for the tests, field by field,
// little-endian: from an explicit list of blocks (negative displacements and
// a tail included), or computed from a source and a target. Every derived
// field is computed unless its override is set; overrides, Extra and
// Truncate break a difference on purpose.
#include "rtl/AnsiString.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct DiffBlock {
    DiffBlock(AnsiString literals = {}, int32_t displacement = 0, uint32_t copyLength = 0)
        : Literals(std::move(literals)), Displacement(displacement), CopyLength(copyLength) {}
    AnsiString Literals;           // written to the literal area in block order
    int32_t Displacement = 0;      // added to the source position before the copy
    uint32_t CopyLength = 0;
    std::optional<uint32_t> LiteralLength = {}; // written in place of Literals.size()
};

struct DiffFile {
    std::vector<DiffBlock> Blocks;
    AnsiString Tail;               // literals after the last block's
    uint32_t SourceSize = 0;       // informative only
    std::optional<uint32_t> ResultSize = {}; // normally the sum of the blocks plus the tail
    std::optional<uint32_t> BlockCount = {}; // normally Blocks.size()
    AnsiString Extra;              // bytes appended after the tail
    size_t Truncate = 0;           // bytes cut from the end

    AnsiString Bytes() const;
};

// A well-formed difference of these blocks and this tail.
inline DiffFile Diff(std::vector<DiffBlock> blocks, AnsiString tail = {})
{
    DiffFile d;
    d.Blocks = std::move(blocks);
    d.Tail = std::move(tail);
    return d;
}

// A difference that turns source into target: matches of 8 bytes or more
// become copies (wherever in the source they lie, so displacements go back
// as well as forward), the rest literals. With tail, a literal run at the
// very end is written as the tail instead of a last block.
DiffFile MakeDiff(const AnsiString& source, const AnsiString& target, bool tail = false);

// What a difference builds from source, applied the plain way; the tests'
// reference. Assumes a well-formed difference.
AnsiString ApplyDiffInMemory(const AnsiString& source, const DiffFile& diff);
