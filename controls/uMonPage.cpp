/*
 * A month calendar page: it draws a head (arrows, month and year title, day-name row), a
 * six-by-seven grid of days and a today line, and it turns clicks and keys into a selected date.
 * The FShow* fields hold the month on screen, FSel* the selected day, FToday* the date read at
 * Init, and FHotDay the day under the mouse. Init runs once, lazily, from Resize, WDate or the
 * input handlers; it builds the child controls and calls CalcSizes, whose rectangles drive both
 * drawing and hit testing. A selection is reported through OnSelectDate, and EndPage then closes
 * the parent form of a drop-down page or hides a standalone one.
 */
#include "controls/uMonPage.h"

#include "rtl/StrUtils.h"
#include "ui/Form.h"

#include <algorithm>
#include <climits>
#include <cstdio>

// Both tables are indexed by LangRow: row 0 for the Ukrainian interface, row 1 for any other.
const char* const TodayTexts[2] = {"Сьогодні", "Сегодня"};

// Day 1 goes in column DayOfTheWeek(first of month) minus 1, so this column order must follow
// DayOfTheWeek's numbering from 1.
const char* const ShortDayNames[2][7] = {
    {"Пн", "Вв", "Ср", "Чт", "Пт", "Сб", "Нд"},
    {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"},
};

const char* const MonthNames[2][12] = {
    {"Січень", "Лютий", "Березень", "Квітень", "Травень", "Червень", "Липень", "Серпень", "Вересень", "Жовтень",
     "Листопад", "Грудень"},
    {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь",
     "Декабрь"},
};

namespace {

// The years the page shows; SetDate clamps every year into this range.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2222;
// Arrow sizes, used by CalcSizes when it runs before the buttons exist.
constexpr int kArrowWidth = 22;
constexpr int kArrowHeight = 18;
constexpr UINT kCentred = DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX;
// The texts that size a day cell and the title.
const char* const kCellTemplate = "ЩЙ";
const char* const kTitleTemplate = "ЩЙоктября 9999 г";

int LangRow() { return IFaceLang == elg_Ukr ? 0 : 1; }

// A date within the years the page shows. The date the arrows and the keys
// step from goes through here: Escape leaves the date a program gave to
// Date in FDate, whatever its year, and a step from 01.01.0001 or
// 31.12.9999 would leave the calendar's years.
TDateTime WithinPageYears(TDateTime date)
{
    // The bounds are built once, on first use.
    static const TDateTime first = EncodeDate(kFirstYear, 1, 1), last = EncodeDate(kLastYear, 12, 31);
    return std::clamp(date, first, last);
}

int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }

// The measuring canvas: the window's, or the screen's before it has one.
TCanvas MeasuringCanvas(const TControl& control)
{
    return TCanvas::ForWindow(control.HandleAllocated() ? control.Handle() : nullptr);
}

} // namespace

// A drop-down page captures the mouse and paints its whole area itself.
TXMonthPage::TXMonthPage(TComponent* owner, const TXMonthPageArgs& args)
    : TCustomControl(owner, args.Control), FDropDown(args.DropDown)
{
    if (FDropDown) {
        CaptureMouse = true;
        Opaque = true;
    }
}

TXMonthPage::TXMonthPage(TComponent* owner, bool dropDown) : TXMonthPage(owner, TXMonthPageArgs{.DropDown = dropDown})
{
}

TXMonthPage::~TXMonthPage()
{
    // No drawing while the parts go.
    if (HandleAllocated())
        ShowWindow(Handle(), SW_HIDE);
}

// Every resize goes through Init, which returns at once after its first run.
void TXMonthPage::Resize() { Init(); }

