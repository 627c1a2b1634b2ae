#pragma once
// Binary difference patching: the "BDT" difference format, the routine that
// builds a file from its old copy and a difference, the worker of BINDIFF
// entries and the pre-step of DB_DIFF entries.
#include "rtl/AnsiString.h"
#include "updater/engine/ContainerEntry.h"
#include "updater/engine/uExecutor.h"

#include <cstdint>

// "BDT" difference file, all numbers little-endian:
//   0   3 bytes  "BDT"
//   3   3 bytes  01 00 04
//   6   u32      size of the source the difference was made against
//   10  u32      result size R
//   14  u32      block count C
//   18  12 * C   blocks: i32 displacement, u32 literal length, u32 copy length
//   then         the literal bytes of all blocks in order, then the tail
// For each block: literals from the literal area to the output; the source
// position moves by the displacement; copy bytes from the source to the
// output. When the blocks fall short of R, the last R - sum bytes (the tail)
// are literals after the last block's.
namespace BdtLayout {
constexpr uint32_t Magic = 0;
constexpr uint32_t Fixed = 3;
constexpr uint32_t SourceSize = 6;
constexpr uint32_t ResultSize = 10;
constexpr uint32_t BlockCount = 14;
constexpr uint32_t Blocks = 18;
constexpr uint32_t BlockSize = 12;
// Inside a block.
constexpr uint32_t Displacement = 0;
constexpr uint32_t LiteralLength = 4;
constexpr uint32_t CopyLength = 8;
} // namespace BdtLayout

// Builds resultPath from sourcePath and the difference diffPath. False when
// a file cannot be opened, created or written, or when the difference does
// not fit its source and itself (a copy outside the source, literals beyond
// its end, blocks longer than the result, a literal area of the wrong size);
// a difference that does not fit is refused before resultPath is touched.
// Logs nothing. A result written only in part stays in place.
bool ApplyPatchFile(const AnsiString& sourcePath, const AnsiString& resultPath, const AnsiString& diffPath);

// The BINDIFF worker, one log level below the caller: proves the saved
// source sourcePath against the entry, unpacks the difference to diffPath,
// builds targetPath and proves it. An exception from the unpacking passes on.
bool ApplyBinaryDiffEntry(UpdateJob& job, const ContainerEntry& entry, const AnsiString& sourcePath,
                          const AnsiString& targetPath, const AnsiString& diffPath);

// Header of a package database, as the DB_DIFF pre-step reads it.
namespace DbHeaderLayout {
constexpr uint32_t FileLen = 0;        // u32: must equal the file's size
constexpr uint32_t VersionRecord = 8;  // u32 P: where the version record begins
// Inside the version record, from P.
constexpr uint32_t DataLength = 5;     // u16 W: the version text is W - 2 bytes
constexpr uint32_t VersionText = 9;
} // namespace DbHeaderLayout

// The DB_DIFF pre-step on the saved source copy: when the header is sound
// and its version text belongs to the container's edition line (same first
// two numbers, same length), the text is overwritten with the container's
// SourceVersion. Logs its step and failures one level below the caller.
bool PrepareDbDiffSource(UpdateJob& job, const AnsiString& sourcePath);
