/*
 * Checks that the test ContainerWriter lays out bytes as the reader expects, decoding its output
 * backwards from the end: file length and sum, build list, two versions, the count block, the
 * 48-byte entry table and the items packed from the container's start up to that table. The first
 * test walks every field of one sample and runs CheckFileTrailer over it. The second test turns on
 * each override knob of the writer in turn and checks that only the targeted field changes and
 * whether the trailer still checks out.
 */
#include "updater/engine/Usum32.h"

#include "../support/ContainerWriter.h"
#include "../support/TempFolder.h"
#include "rtl/LittleEndian.h"

#include <gtest/gtest.h>

namespace {

// Little-endian reads at a byte offset of the written image.
uint32_t U16At(const AnsiString& b, uint64_t at) { return LeU16(&b[at]); }
uint32_t U32At(const AnsiString& b, uint64_t at) { return LeU32(&b[at]); }

uint32_t Sum(const AnsiString& b) { return Sum32Bytes(b.data(), b.size()); }

// Writes the bytes to a file in the temp folder and lets the real trailer check judge them; each
// call overwrites the same upd.exe.
bool TrailerChecksOut(const TempFolder& tmp, const AnsiString& bytes)
{
    AnsiString name = tmp / "upd.exe";
    WriteBytes(name, bytes);
    TFileStream s(name, fmOpenRead | fmShareDenyNone);
    return CheckFileTrailer(s);
}

ContainerWriter Sample()
{
    ContainerWriter w;
    w.Image = BuildPeImage(SimplePe({0x200, 0x400}, true));
    // Unlike the index test's sample, only one variant, so the four entries are placeholder, whole
    // file, variant and difference.
    w.Items = {
        PlaceholderItem(),
        WholeFileItem("inf\\etalon\\3.br", AnsiString(5000, 'e') + "end"),
        VariantItem("EXE\\qir.exe", "variant two", 2),
        DiffItem(ikDbDiff, "БАЗА\\Справка.qir", "old contents", "the difference", "new contents!"),
    };
    w.Builds = {1700000000, 1, 1700000100, 2};
    return w;
}

} // namespace

TEST(ContainerWriter, WritesTheTrailerTheEntriesAndTheItemsAsTheReaderExpectsThem)
{
    const ContainerWriter w = Sample();
    ContainerLayout l;
    const AnsiString b = w.Bytes(&l);
    const uint64_t S = b.size();
    ASSERT_EQ(l.FileSize, S);
    ASSERT_EQ(l.ContainerStart, w.Image.size());
    ASSERT_EQ(b.substr(0, w.Image.size()), w.Image);

    // The trailer, read from the end backwards.
    EXPECT_EQ(U32At(b, S - 8), S);
    // FileSum is the sum32 of everything before the last 8 bytes plus the file length itself.
    EXPECT_EQ(U32At(b, S - 4), Sum(b.substr(0, S - 8)) + uint32_t(S));
    const uint32_t G = U16At(b, S - 10);
    ASSERT_EQ(G, 4u);
    for (uint32_t i = 0; i < G; ++i)
        EXPECT_EQ(U32At(b, S - 10 - 4 * G + 4 * i), w.Builds[i]);
    const uint32_t L1 = U16At(b, S - 12 - 4 * G);
    EXPECT_EQ(b.substr(S - 12 - 4 * G - L1, L1), "3.10.3");
    const uint32_t L2 = U16At(b, S - 14 - 4 * G - L1);
    EXPECT_EQ(b.substr(S - 14 - 4 * G - L1 - L2, L2), "3.10.2");
    // 26 bytes are the 8-byte trailer, three 2-byte lengths and a 12-byte block of entry count,
    // backup space and growth space; with G = 4 and both versions 6 long, counts = S - 54.
    const uint64_t counts = S - 26 - 4 * G - L1 - L2;
    const uint32_t N = U32At(b, counts);
    ASSERT_EQ(N, 4u);
    EXPECT_EQ(counts, l.EntryCountPos);
    const uint64_t table = counts - 48 * N;
    EXPECT_EQ(table, l.EntryTablePos);

    // Sizes: sum of Src + largest Dst + largest Diff; sum of Dst - sum of Src.
    const uint32_t src = 5003 + 11 + 12, dst = 5003 + 11 + 13;
    // The Src sizes are 5003, 11 and 12, the largest Dst is 5003 and the largest Diff is 14;
    // growth comes out as 5027 - 5026 = 1.
    EXPECT_EQ(U32At(b, counts + 4), src + 5003 + 14);
    EXPECT_EQ(U32At(b, counts + 8), dst - src);

    // Items back to back from the container's start up to the entry table.
    uint64_t pos = l.ContainerStart;
    for (uint32_t i = 0; i < N; ++i) {
        SCOPED_TRACE(i);
        const ContainerItem& it = w.Items[i];
        const uint64_t e = table + 48 * i;
        ASSERT_EQ(pos, l.ItemPos[i]);
        EXPECT_EQ(uint8_t(b[pos]), it.Kind);
        if (it.Kind == ikPlaceholder) {
            // A placeholder has an all-zero entry and takes 9 bytes in the item area.
            EXPECT_EQ(b.substr(e, 48), AnsiString(48, '\0'));
            pos += 9;
            continue;
        }
        const uint32_t L = U16At(b, pos + 1);
        EXPECT_EQ(b.substr(pos + 3, L), it.Name);
        // Each item's header is kind, 16-bit name length, name and a 32-bit word equal to the
        // item's own position plus 45968, 7 bytes besides the name.
        EXPECT_EQ(U32At(b, pos + 3 + L), pos + 45968);
        const uint32_t stored = U32At(b, e + 40);
        const AnsiString payload = b.substr(pos + 7 + L, stored - L - 7);
        // Payloads are zlib streams; 78 DA is the zlib header.
        EXPECT_EQ(payload.substr(0, 2), "\x78\xDA");
        EXPECT_EQ(U32At(b, e + 44), Sum(b.substr(pos, stored)));
        // The payload inflates to the bytes its entry describes.
        const bool whole = it.Kind == ikAddRepl || it.Kind == ikAddRepm;
        // Whole files describe their bytes in the Dst fields at offsets 32 and 36, differences in
        // the Diff fields at 16 and 20.
        const uint32_t size = U32At(b, e + (whole ? 32 : 16));
        const AnsiString unpacked = Inflate(payload, size);
        EXPECT_EQ(Sum(unpacked), U32At(b, e + (whole ? 36 : 20)));
        EXPECT_EQ(U32At(b, e + 8) | U32At(b, e + 12) | U32At(b, e + 24) | U32At(b, e + 28), 0u);
        pos += stored;
    }
    EXPECT_EQ(pos, table);
    // The variant keeps its number at offset 20, where a difference keeps its Diff sum.
    EXPECT_EQ(U32At(b, table + 48 * 2 + 20), 2u); // the variant's number

    TempFolder tmp;
    EXPECT_TRUE(TrailerChecksOut(tmp, b));
    // The whole file's sum32 ends up in FileSum, less the size.
    AnsiString name = tmp / "whole.exe";
    // Summing the file without its 8-byte trailer through Sum32File must give the same FileSum as
    // the in-memory sum.
    WriteBytes(name, b.substr(0, S - 8));
    uint32_t sum = 0, size = 0;
    ASSERT_TRUE(Sum32File(name, sum, size));
    EXPECT_EQ(sum + uint32_t(S), U32At(b, S - 4));
}

