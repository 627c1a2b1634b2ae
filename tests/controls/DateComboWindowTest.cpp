// The date combo box as a real window on a fixed day, used as a person
// would: typing into the field, ticking its check box, opening the
// calendar with the button, with Enter and with a double click, and
// choosing in the calendar (a modal form: the answers act from inside its
// loop). What the field then shows and what it reports are read back.
// Pictures of the field with its open calendar in both languages are kept.
#include "ProcessDriver.h"
#include "Scopes.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "controls/UXDateCombo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const TDateTime kNow = EncodeDateTime(2025, 3, 7, 10, 30);
const COLORREF kRed = RGB(255, 0, 0);

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The field's text for a date, with the user's date separator.
AnsiString Field(const char* dmy)
{
    AnsiString text = dmy;
    const AnsiString sep = DateSeparator();
    for (char& c : text)
        if (c == '.' && !sep.empty())
            c = sep[0];
    return text;
}

struct ComboWindow {
    ClockScope clock{kNow};
    IFaceScope lang;
    TComponent owner;
    TForm& form;
    TXDateCombo& combo;
    TXDateCombo& boxed; // the one with a check box
    int changes = 0;

    explicit ComboWindow(ELang language = elg_Ukr)
        : lang(language), form(TestForm(owner, "Date combo", 0, 150, 66)),
          combo(TComponent::Make<TXDateCombo>(form, {.Control = {.Parent = &form, .Left = 8, .Top = 8}})),
          boxed(TComponent::Make<TXDateCombo>(form, {.Control = {.Parent = &form, .Left = 8, .Top = 38}}))
    {
        combo.OnChange = [this](TControl&) { ++changes; };
        form.FinishCreate();
        form.Show();
        PumpFor(100);
    }
    static AnsiString Text(const TXDateCombo& c) { return WindowTextOf(c.Edit().Handle()); }
    void Type(const TXDateCombo& c, const char* keys)
    {
        for (const char* k = keys; *k; ++k) {
            PostMessageW(c.Edit().Handle(), WM_KEYDOWN, WORD(*k), 1);
            PostMessageW(c.Edit().Handle(), WM_KEYUP, WORD(*k), 0xC0000001);
        }
        PumpFor(100);
    }
    void Caret(const TXDateCombo& c, int start, int length = 0)
    {
        SendMessageW(c.Edit().Handle(), EM_SETSEL, start, start + length);
    }
    // The field's area in a picture of the form.
    RECT FieldInPicture(const TXDateCombo& c) const
    {
        RECT r, f;
        GetWindowRect(c.Handle(), &r);
        GetWindowRect(form.Handle(), &f);
        OffsetRect(&r, -f.left, -f.top);
        return r;
    }
    int RedInField(const TXDateCombo& c) { return CaptureWindow(form.Handle()).Count(kRed, FieldInPicture(c)); }
    // Posts a click at a day of the open calendar.
    void ClickDay(int day, bool twice = false)
    {
        TXMonthPage& page = *combo.Page();
        const POINT at = Centre(page.Idx2Rect(day));
        const LPARAM xy = MAKELPARAM(at.x, at.y);
        PostMessageW(page.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, xy);
        PostMessageW(page.Handle(), WM_LBUTTONUP, 0, xy);
        if (twice) {
            PostMessageW(page.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, xy);
            PostMessageW(page.Handle(), WM_LBUTTONUP, 0, xy);
        }
    }
    bool DropDownClosed() { return combo.Page() && !IsWindowVisible(combo.Host().Handle()); }
};

} // namespace

