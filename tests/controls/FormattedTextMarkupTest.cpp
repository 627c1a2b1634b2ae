// The mark-up's commands, colours and fractions, laid out over the fixed
// widths of FixedMeasurer (letters 10 pixels, bold 12, "-" 6 with bearings
// of 1): what each command does to the attributes, the line and the block,
// which texts are errors, and where a fraction's parts and bar stand.
#include "FixedMeasurer.h"
#include "controls/Uxfmtcmd.h"
#include "controls/Uxfmtparser.h"

#include <gtest/gtest.h>

namespace {

using Shown = std::vector<std::string>;

// A function-local static, so one table is built on first use and shared by every layout in this
// file. A test that writes its colours must put them back, or later layouts see the change.
TxS_FntClrData& Table()
{
    static TxS_FntClrData table(false);
    return table;
}

// Everything one layout yields that these tests compare: the lines as ShowLines renders them,
// whether Parse reported a stop, the attributes of the final fragment, and the block's vertical
// alignment taken from the lines.
struct Outcome {
    Shown lines;
    bool error;
    TxDecor lastDecor; // of the last fragment; 0xFFFF when there is none
    uint8_t valign;
};

// Each call uses a fresh FixedMeasurer and parser, so no measuring state carries between cases.
// The default width of 1000 leaves room, so in most cases only # and fractions end lines. The
// environment is a by-value parameter whose address goes to Init, so it outlives Parse and RLines.
Outcome Lay(const AnsiString& text, TxDefEnv env = {}, int width = 1000)
{
    FixedMeasurer measurer;
    TxParser parser;
    parser.Init(measurer, &Table(), &env);
    const bool error = parser.Parse(text, width, efbr_WordWrap);
    TxLines lines = parser.RLines();
    TxDecor last = 0xFFFF;
    // Both tests guard an index: Count keeps Count - 1 from wrapping below zero on an empty text,
    // and FragCount does the same for FragCount() - 1 on an empty last line, as a trailing #
    // leaves.
    if (lines.Count && lines[lines.Count - 1].FragCount()) {
        const TxLine& line = lines[lines.Count - 1];
        last = line.Frags[line.FragCount() - 1].Decor;
    }
    return {ShowLines(lines, text), error, last, lines.VAlign};
}

// An environment that differs from the default only in the attributes the text starts with.
TxDefEnv WithDecor(TxDecor decor)
{
    TxDefEnv env;
    env.Decor = decor;
    return env;
}

// A text, the attributes the environment starts with, and the attributes the last fragment must
// end with.
struct DecorCase {
    const char* text;
    TxDecor env;
    TxDecor expected;
};

} // namespace

TEST(FormattedTextMarkup, StyleCommandsFollowTheirTableFromEveryStyle)
{
    struct Row {
        char command;
        eFontStyle from[4]; // from normal, italic, bold, bold italic
    } rows[] = {
        {'I', {efs_Italic, efs_Italic, efs_BoldItalic, efs_Italic}},
        {'i', {efs_Normal, efs_Normal, efs_Normal, efs_Bold}},
        {'B', {efs_Bold, efs_BoldItalic, efs_Bold, efs_Bold}},
        {'b', {efs_Normal, efs_Normal, efs_Normal, efs_Italic}},
    };
    for (const Row& row : rows)
        for (unsigned from = 0; from < 4; ++from) {
            // The text is one command and one letter, so the letter is the only fragment and its
            // attributes are exactly the command's result.
            const Outcome o = Lay(AnsiString("\xA6") + row.command + "x", WithDecor(TxDecor(from)));
            EXPECT_FALSE(o.error);
            EXPECT_EQ(o.lastDecor, row.from[from]) << row.command << " from " << from;
        }
}

