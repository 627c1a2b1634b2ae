// Text layout on a canvas, over a stand-in canvas whose letters have fixed
// widths: where the word-wise, by-length and one-line layouts break, what a
// style prefix gives a line, how a laid-out table is drawn into a cell, and
// that the canvas keeps its font and a caller's table shows no stale text
// whatever way a layout returns.
#include "Scopes.h"
#include "messages/Format_text.h"
#include "ui/Canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Letters 10 pixels wide ("W" 25), 2 more in bold; a line as high as the
// font's character height plus 2. Records what it writes.
class FixedCanvas : public TCanvas {
public:
    FixedCanvas() : TCanvas(nullptr)
    {
        Font.Name = "Stand-in";
        Font.Height = -10;
        Font.Color = clBlack;
    }

    // For example, "AB" measures 20 plain and 24 bold, and "W" 25 or 27. The height does not
    // depend on the text.
    SIZE TextExtent(const AnsiString& text) override
    {
        const int extra = (Font.Style & fsBold) ? 2 : 0;
        int width = 0;
        for (char c : text)
            width += (c == 'W' ? 25 : 10) + extra;
        return {width, std::abs(Font.Height) + 2};
    }

    // The font is stored by value at each write, so a check can later see the style that a given
    // line was drawn with.
    struct Written {
        int X, Y;
        AnsiString Text;
        TFont Font;
    };
    std::vector<Written> written;
    void TextOut(int x, int y, const AnsiString& text, bool) override { written.push_back({x, y, text, Font}); }
};

using Lines = std::vector<std::pair<int, int>>; // start, length

// Starts are 1-based positions in the text, so "AB#CD" yields {1, 2} and {4, 2}. The count is
// capped at MaxTextLines so a large count never reads past the table.
Lines LinesOf(const TLineTable& table, int count)
{
    Lines lines;
    for (int j = 0; j < count && j < MaxTextLines; ++j)
        lines.emplace_back(table.Rows[tlrStart][j], table.Rows[tlrLength][j]);
    return lines;
}

using Layout = int (*)(const AnsiString&, int, TCanvas*, TLineRows, bool, int&, int&);

struct LayoutCase {
    const char* what;
    Layout layout;
    AnsiString text;
    int width;
    bool keepBreak;
    Lines expected;
};

} // namespace

