// The scale factor as a function of the monitor's size and pixels per inch,
// the font sizes it gives, and what ApplyScale sets from the measured screen.
#include "Scopes.h"
#include "messages/Utscale.h"
#include "ui/Font.h"

#include <gtest/gtest.h>

using namespace xScaleSys;

TEST(ScaleArithmetic, TheSideThatFillsFirstGivesTheFit)
{
    struct Case {
        int width, height, ppi;
        SScaleFit fit;
    } cases[] = {
        {1920, 1080, 96, {true, 172}},  // 2.4 > 1.8: the height limits
        {1280, 1024, 96, {true, 153}},  // the width limits
        {1366, 768, 96, {true, 122}},
        {1080, 1920, 96, {true, 129}},  // upright
        {800, 600, 96, {false, 96}},    // the design base itself, or no monitor
        {1920, 1080, 120, {true, 172}}, // the physical size sets the fit
        {1024, 768, 144, {false, 122}}, // too small for its pixels per inch
        {1600, 1200, 192, {true, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.ppi);
        EXPECT_EQ(FitToMonitor(c.width, c.height, c.ppi, 96), c.fit);
    }
}

TEST(ScaleArithmetic, FontSizesFollowTheFactorAndTheScreen)
{
    struct Case {
        int points, m, d, ppi;
        int size, pixelHeight;
    } cases[] = {
        {8, 96, 96, 96, 8, -11},
        {10, 96, 96, 96, 10, -13},
        {11, 96, 96, 96, 11, -15},
        {8, 172, 96, 96, 14, -20},
        {9, 144, 96, 96, 14, -18},
        {10, 120, 96, 120, 10, -16}, // the screen's own 120: the points stay
        {12, 96, 96, 120, 10, -16},  // a 96-pixel height read at 120
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " pt at " << c.m << "/" << c.d << ", " << c.ppi);
        int pixelHeight = 0;
        EXPECT_EQ(ScaleFontSize(c.points, c.m, c.d, c.ppi, &pixelHeight), c.size);
        EXPECT_EQ(pixelHeight, c.pixelHeight);
        EXPECT_EQ(ScaleFontSize(c.points, c.m, c.d, c.ppi, nullptr), c.size);
    }
    ScaleScope scale(96, 96);
    CurPPI = 96;
    EXPECT_EQ(x_ScaleFontSize(10, nullptr), 10);
}

TEST(ScaleArithmetic, ApplyScaleTakesTheFitOrTheScreensPixelsPerInch)
{
    struct Case {
        const char* what;
        bool canScale;
        int cur, fit;
        bool on;
        int scaleM;
        bool scaleOn;
        int px1, px2, fsb;
    } cases[] = {
        {"on: the fit", true, 96, 172, true, 172, true, 2, 4, 14},
        {"off: the screen's pixels per inch", true, 120, 172, false, 120, false, 1, 2, 18},
        {"off on a small monitor: still the fit, not on", false, 96, 122, false, 122, false, 1, 2, 14},
        {"on at the design size: nothing to scale", true, 96, 96, true, 96, false, 1, 2, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScaleScope saved;
        bUserCanScale = c.canScale;
        CurPPI = c.cur;
        FitPPI = c.fit;
        BC_px1 = 1;
        BC_px2 = 2;
        ApplyScale(c.on);
        EXPECT_EQ(Scale_M, c.scaleM);
        EXPECT_EQ(Scale_D, 96);
        EXPECT_EQ(bScaleSystemOn, c.scaleOn);
        EXPECT_EQ(BC_px1, c.px1);
        EXPECT_EQ(BC_px2, c.px2);
        EXPECT_EQ(ZtbFSBWidth, c.fsb);
        EXPECT_EQ(ScaleValue(100), MulDiv(100, c.scaleM, 96));
        ASSERT_TRUE(ScaleFontList.has_value());
        EXPECT_TRUE(ScaleFontList->empty());
    }
}

TEST(ScaleArithmetic, InitScaleSystemMeasuresTheScreensMonitor)
{
    ScaleScope saved;
    InitScaleSystem(nullptr);
    EXPECT_EQ(ActiveMonW, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(ActiveMonH, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(CurPPI, ScreenPixelsPerInch());
    const SScaleFit fit = FitToMonitor(ActiveMonW, ActiveMonH, CurPPI, BasePPI);
    EXPECT_EQ(FitPPI, fit.FitPPI);
    EXPECT_EQ(bUserCanScale, fit.UserCanScale);
    // The check-box glyph: one of the system bitmap's 4 x 3.
    EXPECT_GT(ChkBxSz.Width, 8);
    EXPECT_EQ(GetSizeCheckBox(), ChkBxSz);
}
