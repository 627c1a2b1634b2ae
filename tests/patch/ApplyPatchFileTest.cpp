// Building a file from its old copy and a "BDT" difference: well-formed
// differences of every shape build exactly the target; broken ones are
// refused before the result file is touched.
#include "DiffWriter.h"
#include "TempFolder.h"
#include "rtl/FileUtils.h"
#include "rtl/Handle.h"
#include "updater/engine/uPatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

// Bytes that do not repeat within a few thousand, so matches are where the
// test puts them.
AnsiString Noise(size_t n, uint32_t seed)
{
    // A linear congruential generator fills the buffer; unsigned overflow wraps by definition.
    AnsiString out(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Bits 16 and up of the state, cut to a char, make each byte. For seed 1 the state becomes
        // 1103527590, shifting it gives 16838, and the byte is 16838 mod 256 = 198.
        out[i] = char(seed >> 16);
    }
    return out;
}

// Each case gets a new folder; the three names follow the updater's source, difference and result
// names.
struct PatchFiles {
    TempFolder dir;
    AnsiString source = dir / "qir.exe$S$";
    AnsiString diff = dir / "qir.exe$D$";
    AnsiString result = dir / "qir.exe";

    // Apply writes only the source and the difference, so a result file a case made beforehand
    // stays there until the worker replaces it.
    bool Apply(const AnsiString& sourceBytes, const DiffFile& d)
    {
        WriteBytes(source, sourceBytes);
        WriteBytes(diff, d.Bytes());
        return ApplyPatchFile(source, result, diff);
    }
};

struct GoodCase {
    const char* name;
    AnsiString source;
    DiffFile diff;
};

} // namespace

TEST(ApplyPatchFile, BuildsTheResultOfEveryWellFormedShape)
{
    const AnsiString src = Noise(4000, 1);
    // Target: the source's second half, new bytes, its first half, a tail.
    const AnsiString target = src.substr(2000) + "новые байты" + src.substr(0, 2000) + "конец";
    // Each block is a literal, a displacement and a copy length. The displacement counts from the
    // source position after the previous copy: in {"", 100, 50}, {"", -150, 10} the first block
    // ends at 150, so the second starts again at 0.
    const GoodCase cases[] = {
        {"computed, no tail", src, MakeDiff(src, target, false)},
        {"computed, with tail", src, MakeDiff(src, target, true)},
        {"copy only, forward and back", src, Diff({{"", 100, 50}, {"", -150, 10}, {"", 2900, 1000}})},
        {"literals only", src, Diff({{"abc"}, {"defg"}, {"h"}})},
        {"literals, then copy from a displaced spot",
         src,
         Diff({{"xy", 10, 5}, {"z", -15, 5}, {"", -5, 0}, {"w", 0, 7}})},
        {"blocks cover the result exactly", src, Diff({{"a", 0, 3999}})},
        {"blocks and a tail", src, Diff({{"a", 0, 10}}, "tail")},
        {"zero blocks, the whole result from the tail", src, Diff({}, "only the tail")},
        {"empty source, literal blocks", "", Diff({{"made from nothing"}}, "!")},
        {"empty source, empty result", "", {}},
        {"empty result from a source", src, {}},
        {"copy of the source's last byte", src, Diff({{"", 3999, 1}})},
    };
    // The result is first filled with text longer than some of the expected results, so a file
    // that was not cut to size would fail the size check.
    for (const GoodCase& c : cases) {
        PatchFiles f;
        AnsiString expected = ApplyDiffInMemory(c.source, c.diff);
        WriteBytes(f.result, "an older file that is replaced");
        ASSERT_TRUE(f.Apply(c.source, c.diff)) << c.name;
        EXPECT_EQ(ReadBytes(f.result), expected) << c.name;
        EXPECT_EQ(FileSizeOf(f.result), int64_t(expected.size())) << c.name;
    }
    // The computed differences really go back in the source and end either way.
    DiffFile back = MakeDiff(src, target, true);
    // At least one negative displacement proves that the backward copy path really runs.
    EXPECT_TRUE(std::any_of(back.Blocks.begin(), back.Blocks.end(), [](auto& b) { return b.Displacement < 0; }));
    EXPECT_EQ(back.Tail, "конец");
    EXPECT_EQ(ApplyDiffInMemory(src, back), target);
    EXPECT_EQ(ApplyDiffInMemory(src, MakeDiff(src, target, false)), target);
}

TEST(ApplyPatchFile, LongCopiesAndManySmallBlocksPassTheWriteBuffer)
{
    const AnsiString src = Noise(3 << 20, 7);
    DiffFile d;
    // The source is 3 MiB (3 << 20), and this copy is 2 MiB plus 17 bytes.
    d.Blocks.push_back({"head", 0, (2 << 20) + 17});           // longer than the buffer
    // Each pair of blocks moves back 200 and forward 103 with two copies of 97, a net gain of 97.
    // After 1500 pairs the position has gone from 2097169 to 2242669.
    for (int i = 0; i < 3000; ++i) // back and forth, 97 bytes on every other block
        d.Blocks.push_back({AnsiString(size_t(i % 5), char('a' + i % 26)), i % 2 ? 103 : -200, 97});
    // From 2242669, going back 400000 and copying 1048576 bytes ends at 2891245, still inside the
    // source.
    d.Blocks.push_back({"", -400000, 1 << 20});
    d.Tail = Noise(70000, 9);
    PatchFiles f;
    ASSERT_TRUE(f.Apply(src, d));
    EXPECT_EQ(ReadBytes(f.result), ApplyDiffInMemory(src, d));
}