TEST(FormattedTextMarkup, CommandsSetTheirFieldsOfTheAttributes)
{
    // Several cases set a field and undo it within the same run, such as U then u from 0 ending at
    // 0. These show that the lower-case letter and D clear only what they name, against the
    // attributes the environment gave.
    const DecorCase cases[] = {
        {"\x95" "BI\x86" "x", 0, efs_BoldItalic},
        {"\x95" "IB\x86" "x", 0, efs_BoldItalic},
        {"\xA6Px", 0, efs_BoldItalic},
        {"\xA6Nx", efs_Bold, efs_Normal},
        {"\x95" "NY\x86" "x", efs_Bold, efs_Bold},
        {"\xA6Ux", 0, 0x0004},
        {"\x95" "Uu\x86" "x", 0, 0},
        {"\xA6Sx", 0, 0x0008},
        {"\x95" "Ss\x86" "x", 0, 0},
        {"\xA6^x", 0, 0x0010},
        {"\xA6_x", 0, 0x0020},
        {"\x95^=\x86" "x", 0, 0},
        {"\x95^*\x86" "x", 0x0020, 0x0020},
        {"\xA6" "F2x", 0, 0x0200},
        {"\x95" "F3FD\x86" "x", 0x0100, 0x0100},
        {"\xA6h3x", 0, 0x00C0},
        {"\x95h3hD\x86" "x", 0x0040, 0x0040},
        // D: every attribute of the environment back at once.
        {"\x95NF0Uh3cRedD\x86" "x", 0x0102, 0x0102},
    };
    for (const DecorCase& c : cases) {
        const Outcome o = Lay(c.text, WithDecor(c.env));
        EXPECT_FALSE(o.error) << c.text;
        EXPECT_EQ(o.lastDecor, c.expected) << c.text;
    }
}

// The environment starts in Navy, so a colour command that leaves the slot alone is told apart
// from one that chose a slot. The last case expects Navy again after D.
TEST(FormattedTextMarkup, ColoursByValueCodeAndName)
{
    TxDefEnv env = WithDecor(xdColor.With(0, xclt_Navy));
    struct ColourCase {
        const char* text;
        int slot;
    } cases[] = {
        {"\xA6x0000FFx", xclt_Red},
        {"\xA6x0000ffx", xclt_Red},
        {"\xA6xF0CAA6x", xclt_SkyBlue},
        {"\xA6x000000x", xclt_Black}, // never one of the black user slots
        {"\xA6" "aBKx", xclt_Black},
        {"\xA6" "aBLx", xclt_Blue},
        {"\xA6" "aBTx", xclt_BtnText},
        {"\xA6" "aCTx", xclt_CaptionText},
        {"\xA6" "aGRx", xclt_Gray},
        {"\xA6" "aGTx", xclt_GrayText},
        {"\xA6" "aICx", xclt_InactiveCaptionText},
        {"\xA6" "aU5x", xclt_User5},
        {"\xA6" "aYLx", xclt_Yellow},
        {"\xA6" "cGrayTextx", xclt_GrayText},
        {"\xA6" "cGrayx", xclt_Gray},
        {"\xA6" "cGreenx", xclt_Green},
        {"\xA6" "cBtnx", xclt_BtnText},
        {"\xA6" "cBluex", xclt_Blue},
        {"\xA6" "cBlackx", xclt_Black},
        {"\xA6" "cInactiveCaptionx", xclt_InactiveCaptionText},
        {"\xA6" "cInfox", xclt_InfoText},
        {"\xA6" "cMenux", xclt_MenuText},
        {"\xA6" "cMoneyGreenx", xclt_MoneyGreen},
        {"\xA6" "cOrangex", xclt_Orange},
        {"\xA6" "cSkyBluex", xclt_SkyBlue},
        {"\xA6" "cUser3x", xclt_User3},
        {"\xA6" "cWindowx", xclt_WindowText},
        {"\xA6" "cWhitex", xclt_White},
        {"\x95" "cRedcD\x86" "x", xclt_Navy},
    };
    // Only the colour field of the last fragment's attributes is compared, through xdColor.Of;
    // other fields may differ.
    for (const ColourCase& c : cases) {
        const Outcome o = Lay(c.text, env);
        EXPECT_FALSE(o.error) << c.text;
        EXPECT_EQ(int(xdColor.Of(o.lastDecor)), c.slot) << c.text;
    }
    // The short names end where they end: what follows is text.
    EXPECT_EQ(Lay("\xA6" "cWindowText").lines, Shown{"0[Text]:4C00"});

    // A value that only a user slot holds selects it.
    Table().Colors[xclt_User2] = 0x123456;
    // The user slot is set just for this layout and cleared before the check, so the shared table
    // is back to 0 even if the expectation fails. Without the slot, the same value is an error, as
    // the list of bad texts expects.
    const Outcome user = Lay("\xA6x123456x");
    Table().Colors[xclt_User2] = 0;
    EXPECT_EQ(int(xdColor.Of(user.lastDecor)), xclt_User2);
}

