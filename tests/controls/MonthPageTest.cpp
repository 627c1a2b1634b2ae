// The month page without a window, on a fixed day: what its first
// initialisation shows, how shown dates are limited, where every month
// stands in the grid, the mapping between days and cells, and the moves of
// the selection through months and years with the dates it reports.
#include "Scopes.h"
#include "controls/uMonPage.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

namespace {

// Every Page fixes the clock here, so today is 7 March 2025 in each check.
const TDateTime kNow = EncodeDateTime(2025, 3, 7, 10, 30); // a Friday

// Formats through DmyText as day.month.year with a two-digit day and month, for example
// 07.03.2025.
AnsiString Dmy(int y, int m, int d) { return DmyText(EncodeDate(y, m, d)); }

// The clock is declared first, so it is fixed before the page is made; the constructor runs Init,
// so every Page starts with today shown and selected.
struct Page {
    ClockScope clock{kNow};
    TComponent owner;
    TXMonthPage& page = TComponent::Make<TXMonthPage>(owner);
    std::vector<AnsiString> reports;
    // When set, the handler clears hide, so a report made with DoSelect(false) leaves the page
    // visible.
    bool keepOpen = false;

    Page() { page.Init(); }
    void Listen()
    {
        page.OnSelectDate = [this](TComponent* sender, TDateTime date, AnsiString dmy, bool& hide) {
            EXPECT_EQ(sender, &page);
            EXPECT_EQ(DmyText(date), dmy);
            reports.push_back(dmy);
            if (keepOpen)
                hide = false;
        };
    }
    AnsiString Shown() const { return Dmy(page.ShowYear(), page.ShowMonth(), page.ShowDay()); }
    // The selection as day.month.year, the day -1 when none.
    AnsiString Selected() const
    {
        // IntToStr pads nothing, so the selection reads 7.3.2025 where Shown gives 07.03.2025.
        return IntToStr(page.SelDay()) + "." + IntToStr(page.SelMonth()) + "." + IntToStr(page.SelYear());
    }
    AnsiString Report()
    {
        // With false, whether the page hides is left to the handler; the result is the last
        // report, or empty when no handler is set.
        page.DoSelect(false);
        return reports.empty() ? AnsiString() : reports.back();
    }
};

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

} // namespace

TEST(MonthPage, FirstInitialisationShowsAndSelectsTodayInTheInterfaceLanguage)
{
    struct Case {
        ELang lang;
        const char* today;
        const char* march;
        const char* december;
    } cases[] = {{elg_Ukr, "Сьогодні 07.03.2025", "03 Березень", "12 Грудень"},
                 {elg_Rus, "Сегодня 07.03.2025", "03 Март", "12 Декабрь"}};
    for (const Case& c : cases) {
        IFaceScope lang(c.lang);
        Page p;
        EXPECT_EQ(p.page.TodayText(), c.today);
        EXPECT_EQ(p.Shown(), "07.03.2025");
        EXPECT_EQ(p.Selected(), "7.3.2025");
        EXPECT_EQ(p.page.FirstCol(), 6); // 1 March 2025 was a Saturday
        EXPECT_EQ(p.page.DaysInShownMonth(), 31);
        // Twelve menu items: index 2 is March with Tag 3, so tags count months from 1 while
        // indexes count from 0.
        ASSERT_EQ(p.page.MonthMenu()->Items().Count(), 12);
        EXPECT_EQ(p.page.MonthMenu()->Items().Items(2)->Caption(), c.march);
        EXPECT_EQ(p.page.MonthMenu()->Items().Items(2)->Tag, 3);
        EXPECT_EQ(p.page.MonthMenu()->Items().Items(11)->Caption(), c.december);
        // The today line keeps the language of its making.
        IFaceScope other(c.lang == elg_Ukr ? elg_Rus : elg_Ukr);
        // Zeros show today again under the other language, yet the today line is not rebuilt.
        p.page.SetDate(0, 0, 0);
        EXPECT_EQ(p.page.TodayText(), c.today);
    }
    // Row 0 holds the Ukrainian short names and row 1 the Russian; index 6 is Sunday and 1
    // Tuesday.
    EXPECT_STREQ(ShortDayNames[0][6], "Нд");
    EXPECT_STREQ(ShortDayNames[1][1], "Вт");
    EXPECT_STREQ(ShortDayNames[0][1], "Вв");
}

