// The month page as a real window on a fixed day, driven as a person
// would: clicks at the centres of day cells, the keyboard, the title's
// arrows, the today line, the menu of months and the list of years; what
// is reported, what is shown and where the marks are drawn. Pictures in
// both languages are kept beside the test.
#include "Scopes.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "controls/uMonPage.h"

#include <gtest/gtest.h>

namespace {

const TDateTime kNow = EncodeDateTime(2025, 3, 7, 10, 30); // a Friday

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

struct PageWindow {
    ClockScope clock{kNow};
    IFaceScope lang;
    TComponent owner;
    TXMonthPage& page = TComponent::Make<TXMonthPage>(owner);
    TForm* form = nullptr;
    std::vector<AnsiString> reports;
    bool keepOpen = true;

    explicit PageWindow(ELang language = elg_Ukr) : lang(language)
    {
        page.Init();
        form = &TestForm(owner, "Month page", 0, page.Width() + 16, page.Height() + 16);
        page.SetBounds(8, 8, page.Width(), page.Height());
        page.SetParent(form);
        page.OnSelectDate = [this](TComponent*, TDateTime date, AnsiString dmy, bool& hide) {
            EXPECT_EQ(DmyText(date), dmy);
            reports.push_back(dmy);
            if (keepOpen)
                hide = false;
        };
        form->FinishCreate();
        form->Show();
        page.SetFocus();
        PumpFor(100);
    }
    void Post(UINT msg, WPARAM wParam, POINT at) { PostMessageW(page.Handle(), msg, wParam, MAKELPARAM(at.x, at.y)); }
    void Click(POINT at, bool right = false)
    {
        Post(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
        Post(right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
    }
    void DoubleClick(POINT at)
    {
        Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Post(WM_LBUTTONUP, 0, at);
        Post(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        Post(WM_LBUTTONUP, 0, at);
    }
    POINT Day(int day) const { return Centre(page.Idx2Rect(day)); }
    // Keys go where the keyboard is, as the person types.
    void Keys(std::initializer_list<WORD> keys)
    {
        for (WORD vk : keys) {
            HWND target = GetFocus() ? GetFocus() : page.Handle();
            PostMessageW(target, WM_KEYDOWN, vk, 1);
            PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
            PumpFor(20);
        }
    }
    bool Reported(size_t n) { return PumpUntil([&] { return reports.size() >= n; }, 3000); }
    AnsiString Shown() const { return DmyText(EncodeDate(page.ShowYear(), page.ShowMonth(), page.ShowDay())); }
    // A rectangle of the page in the picture of its form.
    RECT InPicture(RECT r) const
    {
        MapWindowPoints(page.Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
        RECT f;
        GetWindowRect(form->Handle(), &f);
        OffsetRect(&r, -f.left, -f.top);
        return r;
    }
};

const COLORREF kRed = RGB(255, 0, 0);

} // namespace

TEST(MonthPageWindow, PageShowsTheMonthWithItsMarksInBothLanguages)
{
    for (ELang lang : {elg_Ukr, elg_Rus}) {
        PageWindow w(lang);
        w.page.WDate(EncodeDate(2025, 3, 15));
        WindowPixels shot = CaptureWindow(w.form->Handle());
        SaveScreenshot(shot, lang == elg_Ukr ? "month_page_ukr" : "month_page_rus");
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        const int cell = w.page.CellW() * w.page.CellH();
        // The selection's ring on the 15th, the red ring on today (the 7th)
        // and at the left of the today line, nothing on an ordinary day.
        EXPECT_GT(shot.Count(highlight, w.InPicture(w.page.Idx2Rect(15))), cell / 4);
        EXPECT_GT(shot.Count(kRed, w.InPicture(w.page.Idx2Rect(7))), 6);
        const RECT body = w.page.BodyRect();
        EXPECT_GT(shot.Count(kRed, w.InPicture({0, body.bottom - w.page.CellH(), w.page.CellW(), body.bottom})), 6);
        EXPECT_EQ(shot.Count(highlight, w.InPicture(w.page.Idx2Rect(20))), 0);
        EXPECT_EQ(shot.Count(kRed, w.InPicture(w.page.Idx2Rect(20))), 0);
        // The head is drawn in the highlight colour round its title.
        const RECT head = w.page.HeadRect();
        EXPECT_GT(shot.Count(highlight, w.InPicture({head.left + 24, 0, head.right - 24, 4})), 40);
        // The arrows show their pictures.
        EXPECT_TRUE(IsWindowVisible(w.page.BtnLeft()->Handle()));
        EXPECT_TRUE(IsWindowVisible(w.page.BtnRight()->Handle()));
    }
}

TEST(MonthPageWindow, ClicksOnDaysSelectAndReportThemAndTheMarkMoves)
{
    PageWindow w;
    w.page.WDate(EncodeDate(2025, 3, 15));
    w.Click(w.Day(20));
    ASSERT_TRUE(w.Reported(1));
    EXPECT_EQ(w.reports.back(), "20.03.2025");
    EXPECT_TRUE(IsWindowVisible(w.page.Handle())); // the handler kept it open
    WindowPixels shot = CaptureWindow(w.form->Handle());
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_GT(shot.Count(highlight, w.InPicture(w.page.Idx2Rect(20))), 20);
    EXPECT_EQ(shot.Count(highlight, w.InPicture(w.page.Idx2Rect(15))), 0);

    // Any button selects; empty cells and the grid's sides select nothing.
    w.Click(w.Day(21), true);
    ASSERT_TRUE(w.Reported(2));
    EXPECT_EQ(w.reports.back(), "21.03.2025");
    const RECT body = w.page.BodyRect();
    w.Click({body.left + 1 + w.page.CellW() / 2, body.top + w.page.CellH() / 2}); // before the 1st
    w.Click({body.right - 1, w.Day(21).y});
    PumpFor(150);
    EXPECT_EQ(w.reports.size(), 2u);
    EXPECT_EQ(w.page.SelDay(), 21);

    // A double click is decided: reported and the page is hidden.
    w.DoubleClick(w.Day(22));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(w.page.Handle()); }, 3000));
    EXPECT_EQ(w.reports.back(), "22.03.2025");
}

TEST(MonthPageWindow, KeysMoveTheSelectionAndSpaceEnterAndEscReport)
{
    PageWindow w;
    w.page.WDate(EncodeDate(2025, 3, 15));
    w.Keys({VK_RIGHT, VK_RIGHT, VK_RIGHT});
    EXPECT_TRUE(w.reports.empty()); // moving reports nothing
    w.Keys({VK_RETURN});
    ASSERT_TRUE(w.Reported(1));
    EXPECT_EQ(w.reports.back(), "18.03.2025");
    EXPECT_FALSE(IsWindowVisible(w.page.Handle())); // Enter ends the page

    w.page.SetVisible(true);
    w.page.SetFocus();
    w.page.WDate(EncodeDate(2025, 1, 3));
    w.Keys({VK_UP});
    EXPECT_EQ(w.Shown(), "27.12.2024");
    w.Keys({VK_SPACE});
    ASSERT_TRUE(w.Reported(2));
    EXPECT_EQ(w.reports.back(), "27.12.2024");
    EXPECT_TRUE(IsWindowVisible(w.page.Handle()));
    w.Keys({VK_NUMPAD6, VK_NUMPAD2, VK_NUMPAD5});
    ASSERT_TRUE(w.Reported(3));
    EXPECT_EQ(w.reports.back(), "04.01.2025");

    // Esc reports the date the page was given and ends it.
    w.Keys({VK_ESCAPE});
    ASSERT_TRUE(w.Reported(4));
    EXPECT_EQ(w.reports.back(), "03.01.2025");
    EXPECT_FALSE(IsWindowVisible(w.page.Handle()));
}

TEST(MonthPageWindow, ArrowsChangeTheMonthAndTheTodayLineGoesBackToToday)
{
    PageWindow w;
    w.page.WDate(EncodeDate(2025, 3, 15));
    PostMessageW(w.page.BtnRight()->Handle(), BM_CLICK, 0, 0);
    PostMessageW(w.page.BtnRight()->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return w.page.ShowMonth() == 5; }, 3000));
    PostMessageW(w.page.BtnLeft()->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return w.page.ShowMonth() == 4; }, 3000));
    EXPECT_EQ(w.page.SelDay(), 15); // the arrows leave the selection

    const RECT body = w.page.BodyRect();
    w.Click({w.page.Width() / 2, body.bottom - w.page.CellH() / 2});
    ASSERT_TRUE(PumpUntil([&] { return w.page.ShowMonth() == 3; }, 3000));
    EXPECT_EQ(w.Shown(), "07.03.2025");
    EXPECT_EQ(w.page.SelDay(), -1);
    EXPECT_TRUE(w.reports.empty());
}