void TXMonthPage::Init()
{
    if (FInitDone)
        return;
    // First: the size changes below come back here through Resize.
    FInitDone = true;

    // Today is read only here, so a page left open past midnight keeps the old today.
    FToday = Now();
    const DateParts today = DecodeDateTime(FToday);
    FShowYear = FTodayYear = today.Year;
    FShowMonth = FTodayMonth = today.Month;
    FShowDay = FTodayDay = today.Day;
    FTodayText = AnsiString(TodayTexts[LangRow()]) + " " + DmyText(FToday);
    FDaysInMonth = DaysInMonth(FShowYear, FShowMonth);
    FCols = 7;
    FRows = 6;

    // The arrow buttons exist before CalcSizes, so CalcSizes measures with their real sizes.
    FBtnLeft = &Make<TZButton>(*this, {.Control = {.Width = kArrowWidth, .Height = kArrowHeight}});
    FBtnRight = &Make<TZButton>(*this, {.Control = {.Width = kArrowWidth, .Height = kArrowHeight}});
    FMonthMenu = &Make<TPopupMenu>(*this);
    FYearCombo = &Make<TComboBox>(*this, {.Control = {.Visible = false}, .Style = csDropDown});
    FYearCombo->OnKeyPress = [this](TControl& s, char& key) { ComboBoxKeyPress(s, key); };
    FYearCombo->OnSelect = [this](TControl& s) { ComboBoxSelect(s); };
    FYearUpDown = &Make<TUpDown>(*this, {.Control = {.Visible = false}, .Thousands = false});
    FBtnLeft->WImageNo(eil16x16_LArrow);
    FBtnRight->WImageNo(eil16x16_RArrow);
    for (TZButton* b : {FBtnLeft, FBtnRight})
        b->OnKeyDown = [this](TControl& s, WORD& key, TShiftState shift) { ButtonKeyDown(s, key, shift); };

    CalcSizes();

    // The arrows stand at both ends of the title area, centred in its height.
    const int top = FBtnRight->Top() + (RectHeight(FHeadRect) - FBtnRight->Height() - FCellH) / 2;
    // The right arrow is pushed to the right edge; the left one keeps its left position. Example
    // for top: head height 44, button 18, cell 20 gives (44 - 18 - 20) / 2 = 3 below the button's
    // top.
    FBtnRight->SetBounds(Width() - FBtnRight->Width(), top, FBtnRight->Width(), FBtnRight->Height());
    FBtnLeft->SetTop(top);

    for (TControl* c : std::initializer_list<TControl*>{FBtnLeft, FBtnRight, FYearCombo, FYearUpDown})
        c->SetParent(this);
    FBtnLeft->OnClick = [this](TControl& s) { LMonClick(s); };
    FBtnRight->OnClick = [this](TControl& s) { RMonClick(s); };

    // SelectAndShow after SetDate also makes today the selected day.
    SetDate(FTodayYear, FTodayMonth, FTodayDay);
    SelectAndShow(FDate);

    const int row = LangRow();
    for (int month = 1; month <= 12; ++month) {
        char number[8];
        // Two-digit month numbers, for example 3 becomes "03"; each item's tag is the month number
        // that PopupMenuItemsClick reads.
        snprintf(number, sizeof number, "%.2d", month);
        FMonthMenu->Add(AnsiString(number) + " " + MonthNames[row][month - 1], month,
                        [this](TMenuItem& item) { PopupMenuItemsClick(item); });
    }

    // The year list covers the title area between the arrows.
    FYearCombo->SetBounds(FHeadRect.left + FBtnLeft->Width() - FYearUpDown->Width() / 2 + 2, 1,
                          RectWidth(FHeadRect) - 2 * FBtnLeft->Width() - 4, RectHeight(FHeadRect) - 1);
    // Bound once the list has its place: the up-down stands at its right edge.
    FYearUpDown->SetAssociate(FYearCombo);
}

// Measures the cell and title template texts in the page font, then sizes the head, body and
// control. Example: a 20x16 cell extent gives cells of 24x20.
void TXMonthPage::CalcSizes()
{
    TCanvas canvas = MeasuringCanvas(*this);
    FPageFont = Font();
    canvas.Font = FPageFont;
    const int buttonWidth = FBtnLeft ? FBtnLeft->Width() : kArrowWidth;
    const int buttonHeight = FBtnLeft ? FBtnLeft->Height() : kArrowHeight;

    const SIZE cell = canvas.TextExtent(kCellTemplate);
    FCellW = cell.cx + 4;
    FCellH = cell.cy + 4;

    const SIZE title = canvas.TextExtent(kTitleTemplate);
    const int headWidth = 2 * buttonWidth + title.cx + 8;
    // The head holds the title line (as tall as the taller of the title text and the buttons)
    // above the day-name row.
    const int headHeight = std::max(int(title.cy), buttonHeight) + FCellH + 6;
    FHeadRect = {0, 0, headWidth, headHeight};

    // Six rows of days and the today line.
    const int bodyWidth = 7 * FCellW + 2;
    FBodyRect = {0, headHeight, bodyWidth, headHeight + (6 + 1) * FCellH + 2};

    // The narrower of head and body is centred on the wider.
    const int d = (headWidth - bodyWidth) / 2;
    int width;
    if (d < 1) {
        OffsetRect(&FHeadRect, -d, 0);
        width = bodyWidth;
    } else {
        OffsetRect(&FBodyRect, d, 0);
        width = headWidth;
    }
    // SetBounds comes back into Resize, which is harmless because Init has already set FInitDone.
    SetBounds(Left(), Top(), width, headHeight + RectHeight(FBodyRect));
}

