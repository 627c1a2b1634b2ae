/*
 * Stores the cells as rows, each a vector of Cell with one entry per column width, and paints them
 * itself. row_ is the current row and top_ the first row shown. SetRow moves row_ and scrolls it
 * into view through SetTopRow. SetTopRow clamps top_ and keeps the scroll bar in step. Keys,
 * clicks, the wheel and scroll-bar messages all end in one of these two.
 */
#include "ui/StringGrid.h"

#include <algorithm>

TStringGrid::TStringGrid(TComponent* owner, const TStringGridArgs& args)
    : TCustomControl(owner, args.Control), colWidths_(size_t(std::max(1, args.ColCount)), args.DefaultColWidth),
      rowHeight_(std::max(1, args.DefaultRowHeight))
{
    // Every row gets one cell per column; a negative row count gives no rows.
    rows_.assign(size_t(std::max(0, args.RowCount)), std::vector<Cell>(colWidths_.size()));
    Opaque = true;
}

void TStringGrid::FillCreateParams(CreateParamsW& p) { p.Style |= WS_TABSTOP | WS_VSCROLL; }

void TStringGrid::CreateWnd() { UpdateScrollBar(); }

void TStringGrid::SetColCount(int count)
{
    count = std::max(1, count);
    // New columns take the last column's width: widths [40,80] widened to 4 columns give
    // [40,80,80,80].
    colWidths_.resize(size_t(count), colWidths_.empty() ? 64 : colWidths_.back());
    for (auto& row : rows_)
        row.resize(size_t(count));
    Invalidate();
}

void TStringGrid::SetRowCount(int count)
{
    rows_.resize(size_t(std::max(0, count)), std::vector<Cell>(colWidths_.size()));
    // When rows are removed, the current row moves to the last row left, or to 0 when none are
    // left.
    row_ = std::clamp(row_, 0, std::max(0, RowCount() - 1));
    SetTopRow(top_);
    UpdateScrollBar();
    Invalidate();
}

void TStringGrid::SetCells(int col, int row, const AnsiString& text)
{
    rows_.at(size_t(row)).at(size_t(col)).Text = text;
    Invalidate();
}

void TStringGrid::SetObjects(int col, int row, intptr_t object)
{
    rows_.at(size_t(row)).at(size_t(col)).Object = object;
    Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    rowHeight_ = std::max(1, height);
    UpdateScrollBar();
    Invalidate();
}

void TStringGrid::SetColWidths(int col, int width)
{
    colWidths_.at(size_t(col)) = std::max(0, width);
    Invalidate();
}

// Counts whole rows only: a 100-pixel client with 24-pixel rows gives 4.
int TStringGrid::VisibleRowCount() const { return std::max(1, ClientHeight() / rowHeight_); }

RECT TStringGrid::CellRect(int col, int row) const
{
    int left = 0;
    for (int c = 0; c < col; ++c)
        left += colWidths_[size_t(c)];
    const int top = (row - top_) * rowHeight_;
    return {left, top, left + colWidths_.at(size_t(col)), top + rowHeight_};
}

void TStringGrid::SetTopRow(int top)
{
    // The top row stops where the last row reaches the bottom: 10 rows with 4 visible allow tops 0
    // to 6.
    const int most = std::max(0, RowCount() - VisibleRowCount());
    top = std::clamp(top, 0, most);
    if (top == top_)
        return;
    top_ = top;
    UpdateScrollBar();
    Invalidate();
}

void TStringGrid::SetRow(int row)
{
    if (RowCount() == 0)
        return;
    row = std::clamp(row, 0, RowCount() - 1);
    if (row != row_) {
        row_ = row;
        Invalidate();
    }
    // Scrolls only as far as needed. With top 0, 4 visible rows and row 5, the top becomes 2.
    if (row_ < top_)
        SetTopRow(row_);
    else if (row_ >= top_ + VisibleRowCount())
        SetTopRow(row_ - VisibleRowCount() + 1);
}

