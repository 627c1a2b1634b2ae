#pragma once
// The library's month calendar: one month as a grid of day numbers, Monday
// first, under a title with the month and the year between two arrow
// buttons, a row of weekday names and a bottom line that names today. Its
// words follow the interface language. The page is built on its first
// sizing (Init); from then on its size is fixed.
//
// The person moves through it with the mouse (a day selects it, the today
// line shows today's month, the month's name opens a menu of months, the
// year opens a list of years), with the arrows of the title and with the
// keyboard (arrows move the selection, Space and Enter report it, Esc
// reports the date given to the page; Tab goes on to the left arrow, then
// the right one, and Shift+Tab goes back the same way; the arrow keys move
// between the arrow buttons and the days as in a group of their own). A report goes to OnSelectDate; the page then hides
// itself, or closes its form when it is a drop-down's. While the page has
// the keyboard, a dotted frame marks the day the keys move from.
#include "controls/UZButton.h"
#include "rtl/DateTime.h"
#include "ui/ComboBox.h"
#include "ui/CustomControl.h"
#include "ui/PopupMenu.h"
#include "ui/UpDown.h"

#include <functional>

// The chosen date as a date and as "dd.mm.yyyy"; the handler may clear
// bHideOnSelect to keep the page open after an ordinary selection.
using TSelDateEvent =
    std::function<void(TComponent* Sender, TDateTime SelDtTm, AnsiString dmy, bool& bHideOnSelect)>;

// The page's words: row 0 Ukrainian, row 1 Russian.
extern const char* const TodayTexts[2];
extern const char* const ShortDayNames[2][7]; // Monday first
extern const char* const MonthNames[2][12];   // January first

struct TXMonthPageArgs {
    TControlArgs Control; // the page sizes itself
    // The page is the content of a drop-down form: a report closes the form
    // instead of hiding the page.
    bool DropDown = false;
};

class TXMonthPage : public TCustomControl {
public:
    using CreateArgs = TXMonthPageArgs;
    explicit TXMonthPage(TComponent* owner, const TXMonthPageArgs& args = {});
    TXMonthPage(TComponent* owner, bool dropDown);
    ~TXMonthPage() override;

    TSelDateEvent OnSelectDate;

    // Shows and selects the date and makes it the one Esc reports.
    void WDate(TDateTime value);
    // Builds the children, measures and sizes the page, shows today; once.
    void Init();
    void CalcSizes();
    // Shows that date; 0 keeps the shown year, month or day. The year is
    // limited to 1900-2222, the month to 1-12, the day to the month.
    void SetDate(int year, int month, int day);
    // Reports the selected (or shown) day, then ends the page unless the
    // handler keeps it open; `force` ends it anyway.
    void DoSelect(bool force);
    // Moves the selection by days, into other months, within 1900-2222.
    void DateShift(int days);

    // Redraws one day of the shown month outside a paint.
    void DrawDay(int day, bool hot);
    // The cell of a day of the shown month.
    RECT Idx2Rect(int day) const;
    // The day number at a point (outside 1..DaysInMonth for the empty cells
    // around the month); -1 for a point outside the grid of days.
    int Coord2Idx(int x, int y) const;

    // Handlers of the children.
    void LMonClick(TControl& sender);
    void RMonClick(TControl& sender);
    void PopupMenuItemsClick(TMenuItem& sender);
    void ComboBoxKeyPress(TControl& sender, char& key);
    void ComboBoxSelect(TControl& sender);
    void ButtonKeyDown(TControl& sender, WORD& key, TShiftState shift);

    // What the page shows.
    bool InitDone() const { return FInitDone; }
    bool DropDown() const { return FDropDown; }
    TDateTime WorkDate() const { return FDate; }
    int ShowYear() const { return FShowYear; }
    int ShowMonth() const { return FShowMonth; }
    int ShowDay() const { return FShowDay; }
    int SelYear() const { return FSelYear; }
    int SelMonth() const { return FSelMonth; }
    int SelDay() const { return FSelDay; }
    int HotDay() const { return FHotDay; }
    int FirstCol() const { return FFirstCol; }
    int DaysInShownMonth() const { return FDaysInMonth; }
    int CellW() const { return FCellW; }
    int CellH() const { return FCellH; }
    const RECT& HeadRect() const { return FHeadRect; }
    const RECT& BodyRect() const { return FBodyRect; }
    const RECT& TitleRect() const { return FTitleRect; }
    const RECT& YearRect() const { return FYearRect; }
    const AnsiString& TodayText() const { return FTodayText; }
    TZButton* BtnLeft() const { return FBtnLeft; }
    TZButton* BtnRight() const { return FBtnRight; }
    TPopupMenu* MonthMenu() const { return FMonthMenu; }
    TComboBox* YearCombo() const { return FYearCombo; }
    TUpDown* YearUpDown() const { return FYearUpDown; }

protected:
    // A stop that holds stops: the arrow buttons follow the days in tab order.
    void FillCreateParams(CreateParamsW& p) override
    {
        p.Style |= WS_TABSTOP;
        p.ExStyle |= WS_EX_CONTROLPARENT;
    }
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override {}
    void DblClick() override;
    bool DoMouseWheel(TShiftState shift, int delta, POINT mousePos) override { return true; }
    void KeyDown(WORD& key, TShiftState shift) override;
    LRESULT WMGetDlgCode(const MSG* msg) override;
    // The focus mark follows the keyboard in and out.
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void DrawHead();
    void DrawBody();
    void DrawTodayLine();
    void DrawTodayLine(const RECT& cell);
    void DrawSelectEllipse(const RECT& cell);

private:
    // One day's number with its marks in its cell.
    void DrawDayIn(const RECT& cell, int day, bool hot);
    bool IsSelected(int day) const;
    bool IsToday(int day) const;
    // Hides the page, or closes its form when it is a drop-down's.
    void EndPage();
    void OpenYearList();
    void CloseYearList();
    // The year the list holds: its text when that is a number (kept within
    // the list's years), otherwise the up-down's position.
    int ListYear() const;
    // Selects the date and shows its month.
    void SelectAndShow(TDateTime date);
    // The arrow buttons: the shown month moves by months from FDate.
    void StepMonths(int months);
    // The selected day, or the shown one when none, within the shown month.
    int WorkDay() const;

    TDateTime FToday = 0;
    TDateTime FDate = 0;
    int FShowYear = 0, FShowMonth = 0, FShowDay = 0;
    int FTodayYear = 0, FTodayMonth = 0, FTodayDay = 0;
    int FSelYear = 0, FSelMonth = 0, FSelDay = 0;
    bool FInitDone = false;
    int FFirstCol = 0;
    int FHotDay = 0;
    RECT FBodyRect{};
    RECT FYearRect{};
    RECT FTitleRect{};
    int FCols = 0, FRows = 0;
    int FDaysInMonth = 0;
    int FCellW = 0, FCellH = 0;
    AnsiString FTodayText;
    RECT FHeadRect{};
    TZButton* FBtnLeft = nullptr;
    TZButton* FBtnRight = nullptr;
    TPopupMenu* FMonthMenu = nullptr;
    TComboBox* FYearCombo = nullptr;
    TUpDown* FYearUpDown = nullptr;
    bool FDropDown = false;
    bool FSkipSelect = false;
    TDateTime FOrigDate = 0;
    // The font the page was measured in; later font changes do not reach it.
    TFont FPageFont;
};