void TXMonthPage::Paint()
{
    // The client area is filled in the highlight colour, then head and body are painted over it.
    TCanvas& canvas = *Canvas();
    canvas.Font = FPageFont;
    canvas.BrushColor = clHighlight;
    RECT client{0, 0, Width(), Height()};
    GetClientRect(Handle(), &client);
    canvas.FillRect(client);
    DrawHead();
    canvas.BrushColor = clWindow;
    canvas.PenColor = clWindowText;
    DrawBody();
    DrawTodayLine();
}

// Besides drawing the head, this sets FTitleRect and FYearRect, which MouseDown uses to choose
// between the year list and the month menu.
void TXMonthPage::DrawHead()
{
    TCanvas& canvas = *Canvas();
    const int row = LangRow();
    const AnsiString year = IntToStr(FShowYear);
    const AnsiString title = AnsiString(MonthNames[row][std::clamp(FShowMonth, 1, 12) - 1]) + " " + year;

    canvas.Font.Color = clHighlightText;
    canvas.Font.Style = fsBold;
    RECT area = FHeadRect;
    area.bottom -= FCellH;
    FTitleRect = {area.left, area.top, area.right, area.bottom};
    // DT_CALCRECT only measures the title; the rectangle is then centred in the area above the
    // day-name row.
    canvas.DrawText(title, FTitleRect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    OffsetRect(&FTitleRect, RectWidth(area) / 2 - RectWidth(FTitleRect) / 2, RectHeight(area) / 2 - RectHeight(FTitleRect) / 2);
    RECT drawn = area;
    canvas.DrawText(title, drawn, kCentred);
    FYearRect = FTitleRect;
    // The year part is the right end of the title, exactly as wide as " " plus the year.
    FYearRect.left = FTitleRect.right - canvas.TextWidth(" " + year);

    canvas.Font.Color = clActiveCaption;
    canvas.Font.Style = 0;
    canvas.BrushColor = clWindow;
    // The day-name row is the bottom FCellH of the head, offset by 1 like the body's cells.
    RECT cell{FBodyRect.left + 1, FHeadRect.bottom - FCellH, FBodyRect.left + FCellW + 1, FHeadRect.bottom};
    for (const char* name : ShortDayNames[row]) {
        canvas.FillRect(cell);
        RECT text = cell;
        canvas.DrawText(name, text, kCentred);
        OffsetRect(&cell, FCellW, 0);
    }
    canvas.PenColor = clHighlight;
    canvas.Line(FBodyRect.left, FHeadRect.bottom - 1, FBodyRect.right, FHeadRect.bottom - 1);
}

// counter numbers the 42 cells from 1, and day numbers begin at cell FFirstCol. Example: with
// FFirstCol = 3, cells 1 and 2 stay empty and cell 3 holds day 1, matching Idx2Rect.
void TXMonthPage::DrawBody()
{
    TCanvas& canvas = *Canvas();
    RECT cell{FBodyRect.left + 1, FBodyRect.top, FBodyRect.left + FCellW + 1, FBodyRect.top + FCellH};
    canvas.Font.Color = clWindowText;
    int counter = 0, next = 1;
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 7; ++col) {
            canvas.FillRect(cell);
            ++counter;
            if (counter >= FFirstCol && next <= FDaysInMonth) {
                DrawDayIn(cell, next, next == FHotDay);
                ++next;
            }
            OffsetRect(&cell, FCellW, 0);
        }
        OffsetRect(&cell, -7 * FCellW, FCellH);
    }
}