void TStringGrid::UpdateScrollBar()
{
    if (!HandleAllocated())
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = std::max(0, RowCount() - 1);
    // The page size makes the thumb show the share of rows in view. SIF_DISABLENOSCROLL greys the
    // bar rather than hiding it when all rows fit.
    si.nPage = UINT(VisibleRowCount());
    si.nPos = top_;
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

void TStringGrid::Resize()
{
    SetTopRow(top_);
    UpdateScrollBar();
    Invalidate();
}

void TStringGrid::Paint()
{
    TCanvas& canvas = *Canvas();
    RECT client;
    GetClientRect(Handle(), &client);
    for (int row = top_; row < RowCount(); ++row) {
        const RECT line = CellRect(0, row);
        // Stops at the first row that starts below the client area.
        if (line.top >= client.bottom)
            break;
        for (int col = 0; col < ColCount(); ++col) {
            const RECT rect = CellRect(col, row);
            const TGridDrawState state{row == row_, row == row_ && Focused()};
            canvas.Font = Font();
            if (OnDrawCell) {
                // With OnDrawCell set, the handler draws the whole cell on the grid's colour and
                // font.
                canvas.BrushColor = Color();
                OnDrawCell(*this, canvas, col, row, rect, state);
                continue;
            }
            canvas.BrushColor = state.Selected ? clHighlight : Color();
            if (state.Selected)
                canvas.Font.Color = clHighlightText;
            canvas.FillRect(rect);
            canvas.TextOut(rect.left + 2, rect.top + 2, Cells(col, row));
        }
    }
    // What lies below and right of the cells.
    int right = 0;
    for (int w : colWidths_)
        right += w;
    // The shown rows end here; the space below them is filled with the grid's colour.
    const int bottom = (RowCount() - top_) * rowHeight_;
    canvas.BrushColor = Color();
    if (right < client.right)
        canvas.FillRect({right, 0, client.right, client.bottom});
    if (bottom < client.bottom)
        canvas.FillRect({0, std::max(0, bottom), client.right, client.bottom});
}

void TStringGrid::MouseDown(TMouseButton button, TShiftState, int, int y)
{
    if (button == mbLeft && y >= 0) {
        // The row comes from y alone: y = 50 with 24-pixel rows and top 3 gives row 5.
        const int row = top_ + y / rowHeight_;
        if (row < RowCount())
            SetRow(row);
    }
}

void TStringGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(*this);
}

bool TStringGrid::DoMouseWheel(TShiftState, int delta, POINT)
{
    // One wheel notch (120) scrolls three rows, and a positive delta scrolls up.
    SetTopRow(top_ - delta / WHEEL_DELTA * 3);
    return true;
}

void TStringGrid::KeyDown(WORD& key, TShiftState)
{
    switch (key) {
    case VK_UP: SetRow(row_ - 1); break;
    case VK_DOWN: SetRow(row_ + 1); break;
    case VK_PRIOR: SetRow(row_ - VisibleRowCount()); break;
    case VK_NEXT: SetRow(row_ + VisibleRowCount()); break;
    case VK_HOME: SetRow(0); break;
    case VK_END: SetRow(RowCount() - 1); break;
    default: return;
    }
    key = 0;
}

LRESULT TStringGrid::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_VSCROLL: {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(Handle(), SB_VERT, &si);
        int top = top_;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= VisibleRowCount(); break;
        case SB_PAGEDOWN: top += VisibleRowCount(); break;
        case SB_THUMBTRACK:
        // The drag position is read from nTrackPos, which SIF_ALL asks GetScrollInfo to fill.
        case SB_THUMBPOSITION: top = si.nTrackPos; break;
        case SB_TOP: top = 0; break;
        // This may go past the end; SetTopRow clamps it to the last possible top.
        case SB_BOTTOM: top = RowCount(); break;
        }
        SetTopRow(top);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The current row is drawn by whether the grid has the focus, so focus changes repaint.
        Invalidate();
        break;
    }
    return TCustomControl::WndProc(msg, wParam, lParam);
}
