// Packed doubles, report lines, delimited texts split into lists, owned
// item lists and the library's running checksum.
#include "datafiles/Qirconst.h"
#include "messages/Upackdbl.h"
#include "messages/Usumks.h"
#include "messages/Utextlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(PackedDouble, NineBytesLeadByteThenTheValueLittleEndian)
{
    const AnsiString one("\x03\0\0\0\0\0\0\xF0\x3F", 9);
    EXPECT_EQ(DblToStr(1.0), one);
    char buf[12] = {};
    EXPECT_EQ(DblToStr(1.0, buf), 9);
    EXPECT_EQ(AnsiString(buf, 9), one);

    for (double v : {0.0, -2.5, 1e-300, 123456789.125, std::numeric_limits<double>::infinity()}) {
        AnsiString packed = DblToStr(v) + "tail";
        const char* cursor = packed.data();
        EXPECT_EQ(StrToDbl(&cursor), v);
        EXPECT_EQ(cursor, packed.data() + 9);
    }
    // The lead byte is not looked at.
    const char other[9] = {'x', 0, 0, 0, 0, 0, 0, 0, 0};
    const char* cursor = other;
    EXPECT_EQ(StrToDbl(&cursor), 0.0);
}

TEST(CutString, ALineIsCutToTheReportWidth)
{
    ASSERT_EQ(LenSKey, 78);
    const AnsiString a78(78, 'a');
    EXPECT_EQ(CutString(a78, ""), a78);
    EXPECT_EQ(CutString(a78 + "b", ""), a78);
    EXPECT_EQ(CutString("", ""), "");

    // A caption fills a field of 30 before its tail: short ones get 24 blanks.
    EXPECT_EQ(CutString("abc", "tail"), "abc" + AnsiString(24, ' ') + "tail");
    EXPECT_EQ(CutString("abcdefgh", "|"), "abcdefgh" + AnsiString(22, ' ') + "|");
    EXPECT_EQ(CutString(AnsiString(35, 'c'), "|"), AnsiString(30, 'c') + "|");
    // A short line is given back whole; nothing past its end is looked at.
    EXPECT_EQ(CutString("x", "a,b c"), "x" + AnsiString(24, ' ') + "a,b c");
}

TEST(CutString, ALongLineEndsAtItsLastCommaOrBlank)
{
    const AnsiString caption(30, 'n');
    struct Case { AnsiString tail; AnsiString want; };
    const Case cases[] = {
        // The 78th character is a blank or comma: kept as it is.
        {AnsiString(47, 't') + " more", caption + AnsiString(47, 't') + " "},
        {AnsiString(47, 't') + ",more", caption + AnsiString(47, 't') + ","},
        // Otherwise back to the last comma or blank, which stays.
        {"one, two " + AnsiString(60, 'w'), caption + "one, two "},
        {"one,two" + AnsiString(60, 'w'), caption + "one,"},
        // Neither in 78 characters: cut hard at 78 (once an empty line).
        {AnsiString(60, 'w'), caption + AnsiString(48, 'w')},
    };
    for (const Case& c : cases) {
        AnsiString line = CutString(caption, c.tail);
        EXPECT_EQ(line, c.want) << c.tail;
        EXPECT_LE(line.size(), 78u);
    }
    // The blanks of a short caption's field count like any other.
    EXPECT_EQ(CutString("ab", AnsiString(60, 'w')), "ab" + AnsiString(24, ' '));
}

TEST(CrtStringList, SplitsAtTheSeparatorAndAtLineBreaks)
{
    struct Case { const char* text; char sep; std::vector<AnsiString> want; };
    const Case cases[] = {
        {"a#b", '#', {"a", "b"}},
        {"a#b#", '#', {"a", "b"}},
        {"a##b", '#', {"a", "", "b"}},
        {"#", '#', {""}},
        {"a;b\r\nc", ';', {"a", "b", "c"}},
        {"one", 'x', {"one"}},
        {"Ab", 'a', {"Ab"}}, // case-exact
    };
    for (const Case& c : cases) {
        TStringList list;
        list.Add("earlier");
        EXPECT_EQ(CrtStringList(list, c.text, c.sep), int(c.want.size())) << c.text;
        std::vector<AnsiString> got;
        for (int i = 0; i < list.Count(); ++i)
            got.push_back(list[i]);
        EXPECT_EQ(got, c.want) << c.text;
    }
    TStringList kept;
    kept.Add("earlier");
    EXPECT_EQ(CrtStringList(kept, "", '#'), 0);
    ASSERT_EQ(kept.Count(), 1);
    EXPECT_EQ(kept[0], "earlier");
}

TEST(DeleteList, EveryItemGoesToTheCallbackAndTheListIsEmptiedOrFreed)
{
    int a = 1, b = 2;
    std::vector<void*> seen;
    auto record = [&](void* item) {
        seen.push_back(item);
        return true;
    };

    auto list = std::make_unique<TList>(TList{&a, nullptr, &b});
    DeleteList(list, false, record);
    EXPECT_EQ(seen, (std::vector<void*>{&a, nullptr, &b}));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->empty());

    seen.clear();
    list->push_back(&b);
    DeleteList(list, true, record);
    EXPECT_EQ(seen, std::vector<void*>{&b});
    EXPECT_FALSE(list);

    DeleteList(list, true, record); // a null list is left alone
    EXPECT_EQ(seen.size(), 1u);
}

TEST(SumKs, AddsWordsThenTheLastBytesAsTheStoredSumsWereMade)
{
    const char bytes[] = {1, 2, 3, 4, 5, 6, 7};
    struct Case { int count; uint32_t want; };
    const Case cases[] = {
        {0, 0},
        {1, 0x01},
        {2, 0x01 + 0x02},                    // two single bytes, not one word
        {3, 0x0201 + 0x03},                  // one 16-bit word, then a byte
        {4, 0x04030201},
        {5, 0x04030201 + 0x05},
        {6, 0x04030201 + 0x05 + 0x06},
        {7, 0x04030201 + 0x0605 + 0x07},
        {-3, 0},
    };
    for (const Case& c : cases) {
        uint32_t sum = 0, overflow = 0;
        SumKs(c.count, bytes, sum, overflow);
        EXPECT_EQ(sum, c.want) << c.count;
        EXPECT_EQ(overflow, 0u) << c.count;
    }
}

TEST(SumKs, TakesOffEachOverflowAndWrapsAt32Bits)
{
    // One word that carries the sum past 0x40000000 three times.
    const char big[] = {0, 0, 0, char(0xC0)}; // 0xC0000000
    uint32_t sum = 5, overflow = 7;
    SumKs(4, big, sum, overflow);
    EXPECT_EQ(sum, 5u); // 0xC0000005 less three times 0x40000000
    EXPECT_EQ(overflow, 7u + 3u);

    // A sum near the top wraps before the overflow is taken off.
    const char top[] = {char(0xFF), char(0xFF), char(0xFF), char(0xFF)};
    sum = 2, overflow = 0;
    SumKs(4, top, sum, overflow);
    EXPECT_EQ(sum, 1u);
    EXPECT_EQ(overflow, 0u);
}