TEST(DateComboWindow, TypedTextIsCheckedAtEveryKeystrokeAndAnImpossibleDateShowsRed)
{
    ComboWindow w;
    EXPECT_EQ(ComboWindow::Text(w.combo), Field("07.03.2025"));
    EXPECT_EQ(w.RedInField(w.combo), 0);
    // Tab reaches the field's edit.
    EXPECT_EQ(GetNextDlgTabItem(w.form.Handle(), nullptr, FALSE), w.combo.Edit().Handle());
    w.combo.SetFocus();
    w.Caret(w.combo, 0);
    w.changes = 0;
    w.Type(w.combo, "29022023");
    EXPECT_EQ(ComboWindow::Text(w.combo), Field("29.02.2023"));
    EXPECT_EQ(w.changes, 8); // one check for each keystroke
    EXPECT_GT(w.RedInField(w.combo), 5);
    // The last valid text on the way: 29.03.2025, after the day's digits.
    EXPECT_EQ(DmyText(w.combo.SelDate()), "29.03.2025");
    EXPECT_EQ(w.combo.RsSelDate(), "");
    EXPECT_FALSE(w.combo.RCorrect());

    // Mended to a date that exists: black again, and the date follows.
    w.Caret(w.combo, 1);
    w.Type(w.combo, "8");
    EXPECT_EQ(ComboWindow::Text(w.combo), Field("28.02.2023"));
    EXPECT_EQ(w.RedInField(w.combo), 0);
    EXPECT_EQ(DmyText(w.combo.SelDate()), "28.02.2023");
    EXPECT_TRUE(w.combo.RChanged());

    // Letters are refused; a cleared field is no date; half typed neither.
    const int before = w.changes;
    w.Type(w.combo, "AB");
    EXPECT_EQ(w.changes, before);
    w.Caret(w.combo, 0, 10);
    w.Type(w.combo, "\x2E"); // Delete
    EXPECT_EQ(ComboWindow::Text(w.combo), Field("  .  .    "));
    w.Caret(w.combo, 0);
    w.Type(w.combo, "15");
    EXPECT_EQ(ComboWindow::Text(w.combo), Field("15.  .    "));
    EXPECT_FALSE(w.combo.RCorrect());
    EXPECT_EQ(DmyText(w.combo.SelDate()), "28.02.2023");

    // The word 0 goes back to the date last set by program.
    w.combo.WWDate(0);
    EXPECT_EQ(ComboWindow::Text(w.combo), Field("07.03.2025"));
    EXPECT_FALSE(w.combo.RChanged());
}

TEST(DateComboWindow, TheCheckBoxSaysWhetherTheFieldHoldsADate)
{
    ComboWindow w;
    int clicks = 0;
    w.boxed.OnChkBxClick = [&](TControl&) { ++clicks; };
    w.boxed.WSelDate(EncodeDate(2024, 6, 1));
    w.boxed.WChecked(true); // makes the box and ticks it
    ASSERT_NE(w.boxed.CheckBox(), nullptr);
    EXPECT_TRUE(w.boxed.RChecked());
    EXPECT_TRUE(w.boxed.UseCheckBox());
    EXPECT_EQ(ComboWindow::Text(w.boxed), Field("07.03.2025")); // a tick asks for today
    EXPECT_TRUE(IsWindowEnabled(w.boxed.Edit().Handle()));

    const HWND box = w.boxed.CheckBox()->Handle();
    PostMessageW(box, BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !w.boxed.RChecked(); }, 3000));
    EXPECT_EQ(ComboWindow::Text(w.boxed), "");
    EXPECT_FALSE(IsWindowEnabled(w.boxed.Edit().Handle()));
    EXPECT_FALSE(IsWindowEnabled(w.boxed.Button().Handle()));
    EXPECT_EQ(w.boxed.RsSelDate(), "");
    EXPECT_TRUE(w.boxed.RCorrect()); // no date is asked for

    // Set while off: kept, not shown; a tick shows today instead.
    w.boxed.WSelDate(EncodeDate(2024, 5, 1));
    EXPECT_EQ(DmyText(w.boxed.SelDate()), "01.05.2024");
    EXPECT_EQ(ComboWindow::Text(w.boxed), "");
    PostMessageW(box, BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return w.boxed.RChecked(); }, 3000));
    EXPECT_EQ(ComboWindow::Text(w.boxed), Field("07.03.2025"));
    EXPECT_EQ(w.boxed.RsSelDate(), "07.03.2025");
    EXPECT_GE(clicks, 3);

    // The box lies over the field's left margin, the button over its right.
    const LRESULT margins = SendMessageW(w.boxed.Edit().Handle(), EM_GETMARGINS, 0, 0);
    EXPECT_EQ(LOWORD(margins), w.boxed.CheckBox()->Width() + 2);
    EXPECT_EQ(HIWORD(margins), w.boxed.Button().Width() + 2);
    SaveScreenshot(CaptureWindow(w.form.Handle()), "date_combo_fields");

    w.boxed.WUseChkBx(false);
    EXPECT_EQ(w.boxed.CheckBox(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(w.boxed.Edit().Handle()));
    EXPECT_EQ(LOWORD(SendMessageW(w.boxed.Edit().Handle(), EM_GETMARGINS, 0, 0)), 0);
}