// Traced examples follow. For "ABCDEFGH" at width 35, three letters fill 30 and the fourth,
// crossing to 40, stays on the line, giving lines of 4. For "ABCDE", that rule would leave E
// alone, so D goes down with it, giving 3 and 2. A "W" at 25 cannot fit 20 and takes a line to
// itself.
TEST(FormatText, LayoutsBreakWhereTheirRulesSay)
{
    ScaleScope scale(96, 96);
    const LayoutCase cases[] = {
        {"# breaks the line and goes", FormatTextWord, "AB#CD", 500, false, {{1, 2}, {4, 2}}},
        {"# kept at the end of its line", FormatTextWord, "AB#CD", 500, true, {{1, 3}, {4, 2}}},
        {"a closing # makes no second line", FormatTextWord, "AB#", 500, false, {{1, 2}}},
        {"breaks behind blanks", FormatTextWord, "one two three", 75, false, {{1, 4}, {5, 4}, {9, 5}}},
        {"a decimal comma holds its number", FormatTextWord, "x 12,50", 65, false, {{1, 2}, {3, 5}}},
        {"a comma between letters breaks", FormatTextWord, "x ab,cd", 65, false, {{1, 5}, {6, 2}}},
        {"a long word keeps the overflowing letter", FormatTextWord, "ABCDEFGH", 35, false, {{1, 4}, {5, 4}}},
        {"but not an overflowing #", FormatTextWord, "AB#CD", 25, false, {{1, 2}, {4, 2}}},
        {"the last two letters go down together", FormatTextWord, "ABCDE", 35, false, {{1, 3}, {4, 2}}},
        {"a letter wider than the width is a line of its own", FormatTextWord, "AWB", 20, false,
         {{1, 1}, {2, 1}, {3, 1}}},
        {"even as the next-to-last letter", FormatTextWord, "WX", 20, false, {{1, 1}, {2, 1}}},
        {"by length: a closing # leaves an empty line", FormatTextLen, "AB#", 500, false, {{1, 2}, {4, 0}}},
        {"by length: # breaks and goes", FormatTextLen, "AB#CD", 500, false, {{1, 2}, {4, 2}}},
        {"by length: a kept # breaks nothing", FormatTextLen, "AB#CD", 500, true, {{1, 5}}},
        {"by length: breaks where the width is reached", FormatTextLen, "one two", 35, false,
         {{1, 3}, {4, 3}, {7, 1}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        FixedCanvas canvas;
        TLineTable table;
        // Both heights start at -1, so the checks prove that the layout wrote them.
        int textHeight = -1, lineHeight = -1;
        const int count = c.layout(c.text, c.width, &canvas, table, c.keepBreak, textHeight, lineHeight);
        EXPECT_EQ(LinesOf(table, count), c.expected);
        EXPECT_EQ(lineHeight, 12);
        EXPECT_EQ(textHeight, 12 * count);
    }
}

TEST(FormatText, OnlyTheHashBreakFlagMakesHashABreak)
{
    FixedCanvas canvas;
    TLineTable table;
    int textHeight, lineHeight;
    // With the hash flag false, "#" is an ordinary letter and the whole text is one line.
    EXPECT_EQ(SFormatTextWord("AB#CD", 500, &canvas, table, false, false, textHeight, lineHeight), 1);
    EXPECT_EQ(LinesOf(table, 1), (Lines{{1, 5}}));
    // 0x03 ends a line either way.
    EXPECT_EQ(SFormatTextLen("AB\x03" "CD", 500, &canvas, table, false, false, textHeight, lineHeight), 2);
    // The 0x03 at position 3 begins the second line and is counted in its length of 3.
    EXPECT_EQ(LinesOf(table, 2), (Lines{{1, 2}, {3, 3}}));
}

TEST(FormatText, AHundredLinesAtMost)
{
    AnsiString text;
    for (int i = 0; i < 150; ++i)
        text += "A#";
    FixedCanvas canvas;
    TLineTable table;
    int textHeight, lineHeight;
    EXPECT_EQ(FormatTextWord(text, 500, &canvas, table, false, textHeight, lineHeight), MaxTextLines);
    EXPECT_EQ(table.Rows[tlrStart][99], 199);
    EXPECT_EQ(textHeight, 12 * MaxTextLines);
    // A letter that never fits, laid out by length: empty lines in place.
    EXPECT_EQ(FormatTextLen("W", 20, &canvas, table, false, textHeight, lineHeight), MaxTextLines);
    EXPECT_EQ(LinesOf(table, 2), (Lines{{1, 0}, {1, 0}}));
}

// The texts are empty, or narrower in width (9) than one letter (10). Each layout returns 1,
// writes neither the table (the 77 survives) nor any line, and sets both heights to 0.
TEST(FormatText, NothingToLayOutReportsOneLineAndWritesNone)
{
    FixedCanvas canvas;
    for (auto [text, width] : {std::pair<AnsiString, int>{"", 500}, {"Hello", 9}}) {
        SCOPED_TRACE(text);
        for (Layout layout : {FormatTextWord, FormatTextLen}) {
            TLineTable table;
            table.Rows[tlrStart][0] = 77;
            int textHeight = -1, lineHeight = -1;
            EXPECT_EQ(layout(text, width, &canvas, table, false, textHeight, lineHeight), 1);
            EXPECT_EQ(table.Rows[tlrStart][0], 77);
            EXPECT_EQ(textHeight, 0);
            EXPECT_EQ(lineHeight, 0);
        }
    }
}

TEST(FormatText, APrefixStylesItsLineAndACarryTheLinesAfter)
{
    ScaleScope scale(96, 96);
    FixedCanvas canvas;
    TLineTable table;
    int textHeight, lineHeight;
    // Bold and centred; the wrapped rest has the canvas's style.
    ASSERT_EQ(FormatTextWord("\x01ЖЦ\x01Title of it", 65, &canvas, table, false, textHeight, lineHeight), 2);
    // The prefix fills positions 1 to 4, so the text starts at 5. The style flags sit above the
    // low byte (×256), and the low byte holds a size, as in the S12 case below.
    EXPECT_EQ(LinesOf(table, 2), (Lines{{5, 6}, {11, 5}})); // bold letters are 12 wide
    EXPECT_EQ(table.Rows[tlrStyle][0], (tsBold | tsCenter) * 256);
    EXPECT_EQ(table.Rows[tlrStyle][1], 0);
    // With F the lines without a prefix keep it, until a line brings its own.
    ASSERT_EQ(FormatTextWord("\x01ЖF\x01One#Two#\x01К\x01Three#Four", 500, &canvas, table, false, textHeight,
                             lineHeight),
              4);
    EXPECT_EQ(table.Rows[tlrStyle][0], (tsBold | tsCarry) * 256);
    EXPECT_EQ(table.Rows[tlrStyle][1], (tsBold | tsCarry) * 256);
    EXPECT_EQ(table.Rows[tlrStyle][2], tsItalic * 256);
    EXPECT_EQ(table.Rows[tlrStyle][3], 0);
    // The returned line text leaves out its prefix.
    EXPECT_EQ(TextOfLine("\x01ЖF\x01One#Two#\x01К\x01Three#Four", table, 2), "Three");
}

TEST(FormatText, PrefixCodesReadAsWritten)
{
    ScaleScope scale(96, 96);
    struct Case {
        const char* what;
        AnsiString text;
        int start, style, colour;
    } cases[] = {
        {"a size with its separator", "\x01S12 \x01Text", 7, 12, 0},
        {"a size closed at once swallows the 0x01, the rest is text", "\x01S12\x01Text", 6, 0, 0},
        {"a colour in hexadecimal", "\x01Д0000FF;\x01Red", 11, 0, 0xFF},
        {"a letter that is no code voids the prefix and is text", "\x01ЖQЦ\x01Text", 3, 0, 0},
        {"every alignment code is kept", "\x01ПЦЛ\x01x", 6, (tsLeft | tsCenter | tsRight) * 256, 0},
        {"the text's last character is never a code", "\x01Ж", 2, 0, 0},
    };
    // In "\x01Д0000FF;\x01Red", the 0x01 is at 1, the letter at 2, the six hex digits at 3 to 8,
    // ";" at 9 and the closing 0x01 at 10, so the text starts at 11 with colour 0xFF.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLineTable table;
        // Parsing starts on the opening 0x01 and leaves p on the first text character; the last
        // argument is the table column written.
        int p = 1;
        ParseTextStyle(c.text, p, int(c.text.size()), table, 0);
        EXPECT_EQ(p, c.start);
        EXPECT_EQ(table.Rows[tlrStyle][0], c.style);
        EXPECT_EQ(table.Rows[tlrColor][0], c.colour);
    }
}

// The defaults come from the canvas as it is (italic, height -10, black) plus taCenter. Row 0's
// style replaces the font style rather than adding to it. When left and centre are both set, left
// is returned. Size 14 gives the same height as a TFont sized 14.
TEST(FormatText, AStyleReachesTheFontOverTheDefaults)
{
    FixedCanvas canvas;
    canvas.Font.Style = fsItalic;
    const STextDefaults defaults = TextDefaultsOf(canvas, taCenter);
    TLineTable table;
    TFont sized;
    sized.SetSize(14);
    table.Rows[tlrStyle][0] = (tsLeft | tsCenter | tsBold | tsUnderline) * 256 + 14;
    table.Rows[tlrColor][0] = 0x0000FF;
    EXPECT_EQ(ApplyTextStyle(&canvas, defaults, table, 0), taLeft);
    EXPECT_EQ(canvas.Font.Style, unsigned(fsBold | fsUnderline)); // the italic default is not kept
    EXPECT_EQ(canvas.Font.Height, sized.Height);
    EXPECT_EQ(canvas.Font.Color, 0x0000FFu);
    // A plain line goes back to every default.
    EXPECT_EQ(ApplyTextStyle(&canvas, defaults, table, 1), taCenter);
    EXPECT_EQ(canvas.Font.Style, unsigned(fsItalic));
    EXPECT_EQ(canvas.Font.Height, -10);
    EXPECT_EQ(canvas.Font.Color, clBlack);
}

// Width 45 holds 4 letters of 10. With fit mode 1, a text that does not fit returns -1. Mode 0
// returns 1 regardless. Mode 2 returns 1 only when a comma lies before the overflow. The table
// gets the first line in every case.
TEST(FormatText, OneLineTellsWhetherTheTextFits)
{
    struct Case {
        const char* what;
        AnsiString text;
        unsigned char fitMode;
        int result, start, length;
    } cases[] = {
        {"fits", "abc", 1, 1, 1, 3},
        {"too wide", "abcdefgh", 1, -1, 1, 4},
        {"too wide, no fit asked", "abcdefgh", 0, 1, 1, 4},
        {"too wide with a comma before the overflow", "ab,cdefgh", 2, 1, 1, 4},
        {"too wide without a comma", "abcdefgh", 2, -1, 1, 4},
        {"a leading # is passed over, the next one ends the line", "#ab#cd", 1, 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixedCanvas canvas;
        TLineTable table;
        int textHeight, lineHeight;
        EXPECT_EQ(FormatTextLine(c.text, 45, &canvas, table, c.fitMode, false, textHeight, lineHeight), c.result);
        EXPECT_EQ(table.Rows[tlrStart][0], c.start);
        EXPECT_EQ(table.Rows[tlrLength][0], c.length);
    }
    FixedCanvas canvas;
    TLineTable table;
    int textHeight = 5, lineHeight = 6;
    // Empty text returns 1 but, unlike the word-wise layout, leaves both heights as they were.
    EXPECT_EQ(FormatTextLine("", 45, &canvas, table, 1, false, textHeight, lineHeight), 1);
    EXPECT_EQ(textHeight, 5);
    EXPECT_EQ(lineHeight, 6);
}

// The styled text's prefix sets bold, size 14 and a colour on the canvas. Each path is checked
// against a copy of the font taken before it ran, on a normal return, at the hundred-line cap, and
// when the line does not fit.
TEST(FormatText, TheCanvasKeepsItsFontOnEveryReturn)
{
    ScaleScope scale(96, 96);
    AnsiString hundred;
    for (int i = 0; i < 120; ++i)
        hundred += "\x01ЖS14 \x01" "A#";
    const AnsiString styled = "\x01ЖЧS14 Д00FF00 \x01wide wide wide";
    // Captured by reference and shared by every lambda.
    int h, l; // heights, not looked at here
    struct Case {
        const char* what;
        std::function<void(TCanvas&, TLineTable&)> run;
    } cases[] = {
        {"word-wise, to the end",
         [&](TCanvas& c, TLineTable& t) { FormatTextWord(styled, 60, &c, t, false, h, l); }},
        {"word-wise, a hundred lines",
         [&](TCanvas& c, TLineTable& t) { FormatTextWord(hundred, 500, &c, t, false, h, l); }},
        {"by length, a hundred lines",
         [&](TCanvas& c, TLineTable& t) { FormatTextLen(hundred, 500, &c, t, false, h, l); }},
        {"one line that does not fit",
         [&](TCanvas& c, TLineTable& t) { FormatTextLine(styled, 30, &c, t, 1, false, h, l); }},
        {"drawing",
         [&](TCanvas& c, TLineTable& t) {
             const int n = FormatTextWord(styled, 60, &c, t, false, h, l);
             CellOutText(styled, RECT{0, 0, 200, 200}, &c, 1, 0, n, h, t);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixedCanvas canvas;
        const TFont entry = canvas.Font;
        TLineTable table;
        c.run(canvas, table);
        EXPECT_EQ(canvas.Font, entry);
    }
}

// The fifth argument chooses the vertical place: 0 top, 1 centre, 2 bottom. Here 36 pixels of text
// centred in 100 start at 20 + 32 = 52. "right" is 50 wide, so it ends at the cell's right edge,
// 210. The unprefixed last line takes the taLeft given.
TEST(FormatText, CellOutTextPlacesAndClipsTheLines)
{
    ScaleScope scale(96, 96);
    FixedCanvas canvas;
    TLineTable table;
    int textHeight, lineHeight;
    // Three lines of 12 pixels centred in a cell 100 high: 32 above.
    const AnsiString text = "\x01П\x01right#\x01Ж\x01" "Bold#left";
    const int n = FormatTextWord(text, 500, &canvas, table, false, textHeight, lineHeight);
    ASSERT_EQ(n, 3);
    CellOutText(text, RECT{10, 20, 210, 120}, &canvas, taLeft, 1, n, textHeight, table);
    ASSERT_EQ(canvas.written.size(), 3u);
    EXPECT_EQ(canvas.written[0].Text, "right");
    EXPECT_EQ(canvas.written[0].X, 10 + 200 - 50);
    EXPECT_EQ(canvas.written[0].Y, 20 + (100 - 36) / 2);
    EXPECT_EQ(canvas.written[1].Text, "Bold");
    EXPECT_EQ(canvas.written[1].Font.Style, unsigned(fsBold));
    EXPECT_EQ(canvas.written[1].Y, canvas.written[0].Y + 12);
    EXPECT_EQ(canvas.written[2].X, 10);

    // Centred lines; a text taller than the cell stops at the line that
    // would pass its bottom.
    canvas.written.clear();
    const AnsiString four = "ab#cd#ef#gh";
    ASSERT_EQ(FormatTextWord(four, 500, &canvas, table, false, textHeight, lineHeight), 4);
    // Lines at 0 and 12 end by 24. The third would end at 36, past the 30-pixel bottom, so drawing
    // stops after two. Centred, "ab" (20 wide) starts at 40.
    CellOutText(four, RECT{0, 0, 100, 30}, &canvas, taCenter, 0, 4, textHeight, table);
    ASSERT_EQ(canvas.written.size(), 2u);
    EXPECT_EQ(canvas.written[0].X, (100 - 20) / 2);
    EXPECT_EQ(canvas.written[1].Text, "cd");
    // At the bottom.
    canvas.written.clear();
    CellOutText(four, RECT{0, 0, 100, 30}, &canvas, taLeft, 2, 1, 12, table);
    ASSERT_EQ(canvas.written.size(), 1u);
    EXPECT_EQ(canvas.written[0].Y, 18);
}

TEST(FormatText, AnEarlyReturnNeverDrawsAnotherTextsLines)
{
    FixedCanvas canvas;
    int textHeight, lineHeight;
    const AnsiString shorter = "Hi";
    // A table that held a longer text (line 0 from position 4), then a
    // layout that writes nothing: the old line is cut to the new text.
    TLineTable reused;
    ASSERT_EQ(FormatTextWord("###a long first text", 1000, &canvas, reused, false, textHeight, lineHeight), 1);
    ASSERT_EQ(reused.Rows[tlrStart][0], 4);
    int n = FormatTextWord(shorter, 5, &canvas, reused, false, textHeight, lineHeight);
    ASSERT_EQ(n, 1);
    CellOutText(shorter, RECT{0, 0, 100, 100}, &canvas, taLeft, 0, n, textHeight, reused);
    // A fresh table shows an empty line.
    TLineTable fresh;
    n = FormatTextWord(shorter, 5, &canvas, fresh, false, textHeight, lineHeight);
    CellOutText(shorter, RECT{0, 0, 100, 100}, &canvas, taLeft, 0, n, textHeight, fresh);
    // The fresh table's zeroed start and length also draw an empty line.
    ASSERT_EQ(canvas.written.size(), 2u);
    EXPECT_EQ(canvas.written[0].Text, "");
    EXPECT_EQ(canvas.written[1].Text, "");

    // Starts and lengths outside the text, and a count past the table.
    canvas.written.clear();
    TLineTable odd;
    odd.Rows[tlrStart][0] = -5;
    odd.Rows[tlrLength][0] = 1000;
    odd.Rows[tlrStart][1] = 2;
    odd.Rows[tlrLength][1] = -3;
    odd.Rows[tlrStart][2] = 99;
    odd.Rows[tlrLength][2] = 4;
    // The cell is tall and the text height is 0, so nothing is clipped, and the count of 1000 is
    // capped at 100 writes. Start -5 with length 1000 is cut to the whole "Hi". A negative length,
    // or a start of 99 past the end, gives "".
    CellOutText(shorter, RECT{0, 0, 100, 100000}, &canvas, taLeft, 0, 1000, 0, odd);
    ASSERT_EQ(canvas.written.size(), size_t(MaxTextLines));
    EXPECT_EQ(canvas.written[0].Text, "Hi");
    EXPECT_EQ(canvas.written[1].Text, "");
    EXPECT_EQ(canvas.written[2].Text, "");
}