TEST(ApplyPatchFile, RefusesEveryBrokenInvariantWithoutTouchingTheResult)
{
    const AnsiString src = Noise(100, 3);
    // The good difference copies 20 bytes from position 10, which ends at 30, then 30 bytes from
    // 25. Its result size is 2 + 20 + 1 + 30 + 3 = 56, and each broken case below changes one
    // field of it.
    const DiffFile good = Diff({{"ab", 10, 20}, {"c", -5, 30}}, "xyz");
    struct BrokenCase {
        const char* name;
        DiffFile diff;
    };
    auto broken = [&](auto change) {
        DiffFile d = good;
        change(d);
        return d;
    };
    // Truncate cuts that many bytes from the end of the written file, so the first case leaves 17
    // bytes.
    const BrokenCase cases[] = {
        {"shorter than the header", broken([](DiffFile& d) { d.Truncate = d.Bytes().size() - 17; })},
        {"block count past the end of the file", broken([](DiffFile& d) { d.BlockCount = 3; })},
        {"block count that wraps in 32 bits", broken([](DiffFile& d) { d.BlockCount = 0x15555556u; })},
        {"block count of all ones", broken([](DiffFile& d) { d.BlockCount = 0xFFFFFFFFu; })},
        {"copy past the end of the source", broken([](DiffFile& d) { d.Blocks[1].CopyLength = 76; })},
        {"copy starting past the end", broken([](DiffFile& d) { d.Blocks[0].Displacement = 101; d.Blocks[0].CopyLength = 0; })},
        {"source position below zero", broken([](DiffFile& d) { d.Blocks[1].Displacement = -31; })},
        {"displacement of the most negative value", broken([](DiffFile& d) { d.Blocks[0].Displacement = INT32_MIN; })},
        {"literal length past the end of the file",
         broken([](DiffFile& d) { d.Blocks[1].LiteralLength = 0xFFFFFFF0u; })},
        {"literal area cut short", broken([](DiffFile& d) { d.Truncate = 1; })},
        {"literal area too long", broken([](DiffFile& d) { d.Extra.push_back('!'); })},
        {"blocks longer than the result", broken([](DiffFile& d) { d.Tail.clear(); d.ResultSize = 52; })},
        {"blocks longer than a zero result", broken([](DiffFile& d) { d.Tail.clear(); d.ResultSize = 0; })},
        {"result longer than blocks and tail", broken([](DiffFile& d) { d.ResultSize = 57; })},
        {"lengths that wrap to the result in 32 bits",
         broken([](DiffFile& d) {
             d.Blocks[0].CopyLength = 0;
             d.Blocks[1].LiteralLength = 0xFFFFFFFFu;
             d.ResultSize = 2 + 0xFFFFFFFFu + 30 + 3; // wraps to 34
         })},
    };
    for (const BrokenCase& c : cases) {
        PatchFiles f;
        // The result is filled beforehand, so a refused difference must leave these bytes in
        // place.
        WriteBytes(f.result, "untouched");
        EXPECT_FALSE(f.Apply(src, c.diff)) << c.name;
        EXPECT_EQ(ReadBytes(f.result), "untouched") << c.name;
    }
    PatchFiles f;
    // The good difference itself passes, so each failure above comes from its one change.
    ASSERT_TRUE(f.Apply(src, good)); // the cases above differ from a good one
}

TEST(ApplyPatchFile, FailsWhenAFileCannotBeOpenedOrCreated)
{
    const AnsiString src = Noise(64, 5);
    const DiffFile d = Diff({{"a", 0, 64}});
    {
        PatchFiles f;
        WriteBytes(f.diff, d.Bytes());
        // Without a source file the call fails and no result file is created.
        EXPECT_FALSE(ApplyPatchFile(f.source, f.result, f.diff)); // no source
        EXPECT_FALSE(FileExists(f.result));
    }
    {
        PatchFiles f;
        WriteBytes(f.source, src);
        EXPECT_FALSE(ApplyPatchFile(f.source, f.result, f.diff)); // no difference
        EXPECT_FALSE(FileExists(f.result));
    }
    {
        PatchFiles f;
        WriteBytes(f.result, "held open");
        // The result is held open so that other openers may only read it, and the worker's open
        // for writing fails.
        UniqueHandle holder(CreateFileW(ToWide(f.result).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        EXPECT_FALSE(f.Apply(src, d));
        holder.Close();
        EXPECT_EQ(ReadBytes(f.result), "held open");
    }
    {
        PatchFiles f;
        WriteBytes(f.source, src);
        WriteBytes(f.diff, d.Bytes());
        // A result in a folder that does not exist cannot be created.
        EXPECT_FALSE(ApplyPatchFile(f.source, f.dir / "no such folder\\qir.exe", f.diff));
    }
}
