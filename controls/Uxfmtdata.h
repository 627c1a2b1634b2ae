#pragma once
// The attribute word of the formatted-text mark-up and the font and colour
// table it points into. A TxDecor names no font or colour itself: it names
// one of four font slots, one of four sizes of that slot and one of 32
// colour slots of a TxS_FntClrData. p_x_FntDta is the program's table,
// made before the program's entry (scaled to the screen) and used whenever
// a caller passes none.
#include "rtl/AnsiString.h"
#include "ui/Font.h"

#include <cstdint>
#include <memory>
#include <windows.h>

// Bits 0-1 style, 2 underline, 3 strikeout, 4-5 script, 6-7 relative size,
// 8-9 font slot, 10-14 colour slot, 15 part of a fraction.
using TxDecor = uint16_t;

enum eFontStyle : uint8_t { efs_Normal = 0, efs_Italic = 1, efs_Bold = 2, efs_BoldItalic = 3, efs_EndEnm = 4 };
enum eOneBit : uint8_t { ebit_Off = 0, ebit_On = 1, ebit_EndEnm = 2 };
enum eFontScript : uint8_t { efsc_None = 0, efsc_Upscript = 1, efsc_Downscript = 2, efsco_EndEnm = 3 };
enum eRelFontSize : uint8_t { erfs_h0 = 0, erfs_h1 = 1, erfs_h2 = 2, erfs_h3 = 3, erfs_EndEnm = 4 };
enum eFontNum : uint8_t { efn_Font0 = 0, efn_Font1 = 1, efn_Font2 = 2, efn_Font3 = 3, efn_EndEnm = 4 };
enum exclrtbl32 : uint8_t {
    xclt_Black, xclt_White, xclt_Red, xclt_Fuchsia, xclt_Orange, xclt_Yellow, xclt_Lime, xclt_MoneyGreen,
    xclt_Green, xclt_Olive, xclt_Teal, xclt_Aqua, xclt_Purple, xclt_SkyBlue, xclt_Blue, xclt_Navy,
    xclt_Gray, xclt_Silver, xclt_MenuText, xclt_WindowText, xclt_CaptionText, xclt_HighlightText,
    xclt_GrayText, xclt_BtnText, xclt_InactiveCaptionText, xclt_InfoText,
    xclt_User0, xclt_User1, xclt_User2, xclt_User3, xclt_User4, xclt_User5,
    xclt_End
};
// Only centre and right shift a line; justify lays out like left.
enum eHAlign : uint8_t { eha_Left = 0, eha_Center = 1, eha_Right = 2, eha_Justify = 3, eha_EndEnm = 4 };

// One field of the word: its lowest bit and its width.
struct TxDecorField {
    int Shift;
    int Bits;
    constexpr unsigned Of(TxDecor d) const { return (d >> Shift) & ((1u << Bits) - 1); }
    // The word with this field set to the value, cut to the field's width.
    constexpr TxDecor With(TxDecor d, unsigned value) const
    {
        const unsigned mask = ((1u << Bits) - 1) << Shift;
        return TxDecor((d & ~mask) | ((value << Shift) & mask));
    }
};
inline constexpr TxDecorField xdStyle{0, 2};
inline constexpr TxDecorField xdUnderline{2, 1};
inline constexpr TxDecorField xdStrikeout{3, 1};
inline constexpr TxDecorField xdScript{4, 2};
inline constexpr TxDecorField xdRelSize{6, 2};
inline constexpr TxDecorField xdFontNum{8, 2};
inline constexpr TxDecorField xdColor{10, 5};
inline constexpr TxDecorField xdFraction{15, 1};

// The framework's font style bits of a decor: italic, bold, and with
// `lines` also underline and strike-out.
unsigned DecorFontStyle(TxDecor decor, bool lines);

inline constexpr int FntClrSlots = 4;
inline constexpr int FntClrSizes = 4;
inline constexpr int FntClrColors = 32;

// The 32 default colours; the system text colours are read now.
void FillDefaultColors(COLORREF* colors);

struct TxS_FntClrData {
    // scale: the sizes given to SetFont are scaled by xScaleSys's factor.
    explicit TxS_FntClrData(bool scale);
    TxS_FntClrData(const TxS_FntClrData&) = delete;
    TxS_FntClrData& operator=(const TxS_FntClrData&) = delete;

    uint8_t NoScale;           // 0: sizes scaled; 0xFF: used unchanged
    bool MatchedValid = false; // Matched agrees with the fonts
    std::unique_ptr<TFont> Fonts[FntClrSlots]; // owned; null until SetFont
    uint8_t Sizes[FntClrSlots][FntClrSizes] = {};
    uint8_t Matched[FntClrSlots][FntClrSlots] = {};
    COLORREF Colors[FntClrColors] = {};

    // Default colours, the four default fonts, the matched names.
    void InitDef();
    // Sets one slot's face and its four sizes in points (h0 the smallest).
    void SetFont(const AnsiString& face, eFontNum slot, uint8_t h0, uint8_t h1, uint8_t h2, uint8_t h3);
    // Matched[i][j]: slots i and j have fonts of the same face (exactly).
    void FillMatchedNames();

    // The font a decor selects from its slot, at the given point size, in
    // the decor's style (underline and strike-out only with `lines`).
    TFont FontOf(TxDecor decor, int points, bool lines) const;
    int SizeOf(TxDecor decor) const { return Sizes[xdFontNum.Of(decor)][xdRelSize.Of(decor)]; }
    COLORREF ColorOf(TxDecor decor) const { return Colors[xdColor.Of(decor)]; }
};

// The program's table; made before the program's entry, deleted at its end.
extern TxS_FntClrData* p_x_FntDta;

// What a layout starts with: the alignment of every new line, the block's
// vertical alignment (0 bottom, 1 centre, 2 top), the attributes at the
// start (and of the mark-up's default commands), the line offset that the
// command O restores with its argument D.
struct TxDefEnv {
    uint8_t HAlign = eha_Left;
    uint8_t VAlign = 0;
    TxDecor Decor = 0;
    int16_t XOffset = 0;
};
static_assert(sizeof(TxDefEnv) == 6);
