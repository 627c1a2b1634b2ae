#include "messages/Format_text.h"

#include "messages/Ubtype.h"
#include "messages/Utscale.h"
#include "ui/Canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr char HashBreak = '#';
constexpr char EndOfLine = WDelim3; // ends a line whatever the break character
const AnsiString NarrowestWidth = "Ж"; // a width below this letter's lays nothing out
const AnsiString HeightSample = "ЙQЩ";

// The character at the 1-based position p; 0 outside the text.
char At(const AnsiString& text, int p) { return p >= 1 && p <= int(text.size()) ? text[size_t(p - 1)] : 0; }

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Characters i..end-1, cut at the end of the text.
int LineLength(int i, int end, int n) { return std::max(0, std::min(end, n + 1) - i); }

int StyleFlagOf(char code)
{
    switch (code) {
    case tcLeft: return tsLeft;
    case tcCenter: return tsCenter;
    case tcRight: return tsRight;
    case tcItalic: return tsItalic;
    case tcBold: return tsBold;
    case tcUnderline: return tsUnderline;
    case tcStrikeOut: return tsStrikeOut;
    case tcCarry: return tsCarry;
    default: return 0;
    }
}

// The canvas gets its entry font back on every return of a layout or a drawing.
class FontKeeper {
public:
    explicit FontKeeper(TCanvas& canvas) : canvas_(canvas), saved_(canvas.Font) {}
    ~FontKeeper() { canvas_.Font = saved_; }
    FontKeeper(const FontKeeper&) = delete;
    FontKeeper& operator=(const FontKeeper&) = delete;

private:
    TCanvas& canvas_;
    TFont saved_;
};

// Line j's style: its own prefix at i (i moves behind it), or, without one,
// the previous line's while a carried style holds.
void StyleLine(const AnsiString& text, int& i, int n, TLineRows lines, int j, int& carry)
{
    const int r = ParseTextStyle(text, i, n, lines, j);
    if (j == 0) {
        carry = r;
    } else if (r == 0 && carry == 1) {
        lines[tlrStyle][j] = lines[tlrStyle][j - 1];
        lines[tlrColor][j] = lines[tlrColor][j - 1];
    } else if (r == 1) {
        carry = 1;
    } else if (r == 2) {
        carry = 0;
    }
}

// Puts line j's style into the font and counts its height.
void MeasureLine(TCanvas& canvas, const STextDefaults& defaults, TLineRows lines, int j, int& textHeight,
                 int& lineHeight)
{
    ApplyTextStyle(&canvas, defaults, lines, j);
    const int h = canvas.TextHeight(HeightSample);
    lineHeight = std::max(lineHeight, h);
    textHeight += h;
}

// The width of the k characters from position i.
int Measure(TCanvas& canvas, const AnsiString& text, int i, int k)
{
    return canvas.TextWidth(text.substr(size_t(i - 1), size_t(k)));
}

} // namespace

STextDefaults TextDefaultsOf(const TCanvas& canvas, unsigned char align)
{
    return {align, canvas.Font.Height, canvas.Font.Style, canvas.Font.Color};
}

int ParseTextStyle(const AnsiString& text, int& p, int n, TLineRows lines, int j)
{
    if (At(text, p) != WDelimInt) {
        lines[tlrStyle][j] = 0;
        lines[tlrColor][j] = 0;
        return 0;
    }
    ++p;
    int result = 2;
    int flags = 0, size = 0, colour = 0;
    while (At(text, p) != WDelimInt && p < n) {
        const char code = At(text, p);
        if (const int flag = StyleFlagOf(code)) {
            flags |= flag;
            if (flag == tsCarry)
                result = 1;
        } else if (code == tcSize || code == tcColor) {
            ++p; // p <= n here: the number starts inside the text or at its terminator
            const char* from = text.c_str() + (p - 1);
            char* after = nullptr;
            const long value = std::strtol(from, &after, code == tcSize ? 10 : 16);
            p += int(after - from);
            if (code == tcSize)
                size = xScaleSys::x_ScaleFontSize(int(value), nullptr);
            else
                colour = int(value);
        } else {
            // No style code: the prefix so far is void and this is text.
            flags = size = colour = 0;
            break;
        }
        ++p; // past the code, or past the separator behind a number
    }
    if (At(text, p) == WDelimInt)
        ++p;
    lines[tlrStyle][j] = int(int64_t(flags) * 256 + size);
    lines[tlrColor][j] = colour;
    return result;
}