TEST(FormattedTextMarkup, BadCommandsAndArgumentsStopTheLayoutAfterWhatCameBefore)
{
    // Every text starts with "ab", so each must still show that line while Parse returns true. The
    // layout keeps what it placed before the fault and makes nothing after it. The list covers
    // unknown commands, numbers outside their range, missing or malformed arguments, colour names
    // of the wrong case or unknown, a second command start inside a run, and a command start at
    // the very end.
    const char* bad[] = {
        "ab\xA6%x",  "ab\xA6" "F4x", "ab\xA6" "Fx", "ab\xA6h9x", "ab\xA6V", "ab\xA6VQx", "ab\xA6Ox",
        "ab\xA6O+0x", "ab\xA6x0000", "ab\xA6x00FFzz", "ab\xA6x123456x", "ab\xA6" "aZZx", "ab\xA6" "aB",
        "ab\xA6" "cblackx", "ab\xA6" "cUser9x", "ab\xA6" "cUsex", "ab\xA6" "cPinkx", "ab\xA6" "c",
        "ab\x95" "B\x95" "x", "ab\xA6",
    };
    for (const char* text : bad) {
        const Outcome o = Lay(text);
        EXPECT_TRUE(o.error) << text;
        EXPECT_EQ(o.lines, Shown{"0[ab]"}) << text;
    }
}

// The environment's VAlign of 1 is the starting point: VT gives 2, VB gives 0, and VD inside a run
// restores 1. Plain text keeps the environment's value.
TEST(FormattedTextMarkup, VerticalAlignmentOfTheBlock)
{
    TxDefEnv env;
    env.VAlign = 1;
    EXPECT_EQ(Lay("\xA6VTx", env).valign, 2);
    EXPECT_EQ(Lay("\xA6VCx").valign, 1);
    EXPECT_EQ(Lay("\xA6VBx", env).valign, 0);
    EXPECT_EQ(Lay("\x95VTVD\x86x", env).valign, 1);
    EXPECT_EQ(Lay("x", env).valign, 1);
}

// O shifts the line it stands on, once its first character is placed.
TEST(FormattedTextMarkup, LineOffsetTakesEffectAfterTheLinesFirstCharacter)
{
    // An XOffset of 7 is what D brings back, as the "+7" case shows. O0 later in the same run
    // cancels an earlier O10. The offset belongs to its own line only: the line after # shows
    // none.
    TxDefEnv env;
    env.XOffset = 7;
    struct OffsetCase {
        const char* text;
        Shown expected;
    } cases[] = {
        {"a\x95O10\x86" "b", {"+10 0[a] 10[b]"}},
        {"a\xA6O-5b", {"-5 0[a] 10[b]"}},
        {"\x95O10\x86" "ab", {"0[ab]"}},
        {"a\x95O10O0B\x86" "b", {"0[a] 10[b]:0002"}},
        {"a\xA6ODb", {"+7 0[a] 10[b]"}},
        {"a\xA6O10#b", {"+10 0[a]", "0[b]"}},
    };
    for (const OffsetCase& c : cases) {
        const Outcome o = Lay(c.text, env);
        EXPECT_FALSE(o.error) << c.text;
        EXPECT_EQ(o.lines, c.expected) << c.text;
    }
}

TEST(FormattedTextMarkup, DRestoresTheEnvironmentsAlignmentOfTheLine)
{
    // The run N L makes "ab" normal and left, then D brings back bold and centre. The centring
    // shifts the whole line, "ab" included, even though D comes after it.
    TxDefEnv env = WithDecor(efs_Bold);
    env.HAlign = eha_Center;
    // "ab" normal 20 and "cd" bold 24 in 57: 13 free, shifted by 6.
    EXPECT_EQ(Lay("\x95NL\x86" "ab\xA6" "Dcd", env, 57).lines, Shown{"6[ab] 26[cd]:0002"});
}

TEST(FormattedTextMarkup, ColourHelpers)
{
    COLORREF colors[FntClrColors];
    FillDefaultColors(colors);
    // FindColorIndex gives the slot whose value equals the colour, or -1 when no slot holds it.
    EXPECT_EQ(FindColorIndex(colors, 0x000000), int(xclt_Black));
    EXPECT_EQ(FindColorIndex(colors, 0x0000FF), int(xclt_Red));
    EXPECT_EQ(FindColorIndex(colors, 0x123456), -1);

    struct NameCase {
        const char* text;
        const char* name;
        bool match;
        int stepped;
    } names[] = {
        {"GrayText", "Gray", true, 4}, {"Gray", "Gray", true, 4}, {"Grey", "Gray", false, 0},
        {"Gr", "Gray", false, 0},      {"gray", "Gray", true, 4}, // the first letter is the caller's
    };
    // A match advances pos by the name's length and stops there, so "GrayText" matches Gray with
    // "Text" left over. A mismatch, or a text shorter than the name, leaves pos where it was.
    for (const NameCase& n : names) {
        const char* pos = n.text;
        EXPECT_EQ(MatchColorName(pos, n.name, 4), n.match) << n.text;
        EXPECT_EQ(pos - n.text, n.stepped) << n.text;
    }
    // The three command characters, in this order, are the literals the texts throughout these
    // tests are built from.
    EXPECT_EQ(FmtCmdChars[0], "\x95");
    EXPECT_EQ(FmtCmdChars[1], "\x86");
    EXPECT_EQ(FmtCmdChars[2], "\xA6");
}

