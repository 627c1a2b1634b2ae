/*
 * Routes a window's raw messages to the virtual hooks of a self-drawn control and supplies the
 * canvas those hooks draw on. WM_PAINT wraps the paint DC in a TCanvas and points canvas_ at it
 * for the length of Paint, then restores the earlier value; DrawingScope sets canvas_ the same way
 * for drawing outside a paint. Presses and releases pass through MouseButton, which handles focus
 * and capture before MouseDown or MouseUp. Messages not handled here fall through to
 * TControl::WndProc.
 */
#include "ui/CustomControl.h"

#include <windowsx.h>

TCustomControl::TCustomControl(TComponent* owner, const TControlArgs& args) : TControl(owner, args)
{
    SetColor(clWindow);
}

void TCustomControl::Repaint()
{
    Invalidate();
    Update();
}

TCustomControl::DrawingScope::DrawingScope(TCustomControl& control) : control_(control)
{
    // A canvas already in place (inside a paint or an outer scope) is kept, so nested drawing
    // shares it; own_ then stays empty and the destructor leaves canvas_ alone.
    if (control_.canvas_ || !control_.HandleAllocated())
        return;
    own_.emplace(TCanvas::ForWindow(control_.Handle()));
    // canvas_ points into own_ here, so the destructor must clear it before own_ goes.
    control_.canvas_ = &*own_;
}

TCustomControl::DrawingScope::~DrawingScope()
{
    // Only the scope that installed a canvas removes it; one that found a canvas already there
    // leaves it to its owner.
    if (own_)
        control_.canvas_ = nullptr;
}

void TCustomControl::MouseButton(TMouseButton button, bool down, WPARAM keys, LPARAM at)
{
    // These macros keep the sign, so a point left of or above the client area, which a captured
    // mouse can report, comes out negative.
    const int x = GET_X_LPARAM(at), y = GET_Y_LPARAM(at);
    if (down) {
        // The press focuses the control first, so MouseDown already runs with the focus here and
        // the keys that follow reach KeyDown.
        if (!Focused())
            SetFocus();
        if (CaptureMouse)
            SetCapture(Handle());
        MouseDown(button, MouseShiftState(keys), x, y);
    } else {
        // Capture is released only while this window still holds it; a window that took the
        // capture meanwhile keeps it.
        if (CaptureMouse && GetCapture() == Handle())
            ReleaseCapture();
        MouseUp(button, MouseShiftState(keys), x, y);
    }
}

LRESULT TCustomControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Handle(), &ps);
        // PaintEnd's destructor restores the outer canvas and calls EndPaint even when Paint
        // throws, so canvas_ never outlives the local canvas it points at.
        struct PaintEnd {
            TCustomControl& self;
            PAINTSTRUCT& ps;
            TCanvas* outer;
            ~PaintEnd()
            {
                self.canvas_ = outer;
                EndPaint(self.Handle(), &ps);
            }
        } end{*this, ps, canvas_};
        TCanvas canvas(dc);
        canvas.Font = Font();
        canvas_ = &canvas;
        Paint();
        return 0;
    }
    case WM_ERASEBKGND:
        // Returning 1 reports the background as erased, so an opaque control's Paint draws over
        // the old pixels without a flash of the class background first.
        if (Opaque)
            return 1;
        break;
    case WM_SIZE:
        // The base procedure handles WM_SIZE before Resize runs, so Resize sees whatever the base
        // did with the new size.
        TControl::WndProc(msg, wParam, lParam);
        Resize();
        return 0;
    case WM_LBUTTONDOWN: MouseButton(mbLeft, true, wParam, lParam); return 0;
    case WM_RBUTTONDOWN: MouseButton(mbRight, true, wParam, lParam); return 0;
    case WM_MBUTTONDOWN: MouseButton(mbMiddle, true, wParam, lParam); return 0;
    case WM_LBUTTONUP: MouseButton(mbLeft, false, wParam, lParam); return 0;
    case WM_RBUTTONUP: MouseButton(mbRight, false, wParam, lParam); return 0;
    case WM_MBUTTONUP: MouseButton(mbMiddle, false, wParam, lParam); return 0;
    case WM_LBUTTONDBLCLK:
        // The first press of the double click came as a press of its own.
        if (!Focused())
            SetFocus();
        DblClick();
        return 0;
    // A right or middle double click goes on as a plain press, so MouseDown sees it like the
    // first; only the left one becomes DblClick.
    case WM_RBUTTONDBLCLK: MouseButton(mbRight, true, wParam, lParam); return 0;
    case WM_MBUTTONDBLCLK: MouseButton(mbMiddle, true, wParam, lParam); return 0;
    case WM_MOUSEMOVE:
        MouseMove(MouseShiftState(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSEWHEEL:
        // When DoMouseWheel returns false the message falls through to the base procedure.
        if (DoMouseWheel(MouseShiftState(GET_KEYSTATE_WPARAM(wParam)), GET_WHEEL_DELTA_WPARAM(wParam),
                         POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            return 0;
        break;
    case WM_KEYDOWN: {
        // KeyDown takes the key by reference, but whatever it leaves there is not read here: the
        // message counts as handled either way.
        WORD key = WORD(wParam);
        KeyDown(key, KeyboardShiftState());
        return 0;
    }
    case WM_GETDLGCODE:
        // For WM_GETDLGCODE, lParam points to the MSG under consideration, and may be null.
        return WMGetDlgCode(reinterpret_cast<const MSG*>(lParam));
    }
    return TControl::WndProc(msg, wParam, lParam);
}