TEST(MonthPageWindow, TheMonthsNameOpensAMenuOfMonths)
{
    PageWindow w;
    w.page.WDate(EncodeDate(2025, 3, 15));
    const RECT title = w.page.TitleRect();
    ASSERT_LT(title.left, w.page.YearRect().left);
    // The menu runs inside the press; the keys wait for it in the queue.
    w.Post(WM_LBUTTONDOWN, MK_LBUTTON, {title.left + 3, (title.top + title.bottom) / 2});
    for (WORD vk : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) {
        PostMessageW(w.page.Handle(), WM_KEYDOWN, vk, 1);
        PostMessageW(w.page.Handle(), WM_KEYUP, vk, 0xC0000001);
    }
    ASSERT_TRUE(PumpUntil([&] { return w.page.ShowMonth() == 6; }, 5000)) << w.page.ShowMonth();
    EXPECT_EQ(w.Shown(), "15.06.2025");
    EXPECT_EQ(w.page.SelDay(), -1);
    EXPECT_TRUE(w.reports.empty());
}

namespace {

// The month menu, read and photographed from inside its own loop.
struct SeenMenu {
    AnsiString picture;
    int rows = 0;
    AnsiString third;
} g_menu;

void CALLBACK ReadMonthMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (HWND window = FindWindowW(L"#32768", nullptr)) {
        HMENU menu = HMENU(SendMessageW(window, MN_GETHMENU, 0, 0));
        g_menu.rows = GetMenuItemCount(menu);
        wchar_t text[64] = {};
        GetMenuStringW(menu, 2, text, 64, MF_BYPOSITION);
        g_menu.third = ToAnsi(text);
        SaveScreenshot(CaptureWindow(window), g_menu.picture);
    }
    EndMenu();
}

} // namespace

