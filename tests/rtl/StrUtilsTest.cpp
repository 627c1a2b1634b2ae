/*
 * Checks the string helpers: Cyrillic case mapping and case-blind comparison in code page 1251,
 * trimming, line splitting, conversion to UTF-16 and back, integer texts, and quoting with doubled
 * quote characters.
 */
#include "rtl/AnsiString.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

TEST(StrUtils, UpperCaseFollowsCodePage1251WhateverTheProcessCodePage)
{
    EXPECT_EQ(AnsiUpperCase("abc ёжик іїєґ ў"), "ABC ЁЖИК ІЇЄҐ Ў");
    EXPECT_EQ(AnsiLowerCase("ЁЖИК ІЇЄҐ"), "ёжик іїєґ");
    // SameText compares with the same 1251 mapping, so mixed-case Cyrillic and Latin match.
    EXPECT_TRUE(SameText("Протокол_QIR", "пРОТОКОЛ_qir"));
}

TEST(StrUtils, TrimRemovesBlanksAndControlCharacters)
{
    // Control characters such as \x01 are trimmed like blanks, while inner blanks stay.
    EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a \n"), "  a");
}

TEST(StrUtils, SplitLinesAcceptsEveryBreak)
{
    // CRLF, CR and LF each end a line. A break at the very end adds no empty line, but an empty
    // line between two breaks counts, so "a\n\nb" gives 3.
    auto lines = SplitLines("a\r\nb\rc\nd\r\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "d");
    EXPECT_EQ(SplitLines("a\n\nb").size(), 3u);
}

TEST(StrUtils, Cp1251RoundTripsThroughUtf16)
{
    AnsiString all;
    for (int c = 1; c < 256; ++c)
        if (c != 0x98) // the one byte that code page 1251 leaves unassigned
            all += char(c);
    // Every assigned byte survives the round trip, and "…" becomes U+2026.
    EXPECT_EQ(ToAnsi(ToWide(all)), all);
    EXPECT_EQ(ToWide("Язык …"), L"Язык \u2026");
}

TEST(StrUtils, NumberTexts)
{
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToHex(0x1F, 8), "0000001F");
    EXPECT_EQ(StrToIntDef(" 17 ", 0), 17);
    EXPECT_EQ(StrToIntDef("x", -1), -1);
    // The value exceeds the int range, so the default comes back.
    EXPECT_EQ(StrToIntDef("99999999999", -1), -1);
}

TEST(StrUtils, QuotingDoublesInnerQuotesAndDequotingUndoesIt)
{
    struct Case { const char* plain; const char* quoted; };
    const Case cases[] = {
        {"C:\\dir", "\"C:\\dir\""},
        {"", "\"\""},
        {"a \"b\" c", "\"a \"\"b\"\" c\""},
        {"\"", "\"\"\"\""},
    };
    // Each row is checked both ways, so quoting and dequoting must be inverses.
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiQuotedStr(c.plain, '"'), c.quoted) << c.plain;
        EXPECT_EQ(AnsiDequotedStr(c.quoted, '"'), c.plain) << c.quoted;
    }
    // Not quoted: unchanged; an unclosed quote runs to the end; what
    // follows the closing quote is dropped.
    EXPECT_EQ(AnsiDequotedStr("C:\\d\"x\"", '"'), "C:\\d\"x\"");
    EXPECT_EQ(AnsiDequotedStr("\"C:\\dir", '"'), "C:\\dir");
    EXPECT_EQ(AnsiDequotedStr("\"a\"b", '"'), "a");
    // Any quote character works, and only the chosen one is doubled.
    EXPECT_EQ(AnsiQuotedStr("it's", '\''), "'it''s'");
}