TEST(MonthPage, SetDateLimitsYearMonthAndDayAndLeavesTheSelection)
{
    struct Case {
        int y, m, d;
        const char* shown;
    } cases[] = {
        {0, 0, 0, "07.03.2025"},       {1800, 13, 40, "31.12.1900"}, {2024, 2, 30, "29.02.2024"},
        {2100, 2, 29, "28.02.2100"},   {-5, -1, -3, "01.01.1900"},   {2300, 6, 0, "07.06.2222"},
        {2000, 2, 29, "29.02.2000"},   {1900, 2, 29, "28.02.1900"},
    };
    for (const Case& c : cases) {
        Page p;
        // Each field is handled apart: a zero takes today's part, so 2300,6,0 keeps day 7; others
        // clamp to years 1900 to 2222, months 1 to 12 and the month's length, so 2100 gets 28
        // February while 2000 keeps 29.
        p.page.SetDate(c.y, c.m, c.d);
        EXPECT_EQ(p.Shown(), c.shown) << c.y << " " << c.m << " " << c.d;
        EXPECT_EQ(DmyText(p.page.WorkDate()), c.shown);
        // The selection stays at today in every case.
        EXPECT_EQ(p.Selected(), "7.3.2025");
    }
}

TEST(MonthPage, EveryMonthStartsInItsWeekdayColumnAndFitsSixRows)
{
    Page p;
    const RECT body = p.page.BodyRect();
    const int cellH = p.page.CellH();
    for (int year = 1900; year <= 2222; ++year) {
        for (int month = 1; month <= 12; ++month) {
            p.page.SetDate(year, month, 1);
            const int days = p.page.DaysInShownMonth();
            ASSERT_EQ(days, DaysInMonth(year, month));
            // Day 1 in the first row, the last day no lower than the sixth.
            ASSERT_EQ(p.page.Idx2Rect(1).top, body.top) << year << "-" << month;
            ASSERT_LE(p.page.Idx2Rect(days).top, body.top + 5 * cellH) << year << "-" << month;
        }
    }
    // lastRow counts from 0 and follows (firstCol - 1 + days - 1) / 7; for September 2024, (7 - 1
    // + 30 - 1) / 7 = 5, the sixth row.
    struct Case {
        int y, m, firstCol, lastRow;
    } cases[] = {
        {2024, 1, 1, 4},  // starts on a Monday
        {2024, 9, 7, 5},  // 30 days from a Sunday: six rows
        {2025, 3, 6, 5},  // 31 days from a Saturday
        {2024, 12, 7, 5}, // 31 days from a Sunday
        {2021, 2, 1, 3},  // 28 days from a Monday: four rows
        {2024, 2, 4, 4},  {2100, 2, 1, 3},
    };
    for (const Case& c : cases) {
        p.page.SetDate(c.y, c.m, 1);
        EXPECT_EQ(p.page.FirstCol(), c.firstCol) << c.y << "-" << c.m;
        const RECT first = p.page.Idx2Rect(1);
        // Columns start one pixel inside the body, so column c begins at body.left + 1 + (c - 1) *
        // CellW.
        EXPECT_EQ(first.left, body.left + 1 + (c.firstCol - 1) * p.page.CellW());
        EXPECT_EQ(p.page.Idx2Rect(p.page.DaysInShownMonth()).top, body.top + c.lastRow * cellH);
    }
}