// The ring takes the first cell of the today line and the today text fills the rest.
void TXMonthPage::DrawTodayLine()
{
    TCanvas& canvas = *Canvas();
    DrawTodayLine(RECT{0, FBodyRect.bottom - FCellH, FCellW, FBodyRect.bottom});
    canvas.Font.Style = fsBold;
    canvas.Font.Color = clHighlightText;
    RECT text{FCellW, FBodyRect.bottom - FCellH, FBodyRect.right, FBodyRect.bottom - 1};
    canvas.DrawText(FTodayText, text, kCentred);
}

void TXMonthPage::DrawTodayLine(const RECT& cell)
{
    // A ring drawn as if by hand: from the top left clockwise round the
    // cell, ending in a short stroke inside its upper left part.
    static const double shape[13][2] = {{0, 0},     {0.8, 0},   {0.9, 0},   {1, 0.5},   {1, 0.9},
                                        {0.6, 0.9}, {0.5, 0.9}, {0.2, 0.8}, {0.1, 0.8}, {0, 0.5},
                                        {0.1, 0.2}, {0.2, 0.3}, {0.4, 0.2}};
    // The shape is scaled to the cell inset by 2 pixels. Example: with w = 20, the point {0.8, 0}
    // lands at x0 + 16.
    const int x0 = cell.left + 2, y0 = cell.top + 2, w = FCellW - 4, h = FCellH - 4;
    POINT points[13];
    for (int i = 0; i < 13; ++i)
        points[i] = {int(x0 + shape[i][0] * w), int(y0 + shape[i][1] * h)};
    // The first two points lie one pixel above the cell's inner edge.
    points[0].y = y0 - 1;
    points[1].y = y0 - 1;
    TCanvas& canvas = *Canvas();
    // Pen colour and width are restored afterwards, so DrawDayIn's later drawing is unaffected.
    const TColor pen = canvas.PenColor;
    const int width = canvas.PenWidth;
    canvas.PenColor = clRed;
    canvas.PenWidth = 2;
    canvas.Polyline(points, 13);
    canvas.PenColor = pen;
    canvas.PenWidth = width;
}

void TXMonthPage::DrawSelectEllipse(const RECT& cell)
{
    TCanvas& canvas = *Canvas();
    const TColor brush = canvas.BrushColor, pen = canvas.PenColor;
    canvas.BrushColor = clHighlight;
    canvas.PenColor = clHighlight;
    // The ellipse is inset by 1 pixel at the sides and drawn before the day number, which lands on
    // top of it.
    canvas.Ellipse(RECT{cell.left + 1, cell.top, cell.right - 1, cell.bottom});
    canvas.BrushColor = brush;
    canvas.PenColor = pen;
}

bool TXMonthPage::IsSelected(int day) const
{
    return FShowMonth == FSelMonth && FShowYear == FSelYear && day == FSelDay;
}

bool TXMonthPage::IsToday(int day) const
{
    return FShowMonth == FTodayMonth && FShowYear == FTodayYear && day == FTodayDay;
}

// Drawing order: selection ellipse, today ring, number, focus frame; a hot day is drawn in bold.
void TXMonthPage::DrawDayIn(const RECT& cell, int day, bool hot)
{
    TCanvas& canvas = *Canvas();
    if (IsSelected(day)) {
        DrawSelectEllipse(cell);
        canvas.Font.Color = clHighlightText;
    } else {
        canvas.Font.Color = clWindowText;
    }
    canvas.Font.Style = hot ? unsigned(fsBold) : 0u;
    if (IsToday(day))
        DrawTodayLine(cell);
    RECT text = cell;
    canvas.DrawText(IntToStr(day), text, kCentred);
    // While the page has the keyboard, the day the keys move from is framed.
    if (Focused() && day == WorkDay()) {
        RECT frame = cell;
        InflateRect(&frame, -1, 0);
        canvas.DrawFocusRect(frame);
    }
}