TEST(DateComboWindow, LowFieldsStillGetACheckBoxAndButtonOfSomeSize)
{
    ClockScope clock(kNow);
    TComponent owner;
    TForm& form = TestForm(owner, "Low fields", 0, 200, 40);
    std::vector<TXDateCombo*> fields;
    for (int height : {3, 6, 10, 21})
        fields.push_back(&TComponent::Make<TXDateCombo>(
            form, {.Control = {.Parent = &form, .Left = 8 + 46 * int(fields.size()), .Top = 8, .Width = 40,
                               .Height = height}}));
    form.FinishCreate();
    form.Show();
    for (TXDateCombo* f : fields) {
        f->WChecked(true);
        ASSERT_NE(f->CheckBox(), nullptr);
        EXPECT_GE(f->CheckBox()->Width(), 1) << f->Height();
        EXPECT_GE(f->CheckBox()->Height(), 1) << f->Height();
        EXPECT_GE(f->Button().Width(), 1) << f->Height();
        const LRESULT margins = SendMessageW(f->Edit().Handle(), EM_GETMARGINS, 0, 0);
        EXPECT_GE(LOWORD(margins), 3) << f->Height();
        EXPECT_GE(HIWORD(margins), 3) << f->Height();
    }
}

TEST(DateComboWindow, TheButtonOpensTheCalendarBesideTheFieldAndAChosenDayFillsIt)
{
    for (ELang lang : {elg_Ukr, elg_Rus}) {
        ComboWindow w(lang);
        w.combo.WSelDate(EncodeDate(2025, 3, 15));
        DialogAnswerer answers;
        answers.Then([&](TForm& host, const SeenDialog&) {
            EXPECT_EQ(&host, &w.combo.Host());
            EXPECT_FALSE(GetWindowLongW(host.Handle(), GWL_STYLE) & WS_CAPTION);
            TXMonthPage& page = *w.combo.Page();
            EXPECT_EQ(page.SelDay(), 15);
            EXPECT_EQ(GetFocus(), page.Handle());
            // Below the field in the upper half of the screen, above it in
            // the lower half, the left edges aligned (left half).
            RECT field, drop;
            GetWindowRect(w.combo.Handle(), &field);
            GetWindowRect(host.Handle(), &drop);
            EXPECT_EQ(drop.left, field.left);
            if (field.top < GetSystemMetrics(SM_CYSCREEN) / 2)
                EXPECT_EQ(drop.top, field.bottom);
            else
                EXPECT_EQ(drop.bottom, field.top);
            EXPECT_EQ(drop.right - drop.left, page.Width());
            RECT both;
            GetWindowRect(w.form.Handle(), &both);
            UnionRect(&both, &both, &drop);
            RedrawWindow(host.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            PumpFor(60);
            SaveScreenshot(CaptureScreenArea(both), lang == elg_Ukr ? "date_combo_dropdown_ukr" : "date_combo_dropdown_rus");

            // One click writes the day and leaves the calendar open.
            w.ClickDay(20);
            EXPECT_TRUE(PumpUntil([&] { return ComboWindow::Text(w.combo) == Field("20.03.2025"); }, 3000));
            EXPECT_TRUE(IsWindowVisible(host.Handle()));
            EXPECT_EQ(GetFocus(), page.Handle());
            // A double click writes it and closes.
            w.ClickDay(21, true);
        });
        PostMessageW(w.combo.Button().Handle(), BM_CLICK, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return answers.Seen.size() == 1 && w.DropDownClosed(); }, 5000));
        EXPECT_EQ(answers.Unexpected, 0);
        EXPECT_EQ(ComboWindow::Text(w.combo), Field("21.03.2025"));
        EXPECT_EQ(DmyText(w.combo.SelDate()), "21.03.2025");
        EXPECT_EQ(GetFocus(), w.combo.Edit().Handle());
        EXPECT_TRUE(IsWindowEnabled(w.form.Handle()));
    }
}

