/*
 * Builds the program's font and colour table and turns attribute words into fonts. A
 * namespace-scope object creates p_x_FntDta with scaling on during static initialisation and
 * deletes it at exit. The constructor runs InitDef, which fills the 32 colours, sets the four
 * default slots through SetFont and then fills Matched. SetFont clears MatchedValid, so after any
 * later SetFont, FillMatchedNames must run again before Matched is read.
 */
#include "controls/Uxfmtdata.h"

#include "messages/Utscale.h"

TxS_FntClrData* p_x_FntDta = nullptr;

namespace {

struct SlotDefault {
    const char* Face;
    uint8_t Sizes[FntClrSizes];
};
const SlotDefault DefaultFonts[FntClrSlots] = {
    {"Arial", {8, 9, 10, 11}},
    {"Arial", {12, 14, 16, 18}},
    {"Times New Roman", {8, 9, 10, 11}},
    {"Times New Roman", {12, 14, 16, 18}},
};

// The table lives from before the program's entry to after its end.
struct TableLifetime {
    TableLifetime() { p_x_FntDta = new TxS_FntClrData(true); }
    ~TableLifetime()
    {
        delete p_x_FntDta;
        p_x_FntDta = nullptr;
    }
} g_tableLifetime;

} // namespace

unsigned DecorFontStyle(TxDecor decor, bool lines)
{
    const unsigned style = xdStyle.Of(decor);
    unsigned result = 0;
    if (style & efs_Italic)
        result |= fsItalic;
    if (style & efs_Bold)
        result |= fsBold;
    if (lines && xdUnderline.Of(decor))
        result |= fsUnderline;
    if (lines && xdStrikeout.Of(decor))
        result |= fsStrikeOut;
    return result;
}

void FillDefaultColors(COLORREF* colors)
{
    // COLORREF holds red in its low byte, so 0x0000FF at index 2 is xclt_Red; slots 18 to 31 start
    // at zero here.
    static const COLORREF fixed[FntClrColors] = {
        0x000000, 0xFFFFFF, 0x0000FF, 0xFF00FF, 0x00A5FF, 0x00FFFF, 0x00FF00, 0xC0DCC0,
        0x008000, 0x008080, 0x808000, 0xFFFF00, 0x800080, 0xF0CAA6, 0xFF0000, 0x800000,
        0x808080, 0xC0C0C0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    for (int i = 0; i < FntClrColors; ++i)
        colors[i] = fixed[i];
    const int system[] = {COLOR_MENUTEXT,  COLOR_WINDOWTEXT, COLOR_CAPTIONTEXT, COLOR_HIGHLIGHTTEXT,
                          COLOR_GRAYTEXT,  COLOR_BTNTEXT,    COLOR_INACTIVECAPTIONTEXT, COLOR_INFOTEXT};
    // Slots 18 to 25 (xclt_MenuText to xclt_InfoText) take the eight system colours in enum order;
    // the user slots 26 to 31 stay black.
    for (int i = 0; i < 8; ++i)
        colors[xclt_MenuText + i] = GetSysColor(system[i]);
}

TxS_FntClrData::TxS_FntClrData(bool scale) : NoScale(scale ? 0 : 0xFF) { InitDef(); }

void TxS_FntClrData::InitDef()
{
    FillDefaultColors(Colors);
    for (int slot = 0; slot < FntClrSlots; ++slot) {
        const SlotDefault& f = DefaultFonts[slot];
        SetFont(f.Face, eFontNum(slot), f.Sizes[0], f.Sizes[1], f.Sizes[2], f.Sizes[3]);
    }
    FillMatchedNames();
}

void TxS_FntClrData::SetFont(const AnsiString& face, eFontNum slot, uint8_t h0, uint8_t h1, uint8_t h2, uint8_t h3)
{
    MatchedValid = false;
    // Masking with 3 keeps the index within the four slots, so a slot of 5 lands on slot 1.
    const int s = slot & (FntClrSlots - 1);
    if (!Fonts[s])
        Fonts[s] = std::make_unique<TFont>();
    Fonts[s]->Name = face;
    uint8_t sizes[FntClrSizes] = {h0, h1, h2, h3};
    // Sizes change only for a scaled table and only when the two scale factors differ.
    if (NoScale != 0xFF && xScaleSys::Scale_M != xScaleSys::Scale_D)
        for (uint8_t& size : sizes)
            size = uint8_t(xScaleSys::x_ScaleFontSize(size, nullptr));
    for (int r = 0; r < FntClrSizes; ++r)
        Sizes[s][r] = sizes[r];
    // The font object keeps h0; FontOf sets the real size for each use.
    Fonts[s]->SetSize(sizes[0]);
}

void TxS_FntClrData::FillMatchedNames()
{
    for (int i = 0; i < FntClrSlots; ++i)
        for (int j = 0; j < FntClrSlots; ++j)
            Matched[i][j] = Fonts[i] && (i == j || (Fonts[j] && Fonts[j]->Name == Fonts[i]->Name));
    MatchedValid = true;
}

TFont TxS_FntClrData::FontOf(TxDecor decor, int points, bool lines) const
{
    const TFont* slot = Fonts[xdFontNum.Of(decor)].get();
    // A slot that SetFont never filled yields a default TFont.
    TFont font = slot ? *slot : TFont{};
    font.SetSize(points);
    font.Style = DecorFontStyle(decor, lines);
    return font;
}