LRESULT TXMonthPage::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = TCustomControl::WndProc(msg, wParam, lParam);
    // After the base class handles a focus change, the work day is redrawn so its focus frame
    // appears or disappears; before Init there is no layout to draw in.
    if ((msg == WM_SETFOCUS || msg == WM_KILLFOCUS) && FInitDone)
        DrawDay(WorkDay(), WorkDay() == FHotDay);
    return result;
}

// Draws one day outside Paint. Out-of-range values, such as the -1 or blank-cell numbers Coord2Idx
// gives, are ignored.
void TXMonthPage::DrawDay(int day, bool hot)
{
    if (day < 1 || day > FDaysInMonth)
        return;
    DrawingScope scope(*this);
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    canvas->Font = FPageFont;
    canvas->BrushColor = clWindow;
    const RECT cell = Idx2Rect(day);
    canvas->FillRect(cell);
    DrawDayIn(cell, day, hot);
}

RECT TXMonthPage::Idx2Rect(int day) const
{
    // Example: day 10 with FFirstCol = 3 gives k = 11, so row 1 and column 4.
    const int k = day + FFirstCol - 2;
    const int row = k / 7, col = k % 7;
    const int left = FBodyRect.left + col * FCellW + 1, top = FBodyRect.top + row * FCellH;
    return {left, top, left + FCellW, top + FCellH};
}

int TXMonthPage::Coord2Idx(int x, int y) const
{
    // No cells before the first measuring.
    if (FCellW <= 0 || FCellH <= 0)
        return -1;
    // The grid is the union of the cells that Idx2Rect gives.
    const int gx = x - (FBodyRect.left + 1), gy = y - FBodyRect.top;
    if (gx < 0 || gy < 0 || gx >= 7 * FCellW || gy >= 6 * FCellH)
        return -1;
    // The inverse of Idx2Rect. It can return values below 1 or above the month's length for blank
    // cells, and callers check for them. Example: column 4, row 1, FFirstCol 3 gives 4 + 7 - 3 + 2
    // = 10.
    return gx / FCellW + gy / FCellH * 7 - FFirstCol + 2;
}

void TXMonthPage::SetDate(int year, int month, int day)
{
    // A zero part keeps the shown year, month or day.
    if (year == 0)
        year = FShowYear;
    if (month == 0)
        month = FShowMonth;
    if (day == 0)
        day = FShowDay;
    year = std::clamp(year, kFirstYear, kLastYear);
    month = std::clamp(month, 1, 12);
    FDaysInMonth = DaysInMonth(year, month);
    // Example: SetDate(2023, 2, 31) shows 28 February. The selection fields are left unchanged.
    day = std::clamp(day, 1, FDaysInMonth);
    FDate = EncodeDate(year, month, day);
    FShowYear = year;
    FShowMonth = month;
    FShowDay = day;
    FFirstCol = DayOfTheWeek(EncodeDate(year, month, 1));
    Repaint();
}

void TXMonthPage::WDate(TDateTime value)
{
    // Init comes first so that a date set before the page is shown is not later overwritten by
    // Init's today. FOrigDate is the date Escape returns to.
    Init();
    SelectAndShow(value);
    FOrigDate = value;
}

int TXMonthPage::WorkDay() const
{
    // A selection kept from a longer month takes the shown month's last day.
    const int day = FSelDay >= 1 ? FSelDay : FShowDay;
    // Example: a selected 31 seen in a 30-day month gives 30. After the today line or the menu,
    // FSelDay is -1 and FShowDay is used.
    return std::clamp(day, 1, DaysInMonth(FShowYear, FShowMonth));
}

void TXMonthPage::EndPage()
{
    if (FDropDown) {
        if (auto* form = dynamic_cast<TForm*>(Parent()))
            form->Close();
    } else {
        SetVisible(false);
    }
}

// With no handler, nothing happens and the page stays. The handler may clear hide to keep the page
// open; force (Enter, double-click) ends it anyway.
void TXMonthPage::DoSelect(bool force)
{
    if (!OnSelectDate)
        return;
    Init();
    FDate = EncodeDate(FShowYear, FShowMonth, WorkDay());
    bool hide = true;
    // A copy: the handler may replace the page's handler while it runs.
    TSelDateEvent handler = OnSelectDate;
    handler(this, FDate, DmyText(FDate), hide);
    if (hide || force)
        EndPage();
}

