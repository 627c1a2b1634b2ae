#pragma once
// Scaling of the library's forms, frames and fonts from their design size
// (a screen of 800 x 600 at 96 pixels per inch) to the screen. Scale_M /
// Scale_D is the one factor everything uses; a program that calls neither
// InitScaleSystem nor ApplyScale keeps 96 / 96, and x_Scale then changes no
// size but still rebuilds every font as Arial, ClearType, Cyrillic,
// TrueType.
//
// A form scales itself once, when it is made:
//     form.OnCreate = [](TControl& f) { xScaleSys::x_Scale(static_cast<TForm*>(&f)); };
// A font size in points for a scaled text: xScaleSys::x_ScaleFontSize(8, nullptr).
#include <optional>
#include <vector>
#include <windows.h>

class TComponent;
class TControl;
class TForm;
class TFrame;

namespace xScaleSys {

inline constexpr int DesignWidth = 800;
inline constexpr int DesignHeight = 600;

extern int Scale_M;        // scale numerator (96)
extern int Scale_D;        // scale denominator (96)
extern int BasePPI;        // design pixels per inch (96)
extern int CurPPI;         // the screen's pixels per inch, from InitScaleSystem (96)
extern int FitPPI;         // pixels per inch that make the design base fill the monitor (96)
extern bool bUserCanScale; // the monitor is larger than the design base (true)
extern bool bScaleSystemOn; // scaling is on (ApplyScale)
extern int ActiveMonW;     // the measured monitor (0 until InitScaleSystem)
extern int ActiveMonH;
extern int BC_px1;         // one and two design pixels, scaled (1, 2)
extern int BC_px2;
extern int ZtbFSBWidth;    // 14 design pixels at the screen's pixels per inch

struct TSizeWH {
    int Width = 0;
    int Height = 0;
    bool operator==(const TSizeWH&) const = default;
};
extern TSizeWH ChkBxSz; // the system's check-box glyph, measured at start-up

// A font height saved by one x_Scale run.
struct SScaleFont {
    TControl* Control;
    int Height;    // scaled
    int OldHeight; // before scaling
};
// Exists (possibly empty) after ClearScaleFontList(false); holds records
// only while x_Scale runs.
extern std::optional<std::vector<SScaleFont>> ScaleFontList;

// The arithmetic, without the screen: what InitScaleSystem takes from a
// monitor of this size at this many pixels per inch.
struct SScaleFit {
    bool UserCanScale;
    int FitPPI;
    bool operator==(const SScaleFit&) const = default;
};
SScaleFit FitToMonitor(int monitorWidth, int monitorHeight, int curPPI, int basePPI);
// x_ScaleFontSize with the factor and pixels per inch given.
int ScaleFontSize(int points, int scaleM, int scaleD, int curPPI, int* pixelHeight);

// The size of one glyph of the system's check-box bitmap (4 x 3 glyphs);
// 13 design pixels at the screen's pixels per inch when there is none.
TSizeWH GetSizeCheckBox();
// Measures the monitor of the window (of the main form for null; the
// first monitor when neither gives one; 800 x 600 without any) and the
// screen's pixels per inch.
void InitScaleSystem(HWND window);
// Chooses the factor: the fit to the monitor when on (or when the monitor
// is not larger than the design base), else the screen's pixels per inch.
void ApplyScale(bool on);
// MulDiv(value, Scale_M, Scale_D).
int ScaleValue(int value);
// A font size in points at the factor, not larger than the scaled
// character height read back in points at the screen's pixels per inch;
// pixelHeight (may be null) receives that height, negative as TFont::Height.
int x_ScaleFontSize(int points, int* pixelHeight);

// Scales a form (or a frame) and the controls it owns by the factor; the
// root's font becomes Arial, and every font is rebuilt with ClearType
// quality, the Cyrillic character set and TrueType output precision.
// Window thread only; not re-entrant (one ScaleFontList).
void x_Scale(TForm* form);
void x_Scale(TFrame* frame);

void ClearScaleFontList(bool release);
void SaveFontHeights(TComponent* root, TComponent* component);
void RestoreFontHeights();
void RecreateFonts(TComponent* component, bool isRoot);

} // namespace xScaleSys