TEST(MonthPage, CellsAndPointsMapBothWaysAndPointsBesideTheGridAreNoDay)
{
    Page p;
    const RECT body = p.page.BodyRect();
    const int w = p.page.CellW(), h = p.page.CellH();
    for (int month : {9, 3, 2}) {
        p.page.SetDate(2024, month, 1);
        for (int day = 1; day <= p.page.DaysInShownMonth(); ++day) {
            const RECT cell = p.page.Idx2Rect(day);
            ASSERT_EQ(cell.right - cell.left, w);
            const POINT c = Centre(cell);
            // The centre, the top-left pixel and the last pixel inside both edges all map to the
            // day, so right and bottom lie outside the cell.
            ASSERT_EQ(p.page.Coord2Idx(c.x, c.y), day) << month << "/" << day;
            ASSERT_EQ(p.page.Coord2Idx(cell.left, cell.top), day) << month << "/" << day;
            ASSERT_EQ(p.page.Coord2Idx(cell.right - 1, cell.bottom - 1), day) << month << "/" << day;
        }
    }
    // September 2024 starts on a Sunday: the empty cells before it give
    // numbers below 1 that no caller takes for a day.
    p.page.SetDate(2024, 9, 1);
    // The first column stands six cells before the 1st, giving 1 - 6 = -5.
    EXPECT_EQ(p.page.Coord2Idx(body.left + 1, body.top), -5);
    const int rowY = body.top + h / 2;
    struct Case {
        const char* where;
        int x, y;
    } beside[] = {
        {"left of the first column", body.left, rowY},
        {"right of the seventh column", body.left + 1 + 7 * w, rowY},
        {"far right", body.left + 1 + 7 * w + 3 * w, rowY},
        {"the weekday row", body.left + 1 + w, body.top - 1},
        {"the today line", body.left + 1 + 3 * w, body.top + 6 * h + 1},
        {"below the control", body.left + 1 + 3 * w, body.bottom + 40},
    };
    // Points outside the grid of cells give -1, not a number near the days.
    for (const Case& c : beside)
        EXPECT_EQ(p.page.Coord2Idx(c.x, c.y), -1) << c.where;
}

TEST(MonthPage, BeforeItsFirstInitialisationNoPointIsADay)
{
    TComponent owner;
    TXMonthPage& page = TComponent::Make<TXMonthPage>(owner);
    EXPECT_FALSE(page.InitDone());
    for (POINT at : {POINT{0, 0}, POINT{5, 5}, POINT{100, 100}, POINT{-3, 7}})
        EXPECT_EQ(page.Coord2Idx(at.x, at.y), -1);
    // Cell sizes come from Init, so before it the width is 0.
    EXPECT_EQ(page.CellW(), 0);
}

TEST(MonthPage, NarrowerPartIsCentredOnTheWiderAndEverythingLiesInside)
{
    Page p;
    const RECT head = p.page.HeadRect(), body = p.page.BodyRect();
    const int width = p.page.Width();
    // The page is as wide as the wider of head and body and ends at the body's bottom; the body
    // holds seven cell rows plus two pixels.
    EXPECT_EQ(width, std::max(head.right - head.left, body.right - body.left));
    EXPECT_EQ(p.page.Height(), body.bottom);
    EXPECT_EQ(body.bottom - body.top, 7 * p.page.CellH() + 2);
    const RECT& narrow = head.right - head.left < body.right - body.left ? head : body;
    // An odd difference in width cannot split evenly, so the narrower part may sit one pixel off
    // centre.
    EXPECT_LE(std::abs(narrow.left - (width - narrow.right)), 1);
    // The arrows stand at the title's ends.
    EXPECT_EQ(p.page.BtnLeft()->Left(), 0);
    EXPECT_EQ(p.page.BtnRight()->Left() + p.page.BtnRight()->Width(), width);
    EXPECT_LT(p.page.BtnLeft()->Top() + p.page.BtnLeft()->Height(), head.bottom - p.page.CellH() + 1);
}

TEST(MonthPage, DateShiftFollowsTheSelectionIntoOtherMonthsAndStopsAtTheRangesEnds)
{
    struct Case {
        const char* from;
        int y, m, d, days;
        const char* to;
    } cases[] = {
        {"up from 3 January", 2025, 1, 3, -7, "27.12.2024"},
        {"right over a month end", 2025, 3, 31, 1, "01.04.2025"},
        {"into a leap day", 2024, 2, 28, 1, "29.02.2024"},
        {"down over a year end", 2024, 12, 31, 7, "07.01.2025"},
        {"right at the last day", 2222, 12, 31, 1, "31.12.2222"},
        {"down near the last day", 2222, 12, 29, 7, "31.12.2222"},
        {"left at the first day", 1900, 1, 1, -1, "01.01.1900"},
        {"up near the first day", 1900, 1, 3, -7, "01.01.1900"},
    };
    for (const Case& c : cases) {
        Page p;
        p.Listen();
        p.page.WDate(EncodeDate(c.y, c.m, c.d));
        // The shift crosses month and year ends but stops at 01.01.1900 and 31.12.2222, as the
        // last four cases show.
        p.page.DateShift(c.days);
        EXPECT_EQ(p.Shown(), c.to) << c.from;
        EXPECT_TRUE(p.reports.empty()) << c.from; // moving reports nothing
        // Only the explicit report tells the handler, and it gives the shown date.
        EXPECT_EQ(p.Report(), c.to) << c.from;
    }
}