void TXMonthPage::DateShift(int days)
{
    Init();
    // The range's ends hold: the selection never wraps to the other end.
    FDate = WithinPageYears(EncodeDate(FShowYear, FShowMonth, WorkDay()) + days);
    SelectAndShow(FDate);
}

void TXMonthPage::SelectAndShow(TDateTime date)
{
    const DateParts p = DecodeDateTime(date);
    // The date becomes both selected and shown; SetDate clamps the shown parts and repaints.
    FSelDay = FShowDay = p.Day;
    FSelMonth = FShowMonth = p.Month;
    FSelYear = FShowYear = p.Year;
    SetDate(FSelYear, FSelMonth, FSelDay);
    DrawDay(FShowDay, FShowDay == FHotDay);
}

void TXMonthPage::MouseDown(TMouseButton button, TShiftState, int x, int y)
{
    Init();
    const int d = Coord2Idx(x, y);
    // A click anywhere first closes an open year list and applies its year.
    if (FYearCombo && FYearCombo->Visible()) {
        CloseYearList();
        FShowYear = ListYear();
        SetDate(FShowYear, FShowMonth, FShowDay);
    }
    const POINT at{x, y};
    const RECT todayLine{0, FBodyRect.bottom - FCellH, FBodyRect.right, FBodyRect.bottom};
    // The today line shows today's month and clears both the selection and the hot day.
    if (PtInRect(&todayLine, at)) {
        FSelDay = -1;
        FHotDay = -1;
        SetDate(FTodayYear, FTodayMonth, FTodayDay);
        return;
    }
    const bool inTitle = PtInRect(&FTitleRect, at);
    // Day cells and the title do not overlap, so any button on a valid day selects it; only a left
    // click on the title opens the year list or the month menu.
    if ((button != mbLeft || !inTitle) && d >= 1 && d <= FDaysInMonth) {
        // The old mark goes from the screen before the new one is drawn.
        if (FSelMonth == FShowMonth && FSelYear == FShowYear && FSelDay != d) {
            // Setting FSelMonth to 0 makes IsSelected false, so the old day is redrawn without its
            // ellipse.
            FSelMonth = 0;
            DrawDay(FSelDay, FSelDay == FHotDay);
        }
        FSelYear = FShowYear;
        FSelMonth = FShowMonth;
        FSelDay = d;
        DrawDay(d, d == FHotDay);
        DoSelect(false);
    } else if (button == mbLeft && PtInRect(&FYearRect, at)) {
        OpenYearList();
    } else if (button == mbLeft && inTitle) {
        POINT screen = at;
        ClientToScreen(Handle(), &screen);
        FMonthMenu->Popup(screen.x, screen.y);
    }
}

void TXMonthPage::MouseMove(TShiftState, int x, int y)
{
    // FHotDay keeps even off-grid values, so further moves within the same spot redraw nothing.
    const int d = Coord2Idx(x, y);
    if (d == FHotDay)
        return;
    if (FHotDay > 0)
        DrawDay(FHotDay, false);
    FHotDay = d;
    DrawDay(d, true);
}

void TXMonthPage::DblClick() { DoSelect(true); }

LRESULT TXMonthPage::WMGetDlgCode(const MSG*)
{
    // Asks for arrows, Tab and characters so that KeyDown receives them instead of the dialog.
    return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS | DLGC_BUTTON;
}

void TXMonthPage::KeyDown(WORD& key, TShiftState shift)
{
    Init();
    switch (key) {
    case VK_TAB:
        // Shift+Tab retraces the form's Tab walk: back to the control before
        // the page (the right arrow when the page stands alone).
        if (shift.Contains(ssShift))
            SendMessageW(GetAncestor(Handle(), GA_ROOT), WM_NEXTDLGCTL, TRUE, FALSE);
        else if (FBtnLeft)
            FBtnLeft->SetFocus();
        break;
    case VK_RETURN:
        DoSelect(true);
        break;
    // Escape restores FOrigDate and reports it; the handler's hide flag is ignored and the page
    // always ends.
    case VK_ESCAPE:
        FDate = FOrigDate;
        if (OnSelectDate) {
            bool ignored = true;
            TSelDateEvent handler = OnSelectDate;
            handler(this, FDate, DmyText(FDate), ignored);
        }
        EndPage();
        break;
    // Space selects, but the page ends only if the handler leaves hide set.
    case VK_SPACE:
    case VK_NUMPAD5:
        DoSelect(false);
        break;
    case VK_LEFT:
    case VK_NUMPAD4:
        DateShift(-1);
        break;
    case VK_RIGHT:
    case VK_NUMPAD6:
        DateShift(1);
        break;
    case VK_UP:
    case VK_NUMPAD8:
        DateShift(-7);
        break;
    case VK_DOWN:
    case VK_NUMPAD2:
        DateShift(7);
        break;
    }
}

