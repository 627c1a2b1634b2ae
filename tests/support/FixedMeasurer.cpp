/*
 * Gives the layout fixed, predictable glyph metrics and prints the lines it produces as short
 * strings for comparison. MeasureFont fills a font's height, descent, ascent and the ABC widths of
 * all 256 characters, and records each font it measures. ShowLines walks each line's fragments and
 * writes one text per line from the positions, text ranges and decor flags that the layout chose.
 */
#include "FixedMeasurer.h"

#include <cstdio>

void FixedMeasurer::MeasureFont(const TFont& font, TxFontMeasures& out)
{
    Measured.push_back(font);
    const int size = font.Size();
    // Bold adds 2 and italic adds 1, so an 8-point bold italic letter is 8 + 2 + 3 = 13 wide.
    const int extra = ((font.Style & fsBold) ? 2 : 0) + ((font.Style & fsItalic) ? 1 : 0);
    out.Height = size + 4;
    // Integer division: at 8 points the height is 12, the descent 2 and the ascent 10.
    out.Descent = size / 4;
    out.Ascent = out.Height - out.Descent;
    for (int c = 0; c < 256; ++c) {
        ABC abc{0, UINT(size + 2 + extra), 0};
        if (c == 'W')
            abc.abcB = UINT(2 * (size + 2) + extra);
        else if (c == '.')
            abc = ABC{1, 2, 1};
        else if (c == '-')
            abc = ABC{1, 4, 1};
        else if (c == '|')
            abc = ABC{0, 1, 0};
        out.Abc[c] = abc;
        // The advance width is the sum of the bearings and the black box: "." gives 1 + 2 + 1 = 4.
        out.Widths[c] = abc.abcA + int(abc.abcB) + abc.abcC;
    }
}

std::vector<std::string> ShowLines(const TxLines& lines, const AnsiString& text)
{
    std::vector<std::string> shown;
    for (uint32_t l = 0; l < lines.Count; ++l) {
        const TxLine& line = lines[l];
        std::string s;
        if (line.XOffset != 0) {
            char offset[16];
            // "%+d" always writes the sign, so an offset of 3 shows as "+3 ".
            std::snprintf(offset, sizeof offset, "%+d ", int(line.XOffset));
            s += offset;
        }
        for (unsigned f = 0; f < line.FragCount(); ++f) {
            const TxFragment& frag = line.Frags[f];
            if (f)
                s += " ";
            s += std::to_string(frag.X);
            const bool part = xdFraction.Of(frag.Decor);
            // A fragment with no text is either a fraction bar, whose Length holds its width, or
            // the ellipsis.
            if (frag.Start == FragNoText) {
                s += part ? "<bar " + std::to_string(frag.Length) + ">" : "<...>";
            } else if (part && frag.Length == 0) {
                s += "<->";
            } else {
                s += '[';
                s.append(text, frag.Start, frag.Length);
                s += ']';
            }
            if (frag.Decor) {
                char hex[8];
                // The decor is printed as four hex digits, for example ":0010".
                std::snprintf(hex, sizeof hex, ":%04X", unsigned(frag.Decor));
                s += hex;
            }
        }
        shown.push_back(s);
    }
    return shown;
}
