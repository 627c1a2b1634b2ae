// x_Scale on real windows: a form with a label, a label with a font of its
// own, an edit, a check box and a bottom panel with a button, scaled as the
// library's forms scale themselves when they are made. What a person sees
// is read back from the windows (their places and the fonts Windows holds);
// screenshots are kept beside the test.
#include "GdiCount.h"
#include "Scopes.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "messages/Utscale.h"
#include "ui/BevelPanel.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Edit.h"
#include "ui/Frame.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// A window's place in its parent: left, top, width, height.
struct Box {
    int left, top, width, height;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << "(" << b.left << "," << b.top << " " << b.width << "x" << b.height << ")";
}

struct Placed {
    TControl* control;
    Box design;
};

struct ScaledForm {
    TComponent owner;
    TForm& form = TestForm(owner, "Масштаб", 0, 230, 140);
    TLabel& line = TComponent::Make<TLabel>(
        form, {.Control = {.Parent = &form, .Left = 8, .Top = 8, .Width = 150, .Height = 16,
                           .Caption = "Рядок тексту"}});
    TLabel& title = TComponent::Make<TLabel>(
        form, {.Control = {.Parent = &form, .Left = 8, .Top = 28, .Width = 150, .Height = 20,
                           .Caption = "Заголовок"}});
    TEdit& edit = TComponent::Make<TEdit>(
        form, {.Control = {.Parent = &form, .Left = 8, .Top = 52, .Width = 120, .Height = 21,
                           .Caption = "123,45"}});
    TCheckBox& check = TComponent::Make<TCheckBox>(
        form, {.Control = {.Parent = &form, .Left = 8, .Top = 78, .Width = 150, .Height = 17,
                           .Caption = "Позначка"}});
    TBevelPanel& panel = TComponent::Make<TBevelPanel>(form, {.Parent = &form, .Height = 36, .Align = alBottom});
    TButton& ok = TComponent::Make<TButton>(
        form, {.Control = {.Parent = &panel, .Left = 8, .Top = 4, .Width = 75, .Height = 24,
                           .Caption = "Гаразд"}});

    std::vector<Placed> placed{{&line, {8, 8, 150, 16}},
                               {&title, {8, 28, 150, 20}},
                               {&edit, {8, 52, 120, 21}},
                               {&check, {8, 78, 150, 17}},
                               {&ok, {8, 4, 75, 24}}};

    ScaledForm()
    {
        title.SetFont(TFont{.Name = "Tahoma", .Height = -13, .Style = fsBold});
        form.OnCreate = [](TControl& f) { xScaleSys::x_Scale(static_cast<TForm*>(&f)); };
    }
    void Show()
    {
        form.FinishCreate();
        form.Show();
        PumpFor(150);
    }
};

// Where the window stands in its parent's client area.
Box InParent(const TControl& c)
{
    RECT r;
    GetWindowRect(c.Handle(), &r);
    MapWindowPoints(nullptr, GetParent(c.Handle()), reinterpret_cast<POINT*>(&r), 2);
    return {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
}

Box Scaled(Box b, int m, int d)
{
    return {MulDiv(b.left, m, d), MulDiv(b.top, m, d), MulDiv(b.width, m, d), MulDiv(b.height, m, d)};
}

// The font Windows draws the control's text with.
LOGFONTW WindowFont(const TControl& c)
{
    LOGFONTW lf{};
    HFONT font = HFONT(SendMessageW(c.Handle(), WM_GETFONT, 0, 0));
    EXPECT_TRUE(font);
    GetObjectW(font, sizeof lf, &lf);
    return lf;
}

void ExpectRebuilt(const LOGFONTW& lf, int height)
{
    EXPECT_STREQ(lf.lfFaceName, L"Arial");
    EXPECT_EQ(lf.lfHeight, height);
    EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_EQ(lf.lfCharSet, RUSSIAN_CHARSET);
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_PRECIS);
}

} // namespace

