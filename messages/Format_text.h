#pragma once
// An 8-bit text (code page 1251) broken into lines that fit a pixel width
// in a canvas's font, and drawn line by line into a cell. "#" (or 0x03)
// breaks a line. A line may begin with a style prefix: 0x01, style codes,
// 0x01; the prefix is not part of the line's text.
//
// Usual call, as a message box lays out and paints its text:
//     TLineTable lines;
//     int textHeight, lineHeight;
//     int count = FormatTextWord(text, width, &canvas, lines, false, textHeight, lineHeight);
//     ...
//     CellOutText(text, rect, &canvas, 1, 1, count, textHeight, lines);
// Positions are 1-based; the functions measure with the canvas, change its
// font while they work and give it back as it was on every return.
#include "rtl/AnsiString.h"
#include "ui/Colors.h"

#include <windows.h>

class TCanvas;

inline constexpr int MaxTextLines = 100;
// The line table: four rows of MaxTextLines ints, the caller's. For line j:
enum TTextLineRow : int {
    tlrStart = 0,  // first character of the line (behind its prefix)
    tlrLength = 1, // characters of the line
    tlrStyle = 2,  // style flags * 256 + font size in points (0: the canvas's size)
    tlrColor = 3,  // 0x00BBGGRR; 0: the canvas's colour
};
using TLineRows = int (*)[MaxTextLines];
using TConstLineRows = const int (*)[MaxTextLines];

// A line table that starts zeroed: a layout that reports a line without
// writing it (an empty text, a width narrower than a letter) leaves an
// empty line 0 here, never what a previous text left.
struct TLineTable {
    int Rows[4][MaxTextLines] = {};
    operator TLineRows() { return Rows; }
    operator TConstLineRows() const { return Rows; }
};

// Style flags of a line (the high byte of its style word).
enum : int {
    tsLeft = 0x01,
    tsCenter = 0x02,
    tsRight = 0x04,
    tsItalic = 0x08,
    tsBold = 0x10,
    tsUnderline = 0x20,
    tsStrikeOut = 0x40,
    tsCarry = 0x80, // the style holds for the following lines without a prefix
};
// Codes of a style prefix (code page 1251 letters).
inline constexpr char tcLeft = '\xCB';      // Л
inline constexpr char tcCenter = '\xD6';    // Ц
inline constexpr char tcRight = '\xCF';     // П
inline constexpr char tcItalic = '\xCA';    // К
inline constexpr char tcBold = '\xC6';      // Ж
inline constexpr char tcUnderline = '\xD7'; // Ч
inline constexpr char tcStrikeOut = 'Z';
inline constexpr char tcCarry = 'F';
inline constexpr char tcSize = 'S';         // a decimal size in points, then one separator
inline constexpr char tcColor = '\xC4';     // Д: a hexadecimal 0x00BBGGRR, then one separator
// Alignments of a line.
enum : unsigned char { taLeft = 0, taCenter = 1, taRight = 2 };

// Word-wise: breaks behind a blank or a comma (not a decimal comma); a word
// wider than the width keeps the character that overflowed. keepBreak
// leaves the break character at the end of its line. Returns the number
// of lines (at most MaxTextLines); 1 with nothing written for an empty
// text or a width narrower than "Ж". textHeight: the sum of the lines'
// heights; lineHeight: the greatest.
int FormatTextWord(const AnsiString& text, int width, TCanvas* canvas, TLineRows lines, bool keepBreak,
                   int& textHeight, int& lineHeight);
// By length: breaks wherever the width is reached.
int FormatTextLen(const AnsiString& text, int width, TCanvas* canvas, TLineRows lines, bool keepBreak,
                  int& textHeight, int& lineHeight);
// One line into line 0; -1 when it does not fit: fitMode 1 whenever it is
// wider, fitMode 2 when it is wider and has no comma up to the overflow.
// An empty text gives 1 and leaves the heights as they were.
int FormatTextLine(const AnsiString& text, int width, TCanvas* canvas, TLineRows lines, unsigned char fitMode,
                   bool unused, int& textHeight, int& lineHeight);

// The workers; hashBreak false makes only 0x03 a break character.
int SFormatTextWord(const AnsiString& text, int width, TCanvas* canvas, TLineRows lines, bool keepBreak,
                    bool hashBreak, int& textHeight, int& lineHeight);
int SFormatTextLen(const AnsiString& text, int width, TCanvas* canvas, TLineRows lines, bool keepBreak,
                   bool hashBreak, int& textHeight, int& lineHeight);
int SFormatTextLine(const AnsiString& text, int width, TCanvas* canvas, TLineRows lines, unsigned char fitMode,
                    bool unused, bool hashBreak, int& textHeight, int& lineHeight);

// Draws lineCount laid-out lines into rect: each line aligned by its style
// or hAlign, the block at the top (vAlign 0), centred (1) or at the bottom
// (2); a line that would pass the bottom ends the drawing. Starts and
// lengths are clamped to the text.
void CellOutText(const AnsiString& text, RECT rect, TCanvas* canvas, unsigned char hAlign, unsigned char vAlign,
                 int lineCount, int textHeight, TConstLineRows lines);

// The text of line j, its start and length clamped to the text.
AnsiString TextOfLine(const AnsiString& text, TConstLineRows lines, int j);

// The canvas font's settings that each line starts from.
struct STextDefaults {
    unsigned char Align = taLeft;
    int Height = 0;
    unsigned Style = 0;
    TColor Color = 0;
};
STextDefaults TextDefaultsOf(const TCanvas& canvas, unsigned char align);
// Reads a style prefix at p (moving p behind it) into rows 2 and 3 of line
// j; n is the text's length. 0: no prefix; 1: a prefix with the carry code;
// 2: a prefix without it.
int ParseTextStyle(const AnsiString& text, int& p, int n, TLineRows lines, int j);
// Puts line j's style into the canvas font over the defaults; returns the
// line's alignment.
unsigned char ApplyTextStyle(TCanvas* canvas, const STextDefaults& defaults, TConstLineRows lines, int j);