TEST(DateComboWindow, KeysChooseInTheCalendarAndEscGivesBackTheDateItOpenedWith)
{
    ComboWindow w;
    w.combo.WSelDate(EncodeDate(2025, 3, 7));
    w.combo.SetFocus();
    DialogAnswerer answers;
    answers.Then([&](TForm& host, const SeenDialog&) {
        for (WORD vk : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN})
            PressKey(host.Handle(), vk);
    });
    answers.Then([&](TForm& host, const SeenDialog&) {
        EXPECT_EQ(w.combo.Page()->SelDay(), 10);
        w.ClickDay(25);
        EXPECT_TRUE(PumpUntil([&] { return ComboWindow::Text(w.combo) == Field("25.03.2025"); }, 3000));
        PressKey(host.Handle(), VK_ESCAPE);
    });
    // Enter in the field opens the calendar, through the dialog keys of
    // the program's message loop.
    MSG enter{w.combo.Edit().Handle(), WM_KEYDOWN, VK_RETURN, 1};
    IsDialogMessageW(w.form.Handle(), &enter);
    ASSERT_TRUE(PumpUntil([&] { return answers.Seen.size() == 1 && w.DropDownClosed(); }, 5000));
    EXPECT_EQ(ComboWindow::Text(w.combo), Field("10.03.2025"));
    EXPECT_EQ(DmyText(w.combo.SelDate()), "10.03.2025");

    PostMessageW(w.combo.Button().Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return answers.Seen.size() == 2 && w.DropDownClosed(); }, 5000));
    EXPECT_EQ(answers.Unexpected, 0);
    EXPECT_EQ(ComboWindow::Text(w.combo), Field("10.03.2025"));
    EXPECT_EQ(DmyText(w.combo.SelDate()), "10.03.2025");
}

TEST(DateComboWindow, EnterAndDoubleClickOpenTheCalendarOnlyAsTheHandlersAllow)
{
    ComboWindow w;
    int keys = 0;
    w.combo.OnKeyDown = [&](TControl& sender, WORD& key, TShiftState) {
        EXPECT_EQ(&sender, &w.combo);
        ++keys;
        if (key == VK_RETURN)
            key = 0;
    };
    DialogAnswerer answers;
    answers.ThenKey(VK_ESCAPE);
    const HWND edit = w.combo.Edit().Handle();
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    PumpFor(300);
    EXPECT_EQ(keys, 1);
    EXPECT_TRUE(answers.Seen.empty()); // the handler took the key

    // A double click opens it only when the handler answers yes.
    const LPARAM at = MAKELPARAM(20, 8);
    PostMessageW(edit, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PumpFor(300);
    EXPECT_TRUE(answers.Seen.empty());
    bool asked = false;
    w.combo.OnDblClick = [&](TComponent* sender, bool& open) {
        EXPECT_EQ(sender, &w.combo);
        EXPECT_FALSE(open);
        asked = true;
        open = true;
    };
    PostMessageW(edit, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ASSERT_TRUE(PumpUntil([&] { return answers.Seen.size() == 1 && w.DropDownClosed(); }, 5000));
    EXPECT_TRUE(asked);
    EXPECT_EQ(ComboWindow::Text(w.combo), Field("07.03.2025"));
}

TEST(DateComboWindow, AChangeHandlerMayAskWhetherTheTextIsCorrect)
{
    ComboWindow w; // on 07.03.2025
    std::vector<bool> answers;
    int depth = 0, deepest = 0;
    w.combo.OnChange = [&](TControl&) {
        deepest = std::max(deepest, ++depth);
        // A notice raised again from inside the answer would go on until
        // the stack ends: stop at the second to tell it.
        if (depth < 3)
            answers.push_back(w.combo.RCorrect());
        --depth;
    };
    w.combo.SetFocus();
    w.Caret(w.combo, 0);
    w.Type(w.combo, "3"); // 37.03.2025: no such day
    EXPECT_EQ(ComboWindow::Text(w.combo), Field("37.03.2025"));
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(deepest, 1);

    // A day clicked in the calendar: each change heard once, each time correct.
    answers.clear();
    DialogAnswerer calendar;
    calendar.Then([&](TForm&, const SeenDialog&) { w.ClickDay(20, true); });
    PostMessageW(w.combo.Button().Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return calendar.Seen.size() == 1 && w.DropDownClosed(); }, 5000));
    EXPECT_EQ(ComboWindow::Text(w.combo), Field("20.03.2025"));
    EXPECT_FALSE(answers.empty());
    EXPECT_EQ(std::count(answers.begin(), answers.end(), false), 0);
    EXPECT_EQ(deepest, 1);

    // Asked from outside a handler, the check still tells the handler once.
    answers.clear();
    EXPECT_TRUE(w.combo.RCorrect());
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(deepest, 1);
}
