/*
 * Scales the program's forms to the screen in three steps. InitScaleSystem measures the active
 * monitor and the screen density and works out a fitting density. ApplyScale turns those into the
 * factor Scale_M/Scale_D and the pixel sizes derived from it, so it reads what InitScaleSystem
 * stored and has to come after it. x_Scale applies the factor to a form or frame: it saves the
 * font height of each control with its own font, lets ScaleBy resize everything, puts those
 * heights back, and rebuilds the fonts in Arial.
 */
#define OEMRESOURCE // OBM_CHECKBOXES
#include "messages/Utscale.h"

#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Frame.h"
#include "ui/Gdi.h"

#include <algorithm>
#include <cstdint>

namespace xScaleSys {

// Every scaled size is multiplied by Scale_M / Scale_D; 96/96 means no scaling.
int Scale_M = 96;
int Scale_D = 96;
// BasePPI is the reference density, CurPPI the screen's density, and FitPPI the density at which
// the design fills the monitor.
int BasePPI = 96;
int CurPPI = 96;
int FitPPI = 96;
bool bUserCanScale = true;
bool bScaleSystemOn = false;
int ActiveMonW = 0;
int ActiveMonH = 0;
int BC_px1 = 1;
int BC_px2 = 2;
int ZtbFSBWidth = 14;
// Measured before the program's entry, at 96 / 96 (the values above are
// constant-initialised, so they are set by then).
TSizeWH ChkBxSz = GetSizeCheckBox();
// An empty optional means there is no list at all; ClearScaleFontList chooses between an empty
// list and none.
std::optional<std::vector<SScaleFont>> ScaleFontList;

namespace {

constexpr const char* ScaledFace = "Arial";

std::optional<SIZE> MonitorSize(HMONITOR monitor)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return std::nullopt;
    return SIZE{info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top};
}

BOOL CALLBACK TakeFirstMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found)
{
    *reinterpret_cast<HMONITOR*>(found) = monitor;
    // Returning FALSE stops the enumeration after the first monitor.
    return FALSE;
}

HMONITOR ActiveMonitor(HWND window)
{
    // With no window given, the main form's window is used when it has one. When there is still no
    // window, or the window lies on no monitor, the first enumerated monitor is taken.
    if (!window && Application && Application->MainForm && Application->MainForm->HandleAllocated())
        window = Application->MainForm->Handle();
    HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTONULL) : nullptr;
    if (!monitor)
        EnumDisplayMonitors(nullptr, nullptr, TakeFirstMonitor, LPARAM(&monitor));
    return monitor;
}

TFont Arial(TFont font)
{
    font.Name = ScaledFace;
    return font;
}

} // namespace

SScaleFit FitToMonitor(int monitorWidth, int monitorHeight, int curPPI, int basePPI)
{
    // Converts the size to 96-PPI units: 2880 pixels at 144 PPI gives 2880*72/144 = 1440, then
    // 1440*96/72 = 1920.
    const int logicalW = MulDiv(MulDiv(monitorWidth, 72, curPPI), 96, 72);
    const int logicalH = MulDiv(MulDiv(monitorHeight, 72, curPPI), 96, 72);
    const double rw = logicalW / double(DesignWidth);
    const double rh = logicalH / double(DesignHeight);
    // The side that fills first limits; its physical size is the candidate.
    const bool heightLimits = rw > rh;
    const int candidate = heightLimits ? monitorHeight : monitorWidth;
    const int base = heightLimits ? DesignHeight : DesignWidth;
    // At equal densities the monitor must be strictly larger than the design. Otherwise
    // candidate/base is compared with curPPI/basePPI by cross-multiplying in 64 bits.
    const bool canScale =
        curPPI == basePPI ? candidate > base : int64_t(candidate) * basePPI >= int64_t(base) * curPPI;
    // The fitting density is 96 scaled by candidate/base, and the integer division truncates it.
    return {canScale, candidate * 96 / base};
}

int ScaleFontSize(int points, int scaleM, int scaleD, int curPPI, int* pixelHeight)
{
    // a is the point size scaled by the factor. d takes a longer route: points to 96-PPI pixels,
    // negated as a font height, scaled, then back to points at the screen's density. For 12
    // points, factor 144/96 and 144 PPI, a is 18, h is -24 and d is 12, so 12 is returned.
    const int a = MulDiv(points, scaleM, scaleD);
    const int h = MulDiv(-MulDiv(points, 96, 72), scaleM, scaleD);
    const int d = -MulDiv(h, 72, curPPI);
    if (pixelHeight)
        *pixelHeight = h;
    return std::min(a, d);
}

TSizeWH GetSizeCheckBox()
{
    // One box is taken as a 4-by-3 cell of the system glyph bitmap. When the bitmap cannot be
    // read, 13 pixels scaled by CurPPI/BasePPI are used.
    OwnedBitmap glyphs(LoadBitmapW(nullptr, MAKEINTRESOURCEW(OBM_CHECKBOXES)));
    BITMAP info{};
    if (glyphs && GetObjectW(glyphs.Get(), sizeof info, &info))
        return {info.bmWidth / 4, info.bmHeight / 3};
    const int side = MulDiv(13, CurPPI, BasePPI);
    return {side, side};
}

