// Counted texts, their search and length routines, and the library constants.
#include "messages/Ubs_afind.h"
#include "messages/Ubs_alength.h"
#include "messages/Ubsdw32.h"
#include "messages/Ubtype.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Casts a char literal for the routines that take unsigned bytes.
const unsigned char* U(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

} // namespace

TEST(S_DW32, HalvesAndBytesShareOneWord)
{
    S_DW32 d;
    EXPECT_EQ(d.GDW(), 0u);
    d.SLo(1);
    d.SHi(2);
    // SLo(1) then SHi(2) give 2*65536+1 = 131073, so Hi is the upper 16 bits.
    EXPECT_EQ(d.GDW(), 2u * 65536 + 1);
    EXPECT_EQ(d.GLo(), 1);
    EXPECT_EQ(d.GHi(), 2);
    EXPECT_EQ(d.GB0(), 1);
    EXPECT_EQ(d.GB2(), 2);
    // Byte index 4 is outside 0..3, so SbDW changes nothing and the word stays 131073; GbDW(-1)
    // likewise reads 0.
    d.SbDW(4, 0xFF);
    EXPECT_EQ(d.GDW(), 2u * 65536 + 1);
    EXPECT_EQ(d.GbDW(-1), 0);
    // SHi keeps only 16 bits: 0x12345 becomes 0x2345, and the low half stays 1.
    d.SHi(0x12345);
    EXPECT_EQ(d.GHi(), 0x2345);
    EXPECT_EQ(d.GLo(), 1);
    d.SB3(0xAB);
    // SB3(0xAB) replaces the top byte only: 0x23450001 becomes 0xAB450001.
    EXPECT_EQ(d.GDW(), 0xAB450001u);
    // GptrHi lies two bytes past GptrLo, so the high half follows the low half in memory.
    EXPECT_EQ(reinterpret_cast<char*>(d.GptrHi()) - reinterpret_cast<char*>(d.GptrLo()), 2);
    S_DW32 copy(d);
    EXPECT_EQ(copy.GDW(), d.GDW());
    unsigned char first;
    std::memcpy(&first, &d, 1);
    EXPECT_EQ(first, 0x01); // byte 0 is the first in memory
}

// Results are 1-based positions, with 0 for no match. A negative length scans the first |len|
// bytes from the last one back: on "aba", -3 finds 3, while -2 covers only "ab" and finds 1.
TEST(CountedText, fstIsSimbolSearchesForwardsOrBackwards)
{
    const char* aba = "aba";
    EXPECT_EQ(fstIsSimbol(U(aba), 3, 'a'), 1);
    EXPECT_EQ(fstIsSimbol(U(aba), -3, 'a'), 3);
    EXPECT_EQ(fstIsSimbol(U(aba), -2, 'a'), 1);
    EXPECT_EQ(fstIsSimbol(U(aba), 3, 'c'), 0);
    EXPECT_EQ(fstIsSimbol(U(aba), 0, 'a'), 0);
    EXPECT_EQ(fstIsSimbol(nullptr, 3, 'a'), 0);
    EXPECT_EQ(fstIsSimbol(U("a\0b"), 3, 'b'), 3); // zero bytes inside the length are searched
}

