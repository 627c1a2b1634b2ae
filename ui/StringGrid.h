#pragma once
// A grid of text cells whose rows are chosen whole: a current row moved by
// the arrow keys, Page Up/Down, Home, End, a click or the wheel; a vertical
// scroll bar when the rows do not fit. Every cell keeps a text and an
// object (a number the program keeps with it). Without OnDrawCell a cell
// shows its text; with it the owner draws each cell. No fixed rows or
// columns and no grid lines: the grid shows its rows one under another.
#include "rtl/AnsiString.h"
#include "ui/CustomControl.h"

#include <cstdint>
#include <functional>
#include <vector>

struct TGridDrawState {
    bool Selected = false; // the current row
    bool Focused = false;  // ... and the grid has the focus
};

struct TStringGridArgs {
    TControlArgs Control;
    int ColCount = 1;
    int RowCount = 1;
    int DefaultRowHeight = 24;
    int DefaultColWidth = 64;
};

class TStringGrid : public TCustomControl {
public:
    using CreateArgs = TStringGridArgs;
    explicit TStringGrid(TComponent* owner, const TStringGridArgs& args = {});

    int ColCount() const { return int(colWidths_.size()); }
    void SetColCount(int count);
    int RowCount() const { return int(rows_.size()); }
    // Rows added are empty; the current row stays within the rows.
    void SetRowCount(int count);
    const AnsiString& Cells(int col, int row) const { return rows_.at(size_t(row)).at(size_t(col)).Text; }
    void SetCells(int col, int row, const AnsiString& text);
    intptr_t Objects(int col, int row) const { return rows_.at(size_t(row)).at(size_t(col)).Object; }
    void SetObjects(int col, int row, intptr_t object);

    int DefaultRowHeight() const { return rowHeight_; }
    void SetDefaultRowHeight(int height);
    int ColWidths(int col) const { return colWidths_.at(size_t(col)); }
    void SetColWidths(int col, int width);

    // The current row; setting it scrolls it into view.
    int Row() const { return row_; }
    void SetRow(int row);
    int TopRow() const { return top_; }
    // Rows that fit whole in the client area (at least 1).
    int VisibleRowCount() const;
    // The cell's rectangle in client coordinates.
    RECT CellRect(int col, int row) const;

    using TDrawCellEvent = std::function<void(TStringGrid& sender, TCanvas& canvas, int col, int row, const RECT& rect,
                                              TGridDrawState state)>;
    TDrawCellEvent OnDrawCell;
    TNotifyEvent OnDblClick;

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState shift, int delta, POINT mousePos) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    struct Cell {
        AnsiString Text;
        intptr_t Object = 0;
    };
    void SetTopRow(int top);
    void UpdateScrollBar();
    std::vector<std::vector<Cell>> rows_;
    std::vector<int> colWidths_;
    int rowHeight_;
    int row_ = 0;
    int top_ = 0;
};