void InitScaleSystem(HWND window)
{
    // A monitor whose size cannot be found is treated as exactly design-sized.
    const SIZE monitor = MonitorSize(ActiveMonitor(window)).value_or(SIZE{DesignWidth, DesignHeight});
    ActiveMonW = monitor.cx;
    ActiveMonH = monitor.cy;
    CurPPI = ScreenPixelsPerInch();
    const SScaleFit fit = FitToMonitor(ActiveMonW, ActiveMonH, CurPPI, BasePPI);
    bUserCanScale = fit.UserCanScale;
    FitPPI = fit.FitPPI;
}

void ApplyScale(bool on)
{
    // With scaling off and the user allowed to scale, the factor follows the screen density; in
    // every other case it is the fitting density.
    Scale_M = bUserCanScale && !on ? CurPPI : FitPPI;
    Scale_D = BasePPI;
    // The border widths change only when scaling is on with a factor other than one; otherwise
    // they keep their last values.
    if (on && Scale_M != Scale_D) {
        BC_px1 = MulDiv(1, Scale_M, Scale_D);
        BC_px2 = MulDiv(2, Scale_M, Scale_D);
    }
    // This width follows the screen density whatever the factor is.
    ZtbFSBWidth = MulDiv(14, CurPPI, BasePPI);
    bScaleSystemOn = on && Scale_M != Scale_D;
    ChkBxSz = GetSizeCheckBox();
    // Any saved font heights belong to the old factor and are dropped.
    ClearScaleFontList(false);
}

int ScaleValue(int value) { return MulDiv(value, Scale_M, Scale_D); }

int x_ScaleFontSize(int points, int* pixelHeight)
{
    return ScaleFontSize(points, Scale_M, Scale_D, CurPPI, pixelHeight);
}

void ClearScaleFontList(bool release)
{
    if (release)
        ScaleFontList.reset();
    else if (ScaleFontList)
        ScaleFontList->clear();
    else
        ScaleFontList.emplace();
}

void SaveFontHeights(TComponent* root, TComponent* component)
{
    if (!component)
        return;
    // The root and every control with a font of its own get an entry. Controls that take their
    // parent's font follow it and need none.
    if (auto* control = dynamic_cast<TControl*>(component); control && (component == root || !control->ParentFont())) {
        if (!ScaleFontList)
            ScaleFontList.emplace();
        const int height = control->Font().Height;
        ScaleFontList->push_back({control, ScaleValue(height), height});
    }
    // The walk goes depth first through each component's Components list.
    for (int i = 0; i < component->ComponentCount(); ++i)
        SaveFontHeights(root, component->Components(i));
}

void RestoreFontHeights()
{
    if (!ScaleFontList)
        return;
    for (const SScaleFont& saved : *ScaleFontList) {
        TFont font = saved.Control->Font();
        // Each saved control gets back its stored Height after ScaleBy has changed its font.
        font.Height = saved.Height;
        saved.Control->SetFont(font);
    }
}

void RecreateFonts(TComponent* component, bool isRoot)
{
    if (!component)
        return;
    if (auto* control = dynamic_cast<TControl*>(component)) {
        const bool own = isRoot || !control->ParentFont();
        // Only the root and controls with their own font switch to Arial; the rest keep their
        // current face.
        TFont font = own ? Arial(control->Font()) : control->Font();
        font.Quality = CLEARTYPE_QUALITY;
        font.CharSet = RUSSIAN_CHARSET;
        font.OutPrecision = OUT_TT_PRECIS;
        // A control that shows its parent's font keeps following it once
        // that font is rebuilt already.
        if (own || !(font == control->Font()))
            control->SetFont(font);
    }
    for (int i = 0; i < component->ComponentCount(); ++i)
        RecreateFonts(component->Components(i), false);
}

namespace {

// Steps shared by forms and frames: the root's face, the scaling with the
// font heights of the factor, the fonts rebuilt.
void ScaleRoot(TControl& root)
{
    root.SetFont(Arial(root.Font()));
    ClearScaleFontList(false);
    SaveFontHeights(&root, &root);
    root.ScaleBy(Scale_M * 100, Scale_D * 100);
    // Restoring after ScaleBy leaves the fonts at the saved heights rather than those ScaleBy gave
    // them. The list is cleared at once because it points at these controls.
    RestoreFontHeights();
    ClearScaleFontList(false);
    RecreateFonts(&root, true);
}

} // namespace

// Our forms have no auto-size or auto-scroll of their own: scaling a form
// is scaling it as a frame.
void x_Scale(TForm* form)
{
    if (form)
        ScaleRoot(*form);
}

void x_Scale(TFrame* frame)
{
    if (frame)
        ScaleRoot(*frame);
}

} // namespace xScaleSys
