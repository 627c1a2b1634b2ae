// The bilingual label, check box and image buttons in a real window: one row
// made under a Russian interface and one under a Ukrainian one, as a person
// sees them; the buttons' pictures, their disabled look, a double click and
// the focus leaving a disabled button. A screenshot is kept beside the test.
#include "ProcessDriver.h"
#include "Scopes.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "controls/UZButton.h"
#include "controls/UZLabel.h"
#include "controls/uzCheckBox.h"

#include <gtest/gtest.h>

namespace {

AnsiString TextOf(const TControl& c) { return WindowTextOf(c.Handle()); }

struct Row {
    TZLabel* label;
    TZCheckBox* check;
    TZButton* next;
    TZButton* cancel;
    TZButton* disabled;
};

Row MakeRow(TForm& form, ELang lang, int y)
{
    IFaceScope scope(lang);
    Row r;
    r.label = &TComponent::Make<TZLabel>(form);
    r.label->SetBounds(8, y + 4, 110, 16);
    r.label->CaptionL().SetLRus("Новая папка:");
    r.label->CaptionL().SetLUkr("Нова тека:");
    r.check = &TComponent::Make<TZCheckBox>(form);
    r.check->SetBounds(124, y, 200, 22);
    r.check->SetCaption("Створити ярлик");
    r.check->CaptionL().SetLRus("Создать ярлык");
    r.check->CaptionL().SetLUkr("Створити ярлик");
    r.next = &TComponent::Make<TZButton>(form);
    r.next->SetBounds(8, y + 28, 98, 25);
    r.next->WImageNo(eil16x16_Next);
    r.next->CaptionL().SetLRus("Дальше");
    r.next->CaptionL().SetLUkr("Далi");
    r.cancel = &TComponent::Make<TZButton>(form);
    r.cancel->SetBounds(112, y + 28, 98, 25);
    r.cancel->WPredefText(EZBtnPDT_Cancel);
    r.disabled = &TComponent::Make<TZButton>(form);
    r.disabled->SetBounds(216, y + 28, 98, 25);
    r.disabled->WPredefText(EZBtnPDT_OK);
    r.disabled->SetEnabled(false);
    for (TControl* c : std::initializer_list<TControl*>{r.label, r.check, r.next, r.cancel, r.disabled})
        c->SetParent(&form);
    return r;
}

RECT InWindow(const TControl& child, const TForm& form)
{
    RECT c, f;
    GetWindowRect(child.Handle(), &c);
    GetWindowRect(form.Handle(), &f);
    return {c.left - f.left, c.top - f.top, c.right - f.left, c.bottom - f.top};
}

LPARAM Middle(const TControl& c) { return MAKELPARAM(c.Width() / 2, c.Height() / 2); }

} // namespace

TEST(BilingualWindow, EachRowShowsTheLanguageOfItsCreationWithPictures)
{
    TComponent owner;
    TForm& form = TestForm(owner, "Bilingual controls", 0, 330, 130);
    Row rus = MakeRow(form, elg_Rus, 8);
    Row ukr = MakeRow(form, elg_Ukr, 70);
    int clicks = 0;
    rus.next->OnClick = [&](TControl&) { ++clicks; };
    form.FinishCreate();
    form.Show();
    PumpFor(300);

    EXPECT_EQ(TextOf(*rus.label), "Новая папка:");
    EXPECT_EQ(TextOf(*rus.check), "Создать ярлык");
    EXPECT_EQ(TextOf(*rus.next), "Дальше");
    EXPECT_EQ(TextOf(*rus.cancel), "Отмена");
    EXPECT_EQ(TextOf(*ukr.label), "Нова тека:");
    EXPECT_EQ(TextOf(*ukr.check), "Створити ярлик");
    EXPECT_EQ(TextOf(*ukr.next), "Далi");
    EXPECT_EQ(TextOf(*ukr.cancel), "Вiдмiна");
    EXPECT_EQ(TextOf(*ukr.disabled), "ОК");

    WindowPixels shot = CaptureWindow(form.Handle());
    SaveScreenshot(shot, "bilingual_controls");
    const COLORREF green = RGB(0x20, 0xA0, 0x20), red = RGB(0xE0, 0x20, 0x20);
    EXPECT_GT(shot.Count(green, InWindow(*rus.next, form)), 10);  // the next arrow
    EXPECT_GT(shot.Count(red, InWindow(*ukr.cancel, form)), 10);  // the cancel cross
    // Disabled: no colour of the tick, only its shape in the shadow colour, and grey text.
    const RECT off = InWindow(*rus.disabled, form);
    EXPECT_EQ(shot.Count(green, off), 0);
    EXPECT_GT(shot.Count(GetSysColor(COLOR_BTNSHADOW), off), 10);
    EXPECT_GT(shot.Count(GetSysColor(COLOR_GRAYTEXT), off), 3);
    // Picture left of the caption: the layout of the default button.
    EXPECT_EQ(rus.next->LastLayout().Glyph.x + 16 + 4, rus.next->LastLayout().Text.left);

    // A double click is a second press.
    HWND next = rus.next->Handle();
    for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        PostMessageW(next, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, Middle(*rus.next));
    EXPECT_TRUE(PumpUntil([&] { return clicks == 2; }, 3000)) << clicks;

    // A button that is disabled while it has the focus gives the focus away.
    rus.cancel->SetFocus();
    PumpFor(50);
    ASSERT_EQ(GetFocus(), rus.cancel->Handle());
    rus.cancel->SetEnabled(false);
    EXPECT_NE(GetFocus(), rus.cancel->Handle());
}
