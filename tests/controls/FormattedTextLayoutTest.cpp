// The formatted-text layout over a measurer with fixed widths (letters 10
// pixels at 8 points, bold 12; "." 4, "-" 6): where the five break rules
// end and wrap lines, how lines are aligned, and the faults of the
// original's layout mended here: the bookkeeping of spaces behind a
// fraction, a command right after a wrap, the style of a font slot, and
// fields that could not hold a long text or line.
#include "FixedMeasurer.h"
#include "controls/Uxfmtcmd.h"
#include "controls/Uxfmtparser.h"

#include <gtest/gtest.h>

#include "rtl/Exception.h"

#include <climits>

namespace {

using Shown = std::vector<std::string>;

struct Laid {
    Shown lines;
    bool stopped;
    uint8_t valign;
};

Laid Lay(const AnsiString& text, int width, eFmtBreakRules rule = efbr_WordWrap, TxDefEnv env = {})
{
    static TxS_FntClrData table(false);
    FixedMeasurer measurer;
    TxParser parser;
    parser.Init(measurer, &table, &env);
    const bool stopped = parser.Parse(text, width, rule);
    TxLines lines = parser.RLines();
    return {ShowLines(lines, text), stopped, lines.VAlign};
}

TxDefEnv Aligned(eHAlign align)
{
    TxDefEnv env;
    env.HAlign = align;
    return env;
}

struct LayoutCase {
    const char* what;
    AnsiString text;
    int width;
    eFmtBreakRules rule;
    Shown expected;
    bool stopped = false;
    TxDefEnv env = {};
};

void Check(const LayoutCase& c)
{
    const Laid laid = Lay(c.text, c.width, c.rule, c.env);
    EXPECT_EQ(laid.lines, c.expected) << c.what;
    EXPECT_EQ(laid.stopped, c.stopped) << c.what;
}

} // namespace

TEST(FormattedTextLayout, BreakRulesEndAndWrapLinesWhereTheySay)
{
    const LayoutCase cases[] = {
        {"the empty text has no line", "", 100, efbr_WordWrap, {}},
        {"word wrap cuts back to the last space", "ab cd ef", 45, efbr_WordWrap, {"0[ab]", "0[cd]", "0[ef]"}},
        {"a word longer than the width breaks where it overflows", "abcdefgh", 45, efbr_WordWrap,
         {"0[abcd]", "0[efgh]"}},
        {"a space that does not fit wraps; the next line drops its blanks", "abcd   efg", 40, efbr_WordWrap,
         {"0[abcd]", "0[efg]"}},
        {"blanks that lead the first line and a line after # stay", "  ab#  cd", 100, efbr_WordWrap,
         {"0[  ab]", "0[  cd]"}},
        {"character wrap breaks at the character", "ab cd ef", 45, efbr_CharWrap, {"0[ab c]", "0[d ef]"}},
        {"an unknown rule wraps by characters", "ab cd ef", 45, eFmtBreakRules(9), {"0[ab c]", "0[d ef]"}},
        {"word cut ends at the last space", "ab cd ef", 45, efbr_WordCut, {"0[ab]"}},
        {"word cut without a space cuts the character", "abcdef", 45, efbr_WordCut, {"0[abcd]"}},
        {"character cut ends with the last character that fits", "abcdef", 45, efbr_CharCut, {"0[abcd]"}},
        {"the ellipsis stands three dots' width before the edge", "abcdef", 45, efbr_Ellipsis,
         {"0[abcd] 33<...>"}},
        {"a text that fits gets no ellipsis", "abcd", 45, efbr_Ellipsis, {"0[abcd]"}},
        {"one letter and # give one line", "a#", 100, efbr_WordWrap, {"0[a]"}},
        {"a # after a finished line keeps the empty line at the end", "a#b#", 100, efbr_WordWrap,
         {"0[a]", "0[b]", ""}},
        {"a single # is one empty line", "#", 100, efbr_WordWrap, {""}},
        {"carriage return and line feed split a fragment, not the line", "ab\r\ncd", 100, efbr_WordWrap,
         {"0[ab] 20[cd]"}},
        {"a letter that is no command stops the layout", "ab\xA6Q" "cd", 100, efbr_WordWrap, {"0[ab]"}, true},
        {"a blank in a command run is an error", "a\x95" "B I\x86" "b", 100, efbr_WordWrap, {"0[a]"}, true},
        {"cutting back before a fragment boundary drops the later fragment, and the text after the space "
         "is read again in the attributes it had",
         "ab cd\xA6" "Befgh", 65, efbr_WordWrap, {"0[ab]", "0[cd] 20[efg]:0002", "0[h]:0002"}},
        // I turns bold into bold italic but bold italic into italic: read
        // again over the attributes of the break point it would flip.
        {"a style command read again after a cut-back starts from the attributes at the space",
         "ab cd\xA6Iefgh", 80, efbr_WordWrap, {"0[ab]:0002", "0[cd]:0002 24[efgh]:0003"}, false,
         TxDefEnv{.Decor = efs_Bold}},
    };
    for (const LayoutCase& c : cases)
        Check(c);
}