TEST(MonthPage, ASelectedDayTheShownMonthLacksIsTakenAsItsLastDay)
{
    Page p;
    p.Listen();
    p.keepOpen = true;
    p.page.WDate(EncodeDate(2025, 1, 31));
    p.page.RMonClick(*p.page.BtnRight());
    // February 2025 has 28 days, so the selected 31st is shown as the 28th.
    EXPECT_EQ(p.Shown(), "28.02.2025");
    EXPECT_EQ(p.Selected(), "31.1.2025"); // remembered, not marked in February
    EXPECT_EQ(p.Report(), "28.02.2025");

    p.page.WDate(EncodeDate(2024, 1, 31));
    p.page.RMonClick(*p.page.BtnRight());
    // The shift starts from the limited day: 31 January becomes 29 February 2024, and one day on
    // is 1 March.
    p.page.DateShift(1);
    EXPECT_EQ(p.Shown(), "01.03.2024");
    EXPECT_EQ(p.Report(), "01.03.2024");
}

TEST(MonthPage, TitleArrowsMoveTheShownMonthOnlyAndKeepTheYearAtItsLimits)
{
    struct Case {
        int y, m, d;
        bool right;
        const char* shown;
    } cases[] = {
        {2222, 12, 15, true, "15.01.2222"}, // the month follows the arrow
        {1900, 1, 15, false, "15.12.1900"},
        {2025, 3, 31, false, "28.02.2025"},
        {2024, 12, 10, true, "10.01.2025"},
    };
    // At 2222 the right arrow from December wraps to January of the same year, and at 1900 the
    // left arrow from January to December, while 2024 goes on to 2025.
    for (const Case& c : cases) {
        Page p;
        p.page.WDate(EncodeDate(c.y, c.m, c.d));
        const AnsiString selected = p.Selected();
        if (c.right)
            p.page.RMonClick(*p.page.BtnRight());
        else
            p.page.LMonClick(*p.page.BtnLeft());
        EXPECT_EQ(p.Shown(), c.shown);
        // The arrows leave the selection as WDate set it.
        EXPECT_EQ(p.Selected(), selected);
    }
}

TEST(MonthPage, AMonthFromTheMenuIsShownWithNothingSelected)
{
    Page p;
    p.Listen();
    // Item 7 is August; the day 7 is kept and the selection is cleared to -1.
    p.page.PopupMenuItemsClick(*p.page.MonthMenu()->Items().Items(7));
    EXPECT_EQ(p.Shown(), "07.08.2025");
    EXPECT_EQ(p.page.SelDay(), -1);
    EXPECT_EQ(p.Report(), "07.08.2025"); // nothing selected: the shown day
    // A day the chosen month lacks is limited to its length.
    p.page.WDate(EncodeDate(2025, 5, 31));
    // Item 5 is June, which lacks a 31st, so 31 May shows as 30 June.
    p.page.PopupMenuItemsClick(*p.page.MonthMenu()->Items().Items(5));
    EXPECT_EQ(p.Shown(), "30.06.2025");
}

TEST(MonthPage, AReportHidesThePageUnlessTheHandlerKeepsItAndNoHandlerMeansNoReport)
{
    Page p;
    // With no handler nothing is reported and the page stays visible even with true.
    p.page.DoSelect(true);
    EXPECT_TRUE(p.page.Visible()); // nobody listens: nothing happens
    p.Listen();
    p.keepOpen = true;
    p.page.DoSelect(false);
    EXPECT_TRUE(p.page.Visible());
    // With true the page hides even though the handler asked to keep it.
    p.page.DoSelect(true);
    EXPECT_FALSE(p.page.Visible());
    EXPECT_EQ(p.reports.size(), 2u);
    p.page.SetVisible(true);
    p.keepOpen = false;
    // With false and a handler that leaves hide alone, the page hides.
    p.page.DoSelect(false);
    EXPECT_FALSE(p.page.Visible());
}
