/*
 * Checks the 32-bit sum against a plain reference. ReferenceSum states the sum, Pattern gives
 * reproducible bytes of any length, and Container frames a body with its FileLength and FileSum
 * words. The tests cover short runs, ranges of files sized around 1024 and 1 MiB, sources that
 * deliver fewer bytes than asked, the trailer check, and opening files that others hold open.
 */
#include "updater/engine/Usum32.h"

#include "../support/DataFileBytes.h"
#include "../support/TempFolder.h"
#include "rtl/LittleEndian.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// The sum as the definition states it, one byte at a time.
uint32_t ReferenceSum(const AnsiString& b)
{
    uint32_t sum = 0;
    // Whole four-byte groups are added as little-endian words, then the zero to three bytes left
    // over one by one; the uint32_t wraps modulo 2^32. For "abcde": 0x64636261 = 1684234849, plus
    // 101 for 'e', gives 1684234950.
    size_t words = b.size() / 4;
    for (size_t i = 0; i < words; ++i)
        sum += LeU32(&b[4 * i]);
    for (size_t i = words * 4; i < b.size(); ++i)
        sum += uint8_t(b[i]);
    return sum;
}

AnsiString Pattern(size_t n)
{
    AnsiString b(n, '\0');
    // The fixed seed and linear congruential step give the same bytes for the same n on every run;
    // each byte is the top eight bits of the state.
    uint32_t x = 0x12345678;
    for (char& c : b) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return b;
}

// A container file: body, then FileLength and FileSum, each as given or right.
AnsiString Container(const AnsiString& body, int64_t lengthDelta, int64_t sumDelta)
{
    // FileLength counts the body plus the two trailer words, and FileSum is the body's sum with
    // that length added as one word; the deltas pass through uint32_t, so a -1 on zero wraps.
    uint32_t size = uint32_t(body.size() + 8);
    uint32_t sum = ReferenceSum(body) + size;
    return body + LeBytes(uint32_t(size + lengthDelta), 4) + LeBytes(uint32_t(sum + sumDelta), 4);
}

} // namespace

TEST(Sum32, SmallRunsAddWordsThenSingleBytes)
{
    const struct {
        AnsiString bytes;
        uint32_t sum;
    } cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 97 + 98},
        {"abc", 294},
        {"abcd", 1684234849u},
        {"abcde", 1684234950u},
        {AnsiString("\xFF\xFF\xFF\xFF\x01\x00\x00\x00", 8), 0}, // wraps modulo 2^32
        {AnsiString("\xFF\xFF\xFF\xFF\xFF", 5), 0xFFFFFFFFu + 0xFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sum32Bytes(c.bytes.data(), c.bytes.size()), c.sum) << c.bytes.size();
}

TEST(Sum32, RangesOfFilesAtBlockBoundariesMatchTheDefinition)
{
    TempFolder dir;
    const size_t MiB = size_t(1) << 20;
    const size_t sizes[] = {0, 1, 2, 3, 4, 5, 1023, 1024, 1025, 1027, 1028, 2051, MiB - 1, MiB, MiB + 1, MiB + 3,
                            2 * MiB + 1027};
    for (size_t n : sizes) {
        AnsiString bytes = Pattern(n);
        AnsiString file = dir / "r.bin";
        WriteBytes(file, bytes);
        TFileStream stream(file, fmOpenRead);
        // Each file is summed whole, without its first 5 and last 3 bytes, and without its first
        // byte and last 8; once offset plus tail reaches n the range is empty and must give 0 and
        // success, e.g. n = 5, offset 5, tail 3.
        for (auto [offset, tail] : {std::pair{0u, 0u}, {5u, 3u}, {1u, 8u}}) {
            // Starting from 1 makes the check fail if Sum32Range adds to the value it is given
            // instead of setting it.
            uint32_t sum = 1;
            EXPECT_TRUE(Sum32Range(stream, sum, offset, tail)) << n;
            AnsiString part = offset + tail < n ? bytes.substr(offset, n - offset - tail) : AnsiString();
            EXPECT_EQ(sum, ReferenceSum(part)) << n << " " << offset << " " << tail;
        }
        uint32_t sum = 0, size = 0;
        EXPECT_TRUE(Sum32File(file, sum, size));
        EXPECT_EQ(sum, ReferenceSum(bytes));
        EXPECT_EQ(size, n);
    }
}