TEST(ScaleWindow, WithoutAScaleNothingMovesAndEveryFontBecomesArial)
{
    ScaleScope scale(96, 96);
    ScaledForm w;
    w.Show();
    EXPECT_EQ(w.form.ClientWidth(), 230);
    EXPECT_EQ(w.form.ClientHeight(), 140);
    for (const Placed& p : w.placed)
        EXPECT_EQ(InParent(*p.control), p.design) << p.control->Caption();
    for (TControl* c : {static_cast<TControl*>(&w.line), static_cast<TControl*>(&w.edit),
                        static_cast<TControl*>(&w.check), static_cast<TControl*>(&w.ok)}) {
        SCOPED_TRACE(c->Caption());
        ExpectRebuilt(WindowFont(*c), -11);
    }
    // The own font keeps its height and weight, in the new face.
    const LOGFONTW title = WindowFont(w.title);
    ExpectRebuilt(title, -13);
    EXPECT_EQ(title.lfWeight, FW_BOLD);
    ASSERT_TRUE(xScaleSys::ScaleFontList.has_value());
    EXPECT_TRUE(xScaleSys::ScaleFontList->empty());
    SaveScreenshot(CaptureWindow(w.form.Handle()), "x_scale_96");
}

TEST(ScaleWindow, AtHalfAsMuchAgainEveryPlaceSizeAndFontGrows)
{
    ScaleScope scale(144, 96);
    ScaledForm w;
    w.Show();
    EXPECT_EQ(w.form.ClientWidth(), 345);
    EXPECT_EQ(w.form.ClientHeight(), 210);
    for (const Placed& p : w.placed)
        EXPECT_EQ(InParent(*p.control), Scaled(p.design, 144, 96)) << p.control->Caption();
    // The bottom panel keeps to the bottom at its scaled height.
    EXPECT_EQ(InParent(w.panel), (Box{0, 210 - 54, 345, 54}));
    // Fonts of the parent (the form's -11) and the own font (-13) alike.
    for (TControl* c : {static_cast<TControl*>(&w.line), static_cast<TControl*>(&w.edit),
                        static_cast<TControl*>(&w.check), static_cast<TControl*>(&w.ok)}) {
        SCOPED_TRACE(c->Caption());
        ExpectRebuilt(WindowFont(*c), -17);
        EXPECT_TRUE(c->ParentFont());
    }
    ExpectRebuilt(WindowFont(w.title), -20);
    EXPECT_EQ(w.form.Font().Height, -17);
    EXPECT_EQ(w.form.Font().Name, "Arial");
    SaveScreenshot(CaptureWindow(w.form.Handle()), "x_scale_144");
}

TEST(ScaleWindow, AFrameScalesItselfAndWhatItOwnsOnly)
{
    ScaleScope scale(144, 96);
    TComponent owner;
    TForm& form = TestForm(owner, "Рамка", 0, 340, 200);
    TFrame& frame =
        TComponent::Make<TFrame>(form, {.Parent = &form, .Left = 10, .Top = 12, .Width = 200, .Height = 100});
    TLabel& label = TComponent::Make<TLabel>(
        frame, {.Control = {.Parent = &frame, .Left = 5, .Top = 5, .Width = 100, .Height = 16,
                            .Caption = "У рамці"}});
    TButton& button = TComponent::Make<TButton>(
        frame, {.Control = {.Parent = &frame, .Left = 5, .Top = 40, .Width = 75, .Height = 24,
                            .Caption = "Кнопка"}});
    TButton& outside = TComponent::Make<TButton>(
        form, {.Control = {.Parent = &form, .Left = 10, .Top = 168, .Width = 75, .Height = 24,
                           .Caption = "Поза"}});
    form.FinishCreate();
    xScaleSys::x_Scale(&frame);
    form.Show();
    PumpFor(150);

    EXPECT_EQ(InParent(frame), (Box{10, 12, 300, 150})); // its place stays
    EXPECT_EQ(InParent(label), (Box{8, 8, 150, 24}));
    EXPECT_EQ(InParent(button), (Box{8, 60, 113, 36}));
    ExpectRebuilt(WindowFont(label), -17);
    ExpectRebuilt(WindowFont(button), -17);
    EXPECT_EQ(InParent(outside), (Box{10, 168, 75, 24}));
    EXPECT_EQ(WindowFont(outside).lfHeight, -11);
    EXPECT_EQ(form.ClientWidth(), 340);
    SaveScreenshot(CaptureWindow(form.Handle()), "x_scale_frame");
}

TEST(ScaleWindow, ScaledFormsMadeOneAfterAnotherLeaveNoFontBehind)
{
    ScaleScope scale(144, 96);
    auto makeOne = [] {
        ScaledForm w;
        w.form.FinishCreate();
    };
    makeOne(); // the fonts of the scale, made once and kept by the cache
    const int before = GdiObjectCount();
    for (int i = 0; i < 20; ++i)
        makeOne();
    EXPECT_LE(GdiObjectCount() - before, 2);
}
