/*
 * Builds GDI fonts from TFont descriptions and keeps each in a cache keyed by every field that
 * goes into the LOGFONTW, so equal descriptions share one handle. It also converts between points
 * and pixel heights at the screen's vertical pixels per inch, which is read once.
 */
#include "ui/Font.h"

#include "ui/Gdi.h"

#include <map>
#include <tuple>

namespace {

using FontKey = std::tuple<AnsiString, int, unsigned, BYTE, BYTE, BYTE, BYTE>;

std::map<FontKey, HFONT>& Cache()
{
    static std::map<FontKey, HFONT> cache; // released with the process
    return cache;
}

} // namespace

HFONT TFont::Handle() const
{
    // Color is not in the key, since colour is set on the DC rather than in the font; Style is
    // masked to the four bits fsBold through fsStrikeOut.
    FontKey key{Name, Height, Style & 0xF, Quality, CharSet, OutPrecision, PitchAndFamily};
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    LOGFONTW lf{};
    lf.lfHeight = Height;
    lf.lfWeight = (Style & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (Style & fsItalic) ? TRUE : FALSE;
    lf.lfUnderline = (Style & fsUnderline) ? TRUE : FALSE;
    lf.lfStrikeOut = (Style & fsStrikeOut) ? TRUE : FALSE;
    lf.lfCharSet = CharSet;
    lf.lfQuality = Quality;
    lf.lfOutPrecision = OutPrecision;
    lf.lfPitchAndFamily = PitchAndFamily;
    WideString face = ToWide(Name);
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    // A failed creation falls back to the stock GUI font, cached under the same key so the
    // creation is not tried again.
    if (!font)
        font = HFONT(GetStockObject(DEFAULT_GUI_FONT));
    cache.emplace(key, font);
    return font;
}

TFont DefaultFont() { return TFont{}; }

TFont InCourierNew(TFont font)
{
    font.Name = "Courier New";
    font.CharSet = RUSSIAN_CHARSET;
    font.PitchAndFamily = FIXED_PITCH | FF_MODERN;
    return font;
}

int ScreenPixelsPerInch()
{
    static const int ppi = [] {
        WindowDC screen = WindowDC::Screen();
        int v = GetDeviceCaps(screen.Get(), LOGPIXELSY);
        // A reading of zero or less falls back to 96.
        return v > 0 ? v : 96;
    }();
    return ppi;
}

// Height -11 at 96 pixels per inch: MulDiv(-11, 72, 96) rounds -8.25 to -8, negated to 8 points.
int TFont::Size() const { return -MulDiv(Height, 72, ScreenPixelsPerInch()); }

// SetSize(8) at 96 pixels per inch: MulDiv(8, 96, 72) rounds 10.67 to 11, stored as -11.
void TFont::SetSize(int points) { Height = -MulDiv(points, ScreenPixelsPerInch(), 72); }

int FontCellHeight(const TFont& font)
{
    WindowDC screen = WindowDC::Screen();
    // The font goes into the screen DC only for GetTextMetricsW; tmHeight is the full cell,
    // internal leading included.
    SelectedObject selected(screen.Get(), font.Handle());
    TEXTMETRICW tm{};
    GetTextMetricsW(screen.Get(), &tm);
    return tm.tmHeight;
}