TEST(FormattedTextLayout, ACharacterWiderThanTheWidthStandsAloneOrEndsTheLayout)
{
    // "W" is 20 pixels, the width 15.
    const LayoutCase cases[] = {
        {"word wrap", "Wab", 15, efbr_WordWrap, {"0[W]", "0[a]", "0[b]"}},
        {"character wrap", "Wab", 15, efbr_CharWrap, {"0[W]", "0[a]", "0[b]"}},
        {"character cut: no line", "Wab", 15, efbr_CharCut, {}},
        {"word cut: no line", "Wab", 15, efbr_WordCut, {}},
        {"ellipsis: the ellipsis alone", "Wab", 15, efbr_Ellipsis, {"3<...>"}},
        {"a negative width wraps every character", "ab", -5, efbr_WordWrap, {"0[a]", "0[b]"}},
    };
    for (const LayoutCase& c : cases)
        Check(c);
}

TEST(FormattedTextLayout, CentreAndRightShiftALineByItsFreeSpace)
{
    const LayoutCase cases[] = {
        {"centre: half of 7", "ab", 27, efbr_WordWrap, {"3[ab]"}, false, Aligned(eha_Center)},
        {"right: all of 7", "ab", 27, efbr_WordWrap, {"7[ab]"}, false, Aligned(eha_Right)},
        {"justify lays out like left", "ab", 27, efbr_WordWrap, {"0[ab]"}, false, Aligned(eha_Justify)},
        {"every wrapped line is aligned", "ab cd", 37, efbr_WordWrap, {"8[ab]", "8[cd]"}, false,
         Aligned(eha_Center)},
        {"the ellipsis keeps its place", "abcdef", 45, efbr_Ellipsis, {"5[abcd] 33<...>"}, false,
         Aligned(eha_Right)},
        {"a command aligns its own line; the next begins with the environment's", "\xA6Rab#cd", 27,
         efbr_WordWrap, {"7[ab]", "0[cd]"}},
        // "-" overhangs by 1: its ink ends at the width, not 1 before it.
        {"a line ended by a space that does not fit is aligned by its last ink", "ab- cd", 30, efbr_WordWrap,
         {"5[ab-]", "10[cd]"}, false, Aligned(eha_Right)},
        {"L, J and Z", "\xA6Lab#\xA6Jcd#\xA6Zef", 27, efbr_WordWrap, {"0[ab]", "0[cd]", "3[ef]"}, false,
         Aligned(eha_Center)},
    };
    for (const LayoutCase& c : cases)
        Check(c);
}

