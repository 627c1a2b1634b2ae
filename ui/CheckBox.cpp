/*
 * Implements the check box's window: a BUTTON with BS_AUTOCHECKBOX, with its text optionally on
 * the left. When FocusRing is set, the window also has a non-client ring FocusRingWidth pixels
 * wide round the box. WndProc then shrinks the client area by the ring and paints the ring itself
 * in place of the system frame. It repaints the ring whenever the focus comes or goes, with the
 * dotted focus mark on it while the box has the focus.
 */
#include "ui/CheckBox.h"

#include "ui/Canvas.h"
#include "ui/Gdi.h"

void TCheckBox::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = L"BUTTON";
    p.Style |= WS_TABSTOP | BS_AUTOCHECKBOX;
    if (leftText_)
        p.Style |= BS_LEFTTEXT;
}

void TCheckBox::SetLeftText(bool value)
{
    leftText_ = value;
    if (!HandleAllocated())
        return;
    LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_STYLE);
    // BS_LEFTTEXT is switched on the live window's style; the repaint shows the caption on its new
    // side.
    style = value ? style | BS_LEFTTEXT : style & ~LONG_PTR(BS_LEFTTEXT);
    SetWindowLongPtrW(Handle(), GWL_STYLE, style);
    Invalidate();
}

void TCheckBox::CreateWnd()
{
    TCheckableButton::CreateWnd();
    // The window was made before this object heard its messages: its frame
    // is asked for again, now with the ring.
    if (focusRing_)
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TCheckBox::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!focusRing_)
        return TCheckableButton::WndProc(msg, wParam, lParam);
    switch (msg) {
    case WM_NCCALCSIZE: {
        // The ring is the window's frame: the system draws the box inside it.
        RECT* client = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        // With a ring of 2, a window 20 wide gets a client area 16 wide, starting 2 pixels in.
        InflateRect(client, -FocusRingWidth, -FocusRingWidth);
        return 0;
    }
    case WM_NCPAINT:
        PaintFocusRing();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // The base handler runs first so that GetFocus already reports the new state when the ring
        // is painted.
        const LRESULT result = TCheckableButton::WndProc(msg, wParam, lParam);
        PaintFocusRing();
        return result;
    }
    }
    return TCheckableButton::WndProc(msg, wParam, lParam);
}

void TCheckBox::PaintFocusRing()
{
    WindowDC dc = WindowDC::WholeWindow(Handle());
    RECT window;
    GetWindowRect(Handle(), &window);
    const RECT ring{0, 0, window.right - window.left, window.bottom - window.top};
    // Only the ring is painted: the client part is clipped out so that the system-drawn box is not
    // painted over.
    ExcludeClipRect(dc.Get(), FocusRingWidth, FocusRingWidth, ring.right - FocusRingWidth, ring.bottom - FocusRingWidth);
    FillRect(dc.Get(), &ring, CachedBrush(Color()));
    if (GetFocus() == Handle())
        TCanvas::DrawFocusMark(dc.Get(), ring);
}