TEST(Sum32, AShortReadFailsInBlocksAndWordsButOnlyStopsInTheLastBytes)
{
    // n = 2 MiB + 1024 + 7: blocks up to 2 MiB + 1024, one word, three bytes.
    const uint64_t n = (2u << 20) + 1024 + 7;
    AnsiString bytes = Pattern(size_t(n));
    const struct {
        uint64_t delivered;
        bool ok;
        uint64_t counted;
    } cases[] = {
        {0, false, 0},
        {1000, false, 0},
        {(1u << 20) + 1500, false, (1u << 20) + 1024},
        {(2u << 20) + 1023, false, (2u << 20)},
        {(2u << 20) + 1024 + 2, false, (2u << 20) + 1024},
        {(2u << 20) + 1024 + 4, true, (2u << 20) + 1024 + 4},
        {(2u << 20) + 1024 + 6, true, (2u << 20) + 1024 + 6},
        {n, true, n},
    };
    // Before the final word a short read fails and only whole 1024-byte runs count (1 MiB + 1500
    // delivered counts 1 MiB + 1024); once that word is in, missing last bytes still succeed and
    // the delivered ones count.
    for (const auto& c : cases) {
        uint64_t pos = 0;
        auto source = [&](void* buffer, size_t count) {
            // pos never passes c.delivered, so the subtraction cannot wrap; after that the source
            // gives 0 bytes, like a file that ended early.
            size_t give = size_t(std::min<uint64_t>(count, c.delivered - pos));
            memcpy(buffer, bytes.data() + pos, give);
            pos += give;
            return give;
        };
        uint32_t sum = 0;
        EXPECT_EQ(Sum32Read(source, n, sum), c.ok) << c.delivered;
        EXPECT_EQ(sum, ReferenceSum(bytes.substr(0, size_t(c.counted)))) << c.delivered;
    }
}

TEST(Sum32, TrailerMustHoldTheFileLengthAndTheSum)
{
    TempFolder dir;
    AnsiString file = dir / "c.bin";
    const struct {
        AnsiString bytes;
        bool ok;
    } cases[] = {
        {Container(Pattern(5000), 0, 0), true},
        {Container(Pattern(5001), 0, 0), true}, // the last bytes before FileLength added singly
        {Container("", 0, 0), true},            // 8 bytes: FileSum is 8
        {Container(Pattern(5000), -1, 0), false},
        {Container(Pattern(5000), +1, 0), false},
        {Container(Pattern(5000), 0, +1), false},
        {Container(Pattern(5000), 0, -1), false},
        {Container(Pattern(5000), 0, 0).substr(0, 5007), false},
        {"1234567", false},
        {"", false},
    };
    for (const auto& c : cases) {
        WriteBytes(file, c.bytes);
        TFileStream stream(file, fmOpenRead);
        // Starting away from 0 makes a passing check prove that it rewinds the stream, not that it
        // left it alone.
        stream.Seek(3, SeekOrigin::Begin);
        EXPECT_EQ(CheckFileTrailer(stream), c.ok) << c.bytes.size();
        if (c.ok) {
            EXPECT_EQ(stream.Position(), 0);
        }
    }
    EXPECT_EQ(LeBytes(8, 4) + LeBytes(8, 4), Container("", 0, 0));
}

TEST(Sum32, SumFileSharesWithWritersAndFailsOnMissingFiles)
{
    TempFolder dir;
    // Values that a failing call must leave as they were.
    uint32_t sum = 77, size = 88;
    EXPECT_FALSE(Sum32File(dir / "missing.bin", sum, size));
    EXPECT_EQ(sum, 77u);
    EXPECT_EQ(size, 88u);

    AnsiString file = dir / "open.bin";
    WriteBytes(file, "abcde");
    // The writer lets others read, so Sum32File succeeds only if it opens with write sharing.
    HANDLE writer = CreateFileW(ToWide(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Sum32File(file, sum, size));
    EXPECT_EQ(sum, 1684234950u);
    EXPECT_EQ(size, 5u);
    CloseHandle(writer);

    // No sharing at all blocks every other open, so the sum must fail.
    HANDLE exclusive = CreateFileW(ToWide(file).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(Sum32File(file, sum, size));
    CloseHandle(exclusive);
}