// Behind a fraction the layout went on counting the spaces before it: a
// word wrapped after the fraction was cut back into the fraction's text.
TEST(FormattedTextLayout, AWordAfterAFractionNeverCutsBackBeforeIt)
{
    Check({"", "a b\xA6" "f1#2#cdefgh", 45, efbr_WordWrap,
           {"0[a b]", "29[1]:8000", "23<bar 22>:8000", "29[2]:8000", "0[cdef]", "0[gh]"}});
    Check({"the empty line of a # before a fraction stays; none follows it", "a#b#\xA6" "f1#2#", 45, efbr_WordWrap,
           {"0[a]", "0[b]", "", "29[1]:8000", "23<bar 22>:8000", "29[2]:8000"}});
}

// The first character of a wrapped line was placed as text whatever it
// was: a command after the space was printed.
TEST(FormattedTextLayout, ACommandRightAfterAWrapIsReadAsACommand)
{
    const LayoutCase cases[] = {
        {"one command after the space", "ab \xA6" "Bcdef", 45, efbr_WordWrap,
         {"0[ab]", "0[cde]:0002", "0[f]:0002"}},
        {"a command run after the space", "ab \x95" "B\x86" "cdef", 45, efbr_WordWrap,
         {"0[ab]", "0[cde]:0002", "0[f]:0002"}},
        {"a # after a wrapped space breaks no second time", "ab #cd", 25, efbr_WordWrap, {"0[ab]", "0[cd]"}},
        {"a second # makes the empty line", "ab ##cd", 25, efbr_WordWrap, {"0[ab]", "", "0[cd]"}},
        {"a fraction after the space", "ab \xA6" "f1#2#", 25, efbr_WordWrap,
         {"0[ab]", "9[1]:8000", "3<bar 22>:8000", "9[2]:8000"}},
        // "W" in bold is 22 pixels: each stands once on its own line.
        {"a character wider than the width after the command is placed once", "ab \xA6" "BWWW", 20,
         efbr_WordWrap, {"0[ab]", "0[W]:0002", "0[W]:0002", "0[W]:0002"}},
    };
    for (const LayoutCase& c : cases)
        Check(c);
}

// Slots 0 and 1 share a face but not a size: the switch measures again, in
// the style of the decor, not in whatever the slot's font had before.
TEST(FormattedTextLayout, SwitchingFontSlotsMeasuresInTheDecorsStyle)
{
    TxDefEnv env;
    env.Decor = xdStyle.With(0, efs_Bold);
    // Bold at 8 points: 12 pixels; bold at 12 points: 16.
    Check({"", "ab\xA6" "F1cd\xA6" "F0e", 100, efbr_WordWrap, {"0[ab]:0002 24[cd]:0102 56[e]:0002"}, false, env});
}

TEST(FormattedTextLayout, NumbersInCommandsSaturate)
{
    Check({"", "a\x95O99999999999\x86" "b", 100, efbr_WordWrap, {"+32767 0[a] 10[b]"}});
    Check({"", "a\x95O-99999999999\x86" "b", 100, efbr_WordWrap, {"-32768 0[a] 10[b]"}});
    struct NumberCase {
        const char* text;
        int value;
        int read; // characters stepped over
    } numbers[] = {
        {"12x", 12, 2},        {"+7", 7, 2},           {"-15;", -15, 3},      {"2147483647", INT_MAX, 10},
        {"2147483648", INT_MAX, 10}, {"-99999999999999", INT_MIN, 15}, {"-x", 0, 0}, {"x", 0, 0},
    };
    for (const NumberCase& n : numbers) {
        const char* pos = n.text;
        EXPECT_EQ(ParseSignedNumber(pos), n.value) << n.text;
        EXPECT_EQ(pos - n.text, n.read) << n.text;
    }
}