TEST(ContainerWriter, BreaksWhatATestAsksFor)
{
    const struct {
        const char* what;
        std::function<void(ContainerWriter&)> change;
        bool trailerOk;
        std::function<void(const AnsiString&, const ContainerLayout&)> check;
    } cases[] = {
        {"FileSum off by one", [](ContainerWriter& w) { w.FileSum = U32At(w.Bytes(), w.Bytes().size() - 4) + 1; },
         false, nullptr},
        {"FileLength one less", [](ContainerWriter& w) { w.FileLength = uint32_t(w.Bytes().size() - 1); }, false,
         nullptr},
        {"last byte cut off", [](ContainerWriter& w) { w.Truncate = 1; }, false, nullptr},
        {"a body edit keeps the sum right",
         [](ContainerWriter& w) { w.EditBody = [](AnsiString& b) { b[100] ^= 1; }; }, true, nullptr},
        {"entry count", [](ContainerWriter& w) { w.EntryCount = 99; }, true,
         [](const AnsiString& b, const ContainerLayout& l) { EXPECT_EQ(U32At(b, l.EntryCountPos), 99u); }},
        {"build count", [](ContainerWriter& w) { w.BuildCount = 0xFFFF; }, true,
         [](const AnsiString& b, const ContainerLayout& l) { EXPECT_EQ(U16At(b, b.size() - 10), 0xFFFFu); }},
        {"unknown kind and a stored size past the end",
         [](ContainerWriter& w) {
             w.Items[1].Kind = 9;
             w.Items[3].StoredSize = 0x7FFFFFFF;
         },
         true,
         [](const AnsiString& b, const ContainerLayout& l) {
             EXPECT_EQ(uint8_t(b[l.ItemPos[1]]), 9);
             EXPECT_EQ(U32At(b, l.EntryTablePos + 48 * 3 + 40), 0x7FFFFFFFu);
         }},
        {"name length",
         [](ContainerWriter& w) { w.Items[2].NameLength = 0xFFFF; }, true,
         [](const AnsiString& b, const ContainerLayout& l) { EXPECT_EQ(U16At(b, l.ItemPos[2] + 1), 0xFFFFu); }},
    };
    // One folder serves every case, since TrailerChecksOut rewrites the same file.
    TempFolder tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ContainerWriter w = Sample();
        c.change(w);
        ContainerLayout l;
        const AnsiString b = w.Bytes(&l);
        EXPECT_EQ(TrailerChecksOut(tmp, b), c.trailerOk);
        if (c.check)
            c.check(b, l);
    }
}