// Values are compared as whole 4-byte words and the result is a 1-based value index. The second
// value, 2, sits in bytes 4..7.
TEST(CountedText, fstDWFindLooksAtWholeValuesOnly)
{
    const unsigned char v[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(fstDWFind(v, 8, 2), 2);
    EXPECT_EQ(fstDWFind(v, 7, 2), 0); // 7 bytes: one value
    EXPECT_EQ(fstDWFind(v, 7, 1), 1);
    EXPECT_EQ(fstDWFind(v, 3, 1), 0);
    EXPECT_EQ(fstDWFind(nullptr, 8, 1), 0);
}

// want is the 1-based start of the first match, or 0 if there is none.
TEST(CountedText, fstFindSubstrCases)
{
    struct Case { const char* text; const char* sub; int tl, sl, want; };
    const Case cases[] = {
        {"abcbc", "bc", 5, 2, 2},
        {"abcbc", "bc", 0, 0, 2}, // both lengths measured
        {"ab", "abc", 2, 3, 0},
        {"abcbc", "cb", 5, 2, 3},
        {"abcbc", "bd", 5, 2, 0},
        {"abcbc", "bc", 2, 2, 0}, // the text is only "ab"
        {"", "a", 0, 0, 0},
        {nullptr, "a", 1, 1, 0},
        {"a", nullptr, 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fstFindSubstr(c.text, c.sub, c.tl, c.sl), c.want) << (c.text ? c.text : "(null)");
}

// Returns the byte count before the delimiter and stores its 1-based position in pos, or 0 when it
// is absent. With an empty text, pos is left as it was.
TEST(CountedText, fstFindDelimiterGivesLengthBeforeAndPosition)
{
    int pos = -7;
    EXPECT_EQ(fstFindDelimiter("a;b", 3, ";", &pos), 1);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(fstFindDelimiter("ab", 2, ";", &pos), 2);
    EXPECT_EQ(pos, 0);
    pos = -7;
    EXPECT_EQ(fstFindDelimiter("", 0, ";", &pos), 0);
    EXPECT_EQ(pos, -7);
    // A null delimiter set counts the whole text and sets pos to 0.
    EXPECT_EQ(fstFindDelimiter("a;b", 0, nullptr, &pos), 3);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(fstFindDelimiter("ab\0;", 4, ";", &pos), 2); // a zero byte ends the scan
    EXPECT_EQ(fstFindDelimiter("a;b", 3, ";", nullptr), 1);
}

// The char form returns the length before either delimiter, measures to a zero byte when the
// length is 0, and searches only counted bytes. The string form gives 2 for "a;b", where ';' is at
// 1-based position 2, and 0 when no delimiter lies within the counted bytes.
TEST(CountedText, fstLenDelimiterBothForms)
{
    EXPECT_EQ(fstLenDelimiter("a;b", 3, ';', '|'), 1);
    EXPECT_EQ(fstLenDelimiter("a|b", 0, ';', '|'), 1);
    EXPECT_EQ(fstLenDelimiter("ab", 2, ';', '|'), 2);
    EXPECT_EQ(fstLenDelimiter("ab;", 2, ';', '|'), 2);
    EXPECT_EQ(fstLenDelimiter(nullptr, 2, ';', '|'), 0);
    EXPECT_EQ(fstLenDelimiter("a;b", 3, ";"), 2);
    EXPECT_EQ(fstLenDelimiter("ab", 2, ";"), 0);
    EXPECT_EQ(fstLenDelimiter("ab;", 2, ";"), 0);
    EXPECT_EQ(fstLenDelimiter("a;b", 3, static_cast<const char*>(nullptr)), 0);
}

// B0 gives 2 for plain integers such as "-5", "+7" and "12\n", 3 for texts with one or two commas,
// and 1 otherwise. B2 is 2 for "1,25" and 0 for "5,"; B3 is 1 only after a leading minus.
TEST(CountedText, CheckTextIsDigitalCases)
{
    struct Case { const char* text; int len; int verdict, afterComma, minus; };
    const Case cases[] = {
        {"5", 1, 2, 0, 0},
        {"-5", 2, 2, 0, 1},
        {"1,25", 4, 3, 2, 0},
        {",5", 2, 3, 1, 0},
        {"5,", 2, 3, 0, 0},
        {"1,2,3", 5, 3, 2, 0},
        {"1,2,3,4", 7, 1, 0, 0},
        {"5-", 2, 1, 0, 0},
        {"+,", 2, 1, 0, 0},
        {"1 2", 3, 1, 0, 0},
        {" 12", 3, 1, 0, 0},
        {"-", 1, 1, 0, 0},
        {",", 1, 1, 0, 0},
        {"+7", 2, 2, 0, 0},
        {"", 0, 1, 0, 0},
        {"12\n", 3, 2, 0, 0},
        {"125", 2, 2, 0, 0}, // only the counted bytes
    };
    for (const Case& c : cases) {
        S_DW32 r = CheckTextIsDigital(c.text, c.len);
        EXPECT_EQ(r.GB0(), c.verdict) << c.text;
        // In every case here B1 echoes the length that was passed in.
        EXPECT_EQ(r.GB1(), c.len) << c.text;
        EXPECT_EQ(r.GB2(), c.afterComma) << c.text;
        EXPECT_EQ(r.GB3(), c.minus) << c.text;
    }
}

TEST(CountedText, IsDgt10Cases)
{
    struct Case { const char* text; int len; bool want; unsigned long flags; };
    const Case cases[] = {
        {"  12,5", 0, true, 0x10},
        {"-12", 0, true, 0x40},
        {"1-2", 0, false, 0x80000},
        {"1,2,3", 0, false, 0x90},
        {"+", 0, true, 0x20},
        {"   ", 0, false, 0x00001},
        {"++1", 0, false, 0x20 | 0x40000 | 0x100},
        {"-1-", 0, false, 0x40 | 0x80000 | 0x200},
        {"1,-", 0, false, 0x10 | 0x80000 | 0x400},
        {"1a", 0, false, 0x02},
        {"", 0, false, 0},
        {"12x", 2, true, 0},
        // Blanks are skipped only within the length: two counted blanks
        // before a digit leave nothing to examine.
        {"  5", 2, false, 0x00001},
        {" \0" "5", 3, false, 0x00001},
    };
    for (const Case& c : cases) {
        // Flags start at 0xDEAD, so each expected value, including 0, proves the routine wrote
        // them.
        unsigned long flags = 0xDEAD;
        EXPECT_EQ(IsDgt10(c.text, c.len, ',', &flags), c.want) << c.text;
        EXPECT_EQ(flags, c.flags) << c.text;
    }
    unsigned long flags = 0xDEAD;
    EXPECT_FALSE(IsDgt10(nullptr, 3, ',', &flags));
    EXPECT_EQ(flags, 0u);
    // A null flags pointer is accepted, and '.' works as the separator.
    EXPECT_TRUE(IsDgt10("1.5", 0, '.', nullptr));
}

TEST(S_Str, PushPopRoundTrip)
{
    // The record is a 2-byte length word followed by the text; buf[0]=3 and buf[1]=0 show the low
    // byte comes first.
    alignas(2) char buf[16] = {};
    S_Str* s = new (buf) S_Str;
    EXPECT_EQ(s->GLen(), 0);
    EXPECT_EQ(s->Push("xyz", 3), 3);
    // Record length is 2 count bytes plus 3 text bytes = 5.
    EXPECT_EQ(s->GLenRec(), 5);
    EXPECT_EQ(s->GptrRec(), buf);
    EXPECT_EQ(s->GptrText(), buf + 2);
    EXPECT_EQ(buf[0], 3);
    EXPECT_EQ(buf[1], 0);
    char out[8] = {};
    EXPECT_EQ(s->Pop(out), 3);
    EXPECT_STREQ(out, "xyz");
    EXPECT_EQ(s->Push("abc", 0), 0);
    EXPECT_EQ(s->GLenRec(), 2);
}

TEST(S_Str, PushOfMoreThanTheLengthWordHoldsKeepsTheCountTrue)
{
    std::vector<char> text(70000, 'q');
    std::vector<char> buf(2 + 70000 + 16, '\0');
    S_Str* s = new (buf.data()) S_Str;
    // 70000 is clipped to 65535, the most the 16-bit count holds, so the count still matches the
    // bytes copied.
    EXPECT_EQ(s->Push(text.data(), 70000), 65535);
    EXPECT_EQ(s->GLen(), 65535);
    // The 16 spare bytes show that byte 2+65535 stays zero.
    EXPECT_EQ(buf[2 + 65535], '\0'); // nothing stored beyond the counted length
    // A negative length or null text stores nothing and returns 0.
    EXPECT_EQ(s->Push(text.data(), -4), 0);
    EXPECT_EQ(s->Push(nullptr, 4), 0);
}

TEST(Ubtype, ConstantsHoldTheirValues)
{
    EXPECT_EQ(EmptyAdr, 0xFFFFFFFFu);
    EXPECT_EQ(WDelimInt, '\x01');
    EXPECT_EQ(WDelim3, '\x03');
    EXPECT_EQ(DelimInt, '`');
    EXPECT_STREQ(cLFCR, "\r\n");
    EXPECT_STREQ(constADelim, " -,#.\n");
    EXPECT_EQ(dblMinRound, 1e-10);
    EXPECT_EQ(dblMaxKZP, -9);
    // Case holds a reference, so each AnsiString constant itself is compared with the expected
    // bytes.
    struct Case { const AnsiString& s; const char* want; };
    const Case cases[] = {
        {WADelimInt, "\x01"}, {WADelimExt, "\x02"}, {WADelimD3, "\x03"}, {WADelimRus, "\x04"},
        {WADelimUkr, "\x05"}, {WADelimEndName, "+"}, {Sp1, "\x01"}, {Sp2, "\x02"}, {Sp3, "\x03"},
        {Sp7, "\x07"}, {Sp10, "\n"}, {SpRus, "\x04"}, {SpUkr, "\x05"}, {SpFrg, "\x06"},
        {aPathDelim, "\\"}, {aDriveDelim, ":"}, {aLFCR, "\r\n"}, {aDateDelimiter, "/"},
        {aTimeDelimiter, ":"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.s, c.want);
}
