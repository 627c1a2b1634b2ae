/*
 * Measures fonts for the layout through GDI: the text metrics and the A-B-C widths of all 256 code
 * page 1251 characters. Results are cached per font in a list that is searched linearly.
 */
#include "controls/Uxfmtmeasure.h"

namespace {

// The UTF-16 character of each code page 1251 byte.
const wchar_t* CharsOf1251()
{
    // Built once. The resize makes exactly 256 entries, padding with '?'.
    static const WideString chars = [] {
        AnsiString all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[size_t(b)] = char(b);
        WideString wide = ToWide(all);
        wide.resize(256, L'?');
        return wide;
    }();
    return chars.c_str();
}

} // namespace

TxGdiMeasurer::TxGdiMeasurer(HDC dc)
{
    // Without a given context, the screen's context is held for as long as the measurer lives.
    if (!dc)
        screen_ = WindowDC::Screen();
    dc_ = dc ? dc : screen_.Get();
}

void TxGdiMeasurer::MeasureFont(const TFont& font, TxFontMeasures& out)
{
    for (const auto& [known, measures] : measured_)
        if (known == font) {
            out = measures;
            return;
        }
    SelectedObject selected(dc_, font.Handle());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    out.Height = tm.tmHeight;
    out.Ascent = tm.tmAscent;
    out.Descent = tm.tmDescent;
    const wchar_t* chars = CharsOf1251();
    for (int b = 0; b < 256; ++b) {
        ABC abc{};
        if (!GetCharABCWidthsW(dc_, chars[b], chars[b], &abc)) {
            // A font without A-B-C widths (a raster font): the advance alone.
            INT width = 0;
            GetCharWidth32W(dc_, chars[b], chars[b], &width);
            abc = ABC{0, UINT(width), 0};
        }
        out.Abc[b] = abc;
        // The advance is A + B + C; for example, A of -1, B of 6 and C of 1 give 6.
        out.Widths[b] = abc.abcA + int(abc.abcB) + abc.abcC;
    }
    measured_.emplace_back(font, out);
}
