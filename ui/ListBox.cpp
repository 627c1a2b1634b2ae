/*
 * Keeps the lines and their values in a string list and gives the window only the texts, so the
 * lines outlive the window. CreateWnd fills each new window from that list. Each setter stores its
 * value first and passes it on only when a window exists. Queries made before there is a window
 * give fixed answers. BeginUpdate and EndUpdate nest through a counter, which WndProc also reads
 * so that paints still get through. Owner-drawn rows reach OnDrawItem through Reflected, which
 * also supplies the row height and the background brush.
 */
#include "ui/ListBox.h"

#include <algorithm>

void TListBox::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = L"LISTBOX";
    // LBS_HASSTRINGS keeps the texts in the window even when the rows are owner-drawn.
    p.Style |= WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_HASSTRINGS | WS_BORDER;
    if (HorizontalScroll)
        p.Style |= WS_HSCROLL;
    if (OwnerDrawFixed)
        p.Style |= LBS_OWNERDRAWFIXED;
    // Without this flag the window shrinks its height to whole rows; the default IntegralHeight of
    // false keeps the height as laid out.
    if (!IntegralHeight)
        p.Style |= LBS_NOINTEGRALHEIGHT;
}

void TListBox::CreateWnd()
{
    // A new window starts without the stored height, scroll width and lines, so all three are put
    // back from the fields and the item list.
    if (OwnerDrawFixed)
        SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, itemHeight_);
    for (const auto& item : items_.Items())
        AddToWindow(item.Text);
    SendMessageW(Handle(), LB_SETHORIZONTALEXTENT, WPARAM(scrollWidth_), 0);
}

// The items' objects stay in the item list, which the drawing reads; the
// window holds the texts only (each message to it costs, under Wine).
void TListBox::AddToWindow(const AnsiString& text)
{
    SendMessageW(Handle(), LB_ADDSTRING, 0, LPARAM(ToWide(text).c_str()));
}

int TListBox::AddItem(const AnsiString& text, intptr_t data)
{
    int index = items_.AddObject(text, data);
    if (HandleAllocated())
        AddToWindow(text);
    return index;
}

void TListBox::Clear()
{
    items_.Clear();
    if (HandleAllocated())
        SendMessageW(Handle(), LB_RESETCONTENT, 0, 0);
}

int TListBox::ItemIndex() const
{
    // This gives -1 both when there is no window and, from the window, when no line is selected.
    return HandleAllocated() ? int(SendMessageW(Handle(), LB_GETCURSEL, 0, 0)) : -1;
}

void TListBox::SetItemIndex(int index)
{
    // Without a window the selection is not kept, and a later window starts with none.
    if (HandleAllocated())
        SendMessageW(Handle(), LB_SETCURSEL, WPARAM(index), 0);
}

void TListBox::SetItemHeight(int height)
{
    itemHeight_ = height;
    if (HandleAllocated()) {
        SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, height);
        Invalidate();
    }
}

void TListBox::SetScrollWidth(int width)
{
    scrollWidth_ = width;
    if (HandleAllocated())
        SendMessageW(Handle(), LB_SETHORIZONTALEXTENT, WPARAM(width), 0);
}

int TListBox::TopIndex() const
{
    return HandleAllocated() ? int(SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0)) : 0;
}

void TListBox::BeginUpdate()
{
    // Only the first of nested calls stops the drawing; the count still rises when there is no
    // window.
    if (updateCount_++ == 0 && HandleAllocated())
        SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
}

void TListBox::EndUpdate()
{
    // Calls beyond the matching BeginUpdate are ignored; only the last one turns drawing back on
    // and repaints.
    if (updateCount_ > 0 && --updateCount_ == 0 && HandleAllocated()) {
        SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
        Invalidate();
    }
}

LRESULT TListBox::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Owner-drawn rows cover their part of the list: erased first, it would
    // show bare for a moment (until the rows come). Only the rest is erased.
    if (msg == WM_ERASEBKGND && OwnerDrawFixed) {
        RECT rest{};
        GetClientRect(Handle(), &rest);
        // Example: with 5 lines, top index 2 and item height 16, 3 rows cover the first 48 pixels,
        // so the erase starts at 48. It is capped at the bottom, which leaves nothing to erase in
        // a list 40 pixels high.
        const int rows = Count() - TopIndex();
        if (rows > 0)
            rest.top = std::min<LONG>(rest.bottom, LONG(rows) * itemHeight_);
        FillRect(HDC(wParam), &rest, CachedBrush(Color()));
        // Nonzero tells the window that the background has been erased.
        return 1;
    }
    // Painted while held, the list would show its bare background, and keep
    // showing it: the paint takes the region with it.
    if (msg == WM_PAINT && updateCount_ > 0) {
        DefaultProc(WM_SETREDRAW, TRUE, 0);
        const LRESULT result = TControl::WndProc(msg, wParam, lParam);
        DefaultProc(WM_SETREDRAW, FALSE, 0);
        return result;
    }
    return TControl::WndProc(msg, wParam, lParam);
}

bool TListBox::Reflected(UINT msg, WPARAM, LPARAM lParam, LRESULT& result)
{
    if (msg == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // An empty list still sends a draw with item -1 for its focus frame; that and any index
        // past the lines go to the default handling.
        if (int(dis->itemID) < 0 || int(dis->itemID) >= Count())
            return false;
        TOwnerDrawState state;
        state.Selected = (dis->itemState & ODS_SELECTED) != 0;
        state.Focused = (dis->itemState & ODS_FOCUS) != 0;
        if (OnDrawItem)
            OnDrawItem(*this, int(dis->itemID), dis->hDC, dis->rcItem, state);
        // The row counts as drawn even when there is no OnDrawItem.
        result = TRUE;
        return true;
    }
    if (msg == WM_MEASUREITEM) {
        // Every row gets the one stored height.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(itemHeight_);
        result = TRUE;
        return true;
    }
    if (msg == WM_CTLCOLORLISTBOX) {
        // The brush of the control's colour, clWindow unless changed, paints the list's
        // background.
        result = LRESULT(CachedBrush(Color()));
        return true;
    }
    return false;
}