TEST(MonthPageWindow, TheMonthMenuNamesTheMonthsInTheLanguageShown)
{
    for (ELang lang : {elg_Ukr, elg_Rus}) {
        PageWindow w(lang);
        w.page.WDate(EncodeDate(2025, 3, 15));
        const RECT title = w.page.TitleRect();
        g_menu = SeenMenu{lang == elg_Ukr ? "month_menu_ukr" : "month_menu_rus", 0, ""};
        SetTimer(nullptr, 0, 300, ReadMonthMenu);
        w.Post(WM_LBUTTONDOWN, MK_LBUTTON, {title.left + 3, (title.top + title.bottom) / 2});
        ASSERT_TRUE(PumpUntil([&] { return g_menu.rows != 0; }, 5000));
        PumpFor(100);
        EXPECT_EQ(g_menu.rows, 12);
        EXPECT_EQ(g_menu.third, lang == elg_Ukr ? "03 Березень" : "03 Март");
        EXPECT_EQ(w.page.ShowMonth(), 3); // closed without a choice
    }
}

TEST(MonthPageWindow, TheYearOpensAListOfYearsThatTakesAChosenOrTypedYear)
{
    PageWindow w;
    w.page.WDate(EncodeDate(1950, 5, 15));
    TComboBox& list = *w.page.YearCombo();
    const RECT year = w.page.YearRect();
    w.Click(Centre(year));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(list.Handle()); }, 3000));
    EXPECT_TRUE(IsWindowVisible(w.page.YearUpDown()->Handle()));
    ASSERT_EQ(list.Count(), 201);
    EXPECT_EQ(list.Items()[0], "1850");
    EXPECT_EQ(list.Items()[200], "2050");
    EXPECT_EQ(list.Text(), "1950");
    SaveScreenshot(CaptureWindow(w.form->Handle()), "month_page_year_list");

    // Typed over and confirmed: 1850 is shown as the first year there is.
    SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
    w.Keys({'1', '8', '5', '0', VK_RETURN});
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(list.Handle()); }, 3000));
    EXPECT_EQ(w.Shown(), "15.05.1900");
    EXPECT_EQ(GetFocus(), w.page.Handle());

    // Esc leaves the year as it was.
    w.Click(Centre(w.page.YearRect()));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(list.Handle()); }, 3000));
    EXPECT_EQ(list.Items()[0], "1800");
    SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
    w.Keys({'1', '9', '9', '9', VK_ESCAPE});
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(list.Handle()); }, 3000));
    EXPECT_EQ(w.Shown(), "15.05.1900");
    EXPECT_EQ(GetFocus(), w.page.Handle());

    // Chosen in the list with the mouse: the list reports the item.
    w.Click(Centre(w.page.YearRect()));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(list.Handle()); }, 3000));
    SendMessageW(list.Handle(), CB_SETCURSEL, 150, 0);
    SendMessageW(w.page.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list.Handle()), CBN_SELCHANGE),
                 LPARAM(list.Handle()));
    EXPECT_FALSE(IsWindowVisible(list.Handle()));
    EXPECT_EQ(w.Shown(), "15.05.1950");
    // A text that is no number keeps the year.
    w.Click(Centre(w.page.YearRect()));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(list.Handle()); }, 3000));
    SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
    w.Keys({'A', 'B', VK_RETURN});
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(list.Handle()); }, 3000));
    EXPECT_EQ(w.Shown(), "15.05.1950");
    EXPECT_TRUE(w.reports.empty());
}

TEST(MonthPageWindow, WithoutAHandlerAClickMarksTheDayAndOnlyEscEndsThePage)
{
    PageWindow w;
    w.page.OnSelectDate = nullptr;
    w.page.WDate(EncodeDate(2025, 3, 15));
    w.Click(w.Day(9));
    ASSERT_TRUE(PumpUntil([&] { return w.page.SelDay() == 9; }, 3000));
    w.Keys({VK_RETURN});
    EXPECT_TRUE(IsWindowVisible(w.page.Handle()));
    w.Keys({VK_ESCAPE});
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(w.page.Handle()); }, 3000));
}