// A line holds at most 16383 fragments and a fragment's offset 16 bits: a
// text beyond either is laid out as far as they reach, and the layout says
// it stopped; nothing spills into the neighbouring fields.
TEST(FormattedTextLayout, FragmentsAndOffsetsBeyondTheirFieldsAreRefused)
{
    static TxS_FntClrData table(false);
    FixedMeasurer measurer;
    {
        AnsiString text;
        for (int i = 0; i < 16384; ++i)
            text += "|\x01";
        TxParser parser;
        parser.Init(measurer, &table, nullptr);
        EXPECT_TRUE(parser.Parse(text, 32767, efbr_WordWrap));
        TxLines lines = parser.RLines();
        ASSERT_EQ(lines.Count, 1u);
        EXPECT_EQ(lines[0].FragCount(), 16383u);
        EXPECT_EQ(lines[0].HAlign(), eha_Left);
        EXPECT_EQ(lines[0].Frags[16382].Start, 2 * 16382);
    }
    {
        const AnsiString text(70000, '|'); // 32767 fit a line
        TxParser parser;
        parser.Init(measurer, &table, nullptr);
        EXPECT_TRUE(parser.Parse(text, 40000, efbr_WordWrap));
        TxLines lines = parser.RLines();
        ASSERT_EQ(lines.Count, 3u);
        unsigned total = 0;
        for (uint32_t l = 0; l < lines.Count; ++l) {
            ASSERT_EQ(lines[l].FragCount(), 1u);
            EXPECT_EQ(lines[l].Frags[0].Start, total);
            total += lines[l].Frags[0].Length;
        }
        EXPECT_EQ(total, 0xFFFFu);
    }
    {
        // A text that ends within reach is laid out whole.
        TxParser parser;
        parser.Init(measurer, &table, nullptr);
        EXPECT_FALSE(parser.Parse(AnsiString(0xFFFF, '|'), 32767, efbr_CharWrap));
    }
}

TEST(FormattedTextLayout, ParseWithoutInitIsRefused)
{
    static TxS_FntClrData table(false);
    FixedMeasurer measurer;
    TxParser parser;
    EXPECT_THROW(parser.Parse("ab", 100, efbr_WordWrap), Exception);
    parser.Init(measurer, &table, nullptr);
    parser.Parse("ab", 100, efbr_WordWrap);
    EXPECT_THROW(parser.Parse("ab", 100, efbr_WordWrap), Exception);
}

TEST(FormattedTextLayout, LineHeightsFollowTheFontsOnTheLine)
{
    static TxS_FntClrData table(false);
    FixedMeasurer measurer;
    TxParser parser;
    parser.Init(measurer, &table, nullptr);
    // 8 points: height 12, descent 2; 16 points (slot 1, size 2): 20 and 4;
    // a superscript of 8 points measures at 5 and adds no allowance after
    // the start, a subscript of 8 measures at 6.
    parser.Parse("a#b\xA6" "F1\xA6" "h2" "c\xA6" "F0\xA6" "h0#d\xA6" "^e", 100, efbr_WordWrap);
    TxLines lines = parser.RLines();
    ASSERT_EQ(lines.Count, 3u);
    EXPECT_EQ(lines[0].Height, 12);
    EXPECT_EQ(lines[0].Descent, 2);
    EXPECT_EQ(lines[1].Height, 20);
    EXPECT_EQ(lines[1].Descent, 4);
    EXPECT_EQ(lines[2].Height, 12);
    EXPECT_EQ(lines.Height, 44u);
    EXPECT_EQ(measurer.Measured.back().Size(), 5);

    // A text that starts in superscript allows a third of the size above.
    TxDefEnv env;
    env.Decor = xdScript.With(0, efsc_Upscript);
    env.VAlign = 1;
    parser.Init(measurer, &table, &env);
    parser.Parse("a", 100, efbr_WordWrap);
    lines = parser.RLines();
    ASSERT_EQ(lines.Count, 1u);
    EXPECT_EQ(lines[0].Height, 5 + 4 + 8 / 3);
    EXPECT_EQ(lines.VAlign, 1);

    // One that starts in subscript allows room below: (8 - 6) + (8 + 3) / 6.
    env.Decor = xdScript.With(0, efsc_Downscript);
    parser.Init(measurer, &table, &env);
    parser.Parse("a", 100, efbr_WordWrap);
    lines = parser.RLines();
    ASSERT_EQ(lines.Count, 1u);
    EXPECT_EQ(lines[0].Height, 6 + 4 + 3);
}