void TXMonthPage::StepMonths(int months)
{
    // Only the year and month of the stepped date are used; the day is FShowDay, clamped by
    // SetDate. Example: showing 31 January and stepping +1 shows 28 February in a common year. A
    // year past kLastYear is clamped there.
    FDate = IncMonth(WithinPageYears(FDate), months);
    const DateParts p = DecodeDateTime(FDate);
    SetDate(p.Year, p.Month, 0);
}

void TXMonthPage::LMonClick(TControl&) { StepMonths(-1); }

void TXMonthPage::RMonClick(TControl&) { StepMonths(1); }

void TXMonthPage::ButtonKeyDown(TControl&, WORD& key, TShiftState)
{
    // Escape on an arrow returns the keyboard to the page.
    if (key == VK_ESCAPE)
        SetFocus();
}

void TXMonthPage::PopupMenuItemsClick(TMenuItem& sender)
{
    FSelDay = -1;
    FHotDay = -1;
    // The item's tag is its month number; the selection and the hot day are cleared, as with the
    // today line.
    SetDate(FShowYear, sender.Tag, 0);
}

void TXMonthPage::OpenYearList()
{
    // The list spans 100 years on either side of the shown year; for example, 2024 gives 1924 to
    // 2124, with index 100 as the shown year. This can reach outside kFirstYear..kLastYear, which
    // SetDate clamps later.
    FYearUpDown->SetRange(FShowYear - 100, FShowYear + 100);
    FYearUpDown->SetPosition(FShowYear);
    FYearCombo->Clear();
    for (int year = FYearUpDown->Min(); year <= FYearUpDown->Max(); ++year)
        FYearCombo->AddItem(IntToStr(year));
    FYearCombo->SetItemIndex(FShowYear - FYearUpDown->Min());
    FYearCombo->SetVisible(true);
    FYearUpDown->SetVisible(true);
    FYearCombo->SetFocus();
    FSkipSelect = false;
}

void TXMonthPage::CloseYearList()
{
    // Focus is read before hiding, because hiding the list moves the focus.
    const HWND focus = GetFocus();
    const bool hadFocus =
        FYearCombo->HandleAllocated() && (focus == FYearCombo->Handle() || IsChild(FYearCombo->Handle(), focus));
    FYearCombo->SetVisible(false);
    FYearUpDown->SetVisible(false);
    // The keyboard stays with the page, not with a hidden list.
    if (hadFocus)
        SetFocus();
}

int TXMonthPage::ListYear() const
{
    // INT_MIN marks text that is not a number, which falls back to the up-down's position. A typed
    // year is clamped to the list's range; for example, "3000" in 1924..2124 gives 2124.
    const int typed = StrToIntDef(FYearCombo->Text(), INT_MIN);
    if (typed == INT_MIN)
        return FYearUpDown->Position();
    return std::clamp(typed, FYearUpDown->Min(), FYearUpDown->Max());
}

void TXMonthPage::ComboBoxKeyPress(TControl& sender, char& key)
{
    // Enter applies the year. Escape closes the list without applying it and sets FSkipSelect, so
    // the next OnSelect is ignored once.
    if (key == 13) {
        key = 0;
        ComboBoxSelect(sender);
    } else if (key == 27) {
        FYearCombo->SetDroppedDown(false);
        CloseYearList();
        key = 0;
        FSkipSelect = true;
        SetFocus();
    }
}

void TXMonthPage::ComboBoxSelect(TControl&)
{
    if (FSkipSelect) {
        FSkipSelect = false;
        return;
    }
    const int year = ListYear();
    CloseYearList();
    FShowYear = year;
    SetDate(FShowYear, FShowMonth, FShowDay);
}