unsigned char ApplyTextStyle(TCanvas* canvas, const STextDefaults& defaults, TConstLineRows lines, int j)
{
    TFont& font = canvas->Font;
    unsigned char align = defaults.Align;
    font.Height = defaults.Height;
    font.Style = defaults.Style;
    font.Color = defaults.Color;
    if (lines[tlrColor][j] != 0)
        font.Color = TColor(lines[tlrColor][j]);
    if (const int size = lines[tlrStyle][j] % 256)
        font.SetSize(size);
    const int flags = lines[tlrStyle][j] / 256;
    if (flags & tsLeft)
        align = taLeft;
    else if (flags & tsCenter)
        align = taCenter;
    else if (flags & tsRight)
        align = taRight;
    if (flags & (tsStrikeOut | tsUnderline | tsBold | tsItalic)) {
        unsigned style = 0;
        if (flags & tsStrikeOut)
            style |= fsStrikeOut;
        if (flags & tsUnderline)
            style |= fsUnderline;
        if (flags & tsBold)
            style |= fsBold;
        if (flags & tsItalic)
            style |= fsItalic;
        font.Style = style;
    }
    return align;
}

namespace {

// Where a line ends: the first position behind it, and whether the text
// is laid out with it.
struct LineEnd {
    int End;
    bool Last;
};

// The frame of the two multi-line layouts: the passed-over breaks in front
// of each line (all of them, or one), its style and height, its entries;
// scan(i) finds where the line that starts at i ends.
template <class Scan>
int LayOutLines(const AnsiString& text, int width, TCanvas& c, TLineRows lines, bool skipEveryHash,
                int& textHeight, int& lineHeight, Scan scan)
{
    const int n = int(text.size());
    FontKeeper keep(c);
    const STextDefaults defaults = TextDefaultsOf(c, taLeft);
    textHeight = lineHeight = 0;
    if (n == 0 || width < c.TextWidth(NarrowestWidth))
        return 1;
    int i = 1, j = 0, carry = 0;
    for (;;) {
        if (skipEveryHash)
            while (i < n && At(text, i) == HashBreak)
                ++i;
        else if (At(text, i) == HashBreak)
            ++i;
        StyleLine(text, i, n, lines, j, carry);
        MeasureLine(c, defaults, lines, j, textHeight, lineHeight);
        const LineEnd line = scan(i);
        lines[tlrStart][j] = i;
        lines[tlrLength][j] = LineLength(i, line.End, n);
        if (++j == MaxTextLines)
            return MaxTextLines;
        if (line.Last)
            break;
        i = line.End;
    }
    return j;
}

} // namespace

int SFormatTextWord(const AnsiString& text, int width, TCanvas* canvas, TLineRows lines, bool keepBreak,
                    bool hashBreak, int& textHeight, int& lineHeight)
{
    TCanvas& c = *canvas;
    const int n = int(text.size());
    const char breakChar = hashBreak ? HashBreak : EndOfLine;
    return LayOutLines(text, width, c, lines, true, textHeight, lineHeight, [&](int i) -> LineEnd {
        int lastBlank = 0, lastComma = 0, forced = 0, w = 0, k = 1, q = i;
        for (; i + k - 1 <= n; ++k) {
            q = i + k - 1;
            w = Measure(c, text, i, k);
            if (w >= width)
                break;
            const char ch = At(text, q);
            if (ch == ' ') {
                lastBlank = q;
            } else if (ch == ',') {
                // A decimal comma is no break point.
                if (!(q > 1 && q < n && IsDigitChar(At(text, q - 1)) && IsDigitChar(At(text, q + 1))))
                    lastComma = q;
            } else if (k > 1 && ch == breakChar) {
                if (keepBreak)
                    ++k;
                forced = i + k - 1;
                break;
            }
            if (k > 1 && ch == EndOfLine) {
                forced = q;
                break;
            }
        }

        int end;
        if (w < width && forced == 0)
            end = n + 1;
        else if (w == width && k == n)
            end = i + k;
        else if (forced != 0)
            end = i + k - 1;
        else if (lastBlank == 0 && lastComma == 0)
            end = At(text, q) == breakChar ? q : q + 1;
        else
            end = std::max(lastBlank, lastComma) + 1;
        // The overflowing next-to-last character goes to the last line with
        // the last one, unless it is the line's only character: that one
        // stays, or the same empty line would be laid out a hundred times.
        if (end == n && w > width && n - 1 > i)
            end = n - 1;
        return {end, end > n || (end == n && At(text, n) == HashBreak)};
    });
}