// The width is 45 unless a case says otherwise; a bar is as long as the
// wider part plus two dashes' advance; both parts move left by one dash
// when they fit on one line, so that they stand centred over the bar.
TEST(FormattedTextMarkup, FractionsLayTheirPartsAndBarOnLinesOfTheirOwn)
{
    // With bold as the environment, the D case shows D inside a fraction bringing bold back to the
    // bar and the denominator.
    TxDefEnv bold = WithDecor(efs_Bold);
    struct FractionCase {
        const char* what;
        const char* text;
        Shown expected;
        bool error = false;
        TxDefEnv env = {};
        int width = 45;
    } cases[] = {
        {"one over two, text after it on a new line", "\xA6" "f1#2#x",
         {"29[1]:8000", "23<bar 22>:8000", "29[2]:8000", "0[x]"}},
        {"an empty numerator is a dash centred on the bar", "\xA6" "f#5#",
         {"32<->:8000", "23<bar 22>:8000", "29[5]:8000"}},
        {"both parts empty: the bar is three dashes' ink", "\xA6" "f##",
         {"37<->:8000", "33<bar 12>:8000", "37<->:8000"}},
        {"commands before the digits style the part", "\xA6" "fB12#3#",
         {"15[12]:8002", "9<bar 36>:8000", "29[3]:8000"}},
        {"digits before a command are dropped", "\xA6" "f1B2#3#", {"27[2]:8002", "21<bar 24>:8000", "29[3]:8000"}},
        {"D inside a fraction keeps the part a part", "\xA6" "fN1#D2#",
         {"29[1]:8000", "21<bar 24>:8002", "27[2]:8002"}, false, bold},
        {"a command run goes on after its fraction", "\x95" "f1#2#B\x86" "x",
         {"29[1]:8000", "23<bar 22>:8000", "29[2]:8000", "0[x]:0002"}},
        {"the parts drop the script; the text after takes it again", "\xA6^\xA6" "f1#2#x",
         {"29[1]:8000", "23<bar 22>:8000", "29[2]:8000", "0[x]:0010"}},
        {"a part wider than the width takes two lines, the bar the width", "\xA6" "f12#3#",
         {"5[1]:8000", "5[2]:8000", "0<bar 15>:8000", "5[3]:8000"}, false, {}, 15},
        // Digits are 10 pixels, the width 5: each part's first digit stands
        // once on its line, right-aligned, and the bar takes the width.
        {"a part's first character wider than the width is placed once", "\xA6" "f1#2#",
         {"-5[1]:8000", "0<bar 5>:8000", "-5[2]:8000"}, false, {}, 5},
        {"a fraction without its last # is an error and makes no line", "ab\xA6" "f1#2", {"0[ab]"}, true},
        {"a fraction without any # is an error", "ab\xA6" "f12", {"0[ab]"}, true},
        {"a bad command in a part is an error", "ab\xA6" "f1#Q2#", {"0[ab]"}, true},
        {"0xA6 before # breaks the line as in a command run", "ab\xA6#cd", {"0[ab]", "0[cd]"}},
    };
    // Traced for 1 over 2 at width 45, the bar is 10 + 2·6 = 22 and ends at the edge, starting at
    // 23, while each digit ends one dash short, at 45 − 6 − 10 = 29. Bold "12" gives a bar of 24 +
    // 12 = 36 at 9, and the part stands at 45 − 6 − 24 = 15. The error flag is compared on every
    // case, so cases that must succeed are checked too.
    for (const FractionCase& c : cases) {
        const Outcome o = Lay(c.text, c.env, c.width);
        EXPECT_EQ(o.lines, c.expected) << c.what;
        EXPECT_EQ(o.error, c.error) << c.what;
    }
}
