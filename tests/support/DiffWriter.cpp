/*
 * Builds the bytes of a difference file, computes one from a source and a target by greedy
 * matching, and rebuilds a target as the tests' reference. Bytes writes a header, one 12-byte
 * entry per block, every block's literals in order, then the tail. MakeDiff and ApplyDiffInMemory
 * keep the same source cursor: it starts at 0, each displacement moves it, and each copy advances
 * it past the copied bytes.
 */
#include "DiffWriter.h"

#include "DataFileBytes.h"

#include <algorithm>
#include <unordered_map>

AnsiString DiffFile::Bytes() const
{
    // The declared result size counts each block's literals and copy plus the tail, but not Extra.
    uint64_t built = Tail.size();
    for (const DiffBlock& b : Blocks)
        built += b.Literals.size() + b.CopyLength;
    AnsiString out = "BDT";
    out += AnsiString("\x01\x00\x04", 3);
    out += LeBytes(SourceSize, 4);
    out += LeBytes(ResultSize.value_or(uint32_t(built)), 4);
    out += LeBytes(BlockCount.value_or(uint32_t(Blocks.size())), 4);
    for (const DiffBlock& b : Blocks)
        out += LeBytes(uint32_t(b.Displacement), 4) + LeBytes(b.LiteralLength.value_or(uint32_t(b.Literals.size())), 4) +
               LeBytes(b.CopyLength, 4);
    for (const DiffBlock& b : Blocks)
        out += b.Literals;
    out += Tail + Extra;
    // std::min keeps a Truncate larger than the file from underflowing; the result is then empty.
    out.resize(out.size() - std::min(Truncate, out.size()));
    return out;
}

DiffFile MakeDiff(const AnsiString& source, const AnsiString& target, bool tail)
{
    constexpr size_t Key = 8;
    // Every position of the source by its first 8 bytes; a few candidates
    // per key are enough for test files.
    std::unordered_map<std::string_view, std::vector<size_t>> index;
    for (size_t i = 0; i + Key <= source.size(); ++i) {
        auto& list = index[std::string_view(source).substr(i, Key)];
        // A long run of one repeated byte thus only ever tries its first eight positions.
        if (list.size() < 8)
            list.push_back(i);
    }
    DiffFile diff;
    diff.SourceSize = uint32_t(source.size());
    AnsiString literals;
    int64_t s = 0;
    size_t o = 0;
    while (o < target.size()) {
        size_t bestPos = 0, bestLen = 0;
        if (o + Key <= target.size()) {
            auto it = index.find(std::string_view(target).substr(o, Key));
            if (it != index.end())
                for (size_t pos : it->second) {
                    size_t len = 0;
                    while (pos + len < source.size() && o + len < target.size() && source[pos + len] == target[o + len])
                        ++len;
                    if (len > bestLen)
                        bestPos = pos, bestLen = len;
                }
        }
        // A found candidate always matches at least its 8-byte key, so this only happens with
        // fewer than 8 bytes left or an unknown key.
        if (bestLen < Key) {
            literals += target[o++];
            continue;
        }
        // Example: the previous copy ended at s = 100 and the match starts at 40, so the
        // displacement is -60.
        diff.Blocks.push_back({literals, int32_t(int64_t(bestPos) - s), uint32_t(bestLen)});
        literals.clear();
        s = int64_t(bestPos + bestLen);
        o += bestLen;
    }
    if (tail)
        diff.Tail = literals;
    else if (!literals.empty())
        diff.Blocks.push_back({literals, 0, 0});
    return diff;
}

AnsiString ApplyDiffInMemory(const AnsiString& source, const DiffFile& diff)
{
    AnsiString out;
    int64_t s = 0;
    for (const DiffBlock& b : diff.Blocks) {
        out += b.Literals;
        s += b.Displacement;
        out += source.substr(size_t(s), b.CopyLength);
        s += b.CopyLength;
    }
    return out + diff.Tail;
}