int SFormatTextLen(const AnsiString& text, int width, TCanvas* canvas, TLineRows lines, bool keepBreak,
                   bool hashBreak, int& textHeight, int& lineHeight)
{
    TCanvas& c = *canvas;
    const int n = int(text.size());
    const char breakChar = hashBreak ? HashBreak : EndOfLine;
    return LayOutLines(text, width, c, lines, false, textHeight, lineHeight, [&](int i) -> LineEnd {
        int k = 1;
        for (; i + k - 1 <= n; ++k) {
            if (Measure(c, text, i, k) >= width)
                break;
            const char ch = At(text, i + k - 1);
            if (k > 1 && ((ch == breakChar && !keepBreak) || ch == EndOfLine))
                break;
        }
        // The overflowing or the break character begins the next line; the
        // text is used up when the scan ran past its end.
        const int end = i + k - 1;
        return {end, end > n};
    });
}

int SFormatTextLine(const AnsiString& text, int width, TCanvas* canvas, TLineRows lines, unsigned char fitMode,
                    bool, bool hashBreak, int& textHeight, int& lineHeight)
{
    TCanvas& c = *canvas;
    const int n = int(text.size());
    if (n == 0)
        return 1;
    FontKeeper keep(c);
    const STextDefaults defaults = TextDefaultsOf(c, taLeft);
    textHeight = lineHeight = 0;
    const char breakChar = hashBreak ? HashBreak : EndOfLine;
    int i = At(text, 1) == HashBreak ? 2 : 1;
    ParseTextStyle(text, i, n, lines, 0);
    MeasureLine(c, defaults, lines, 0, textHeight, lineHeight);

    int lastComma = 0, w = 0, k = 1;
    for (; i + k - 1 <= n; ++k) {
        const int q = i + k - 1;
        w = Measure(c, text, i, k);
        if (w >= width)
            break;
        const char ch = At(text, q);
        if (ch == ',')
            lastComma = q;
        else if (k > 1 && (ch == breakChar || ch == EndOfLine))
            break;
    }
    const int end = i + k - 1;
    lines[tlrStart][0] = i;
    lines[tlrLength][0] = LineLength(i, end, n);
    if (fitMode == 1 && w > width)
        return -1;
    if (fitMode == 2 && w > width && lastComma == 0 && At(text, end) != ',')
        return -1;
    return 1;
}

int FormatTextWord(const AnsiString& text, int width, TCanvas* canvas, TLineRows lines, bool keepBreak,
                   int& textHeight, int& lineHeight)
{
    return SFormatTextWord(text, width, canvas, lines, keepBreak, true, textHeight, lineHeight);
}

int FormatTextLen(const AnsiString& text, int width, TCanvas* canvas, TLineRows lines, bool keepBreak,
                  int& textHeight, int& lineHeight)
{
    return SFormatTextLen(text, width, canvas, lines, keepBreak, true, textHeight, lineHeight);
}

int FormatTextLine(const AnsiString& text, int width, TCanvas* canvas, TLineRows lines, unsigned char fitMode,
                   bool unused, int& textHeight, int& lineHeight)
{
    return SFormatTextLine(text, width, canvas, lines, fitMode, unused, true, textHeight, lineHeight);
}

AnsiString TextOfLine(const AnsiString& text, TConstLineRows lines, int j)
{
    const int n = int(text.size());
    const int start = std::clamp(lines[tlrStart][j], 1, n + 1);
    const int length = std::clamp(lines[tlrLength][j], 0, n + 1 - start);
    return text.substr(size_t(start - 1), size_t(length));
}

void CellOutText(const AnsiString& text, RECT rect, TCanvas* canvas, unsigned char hAlign, unsigned char vAlign,
                 int lineCount, int textHeight, TConstLineRows lines)
{
    if (text.empty() || lineCount <= 0)
        return;
    lineCount = std::min(lineCount, MaxTextLines);
    TCanvas& c = *canvas;
    const int cellHeight = rect.bottom - rect.top;
    const int cellWidth = rect.right - rect.left;
    int y = rect.top;
    if (vAlign == 1)
        y += (cellHeight - textHeight) / 2;
    else if (vAlign == 2)
        y += cellHeight - textHeight;
    FontKeeper keep(c);
    const STextDefaults defaults = TextDefaultsOf(c, hAlign);
    for (int j = 0; j < lineCount; ++j) {
        const unsigned char align = ApplyTextStyle(&c, defaults, lines, j);
        const int h = c.TextHeight(HeightSample);
        if (y + h > rect.bottom)
            break;
        const AnsiString line = TextOfLine(text, lines, j);
        const int w = c.TextWidth(line);
        int x = rect.left;
        if (align == taCenter)
            x += (cellWidth - w) / 2;
        else if (align == taRight)
            x += cellWidth - w;
        c.TextOut(x, y, line);
        y += h;
    }
}
