#pragma once
// A control that draws itself and hears the mouse and the keyboard through
// virtual methods: Paint on a canvas, MouseDown/Move/Up, DblClick,
// DoMouseWheel, KeyDown, the dialog code and Resize. A click gives it the
// focus.
#include "ui/Canvas.h"
#include "ui/Control.h"

#include <optional>

enum TMouseButton { mbLeft, mbRight, mbMiddle };

class TCustomControl : public TControl {
public:
    explicit TCustomControl(TComponent* owner, const TControlArgs& args = {});

    // Repaints at once.
    void Repaint();

protected:
    // The canvas of the painting in progress, or of DrawingScope; null
    // outside both.
    TCanvas* Canvas() const { return canvas_; }
    // Gives Canvas() a canvas on the window for drawing outside a paint
    // (nothing when the window does not exist yet or a canvas is there).
    class DrawingScope {
    public:
        explicit DrawingScope(TCustomControl& control);
        ~DrawingScope();
        DrawingScope(const DrawingScope&) = delete;
        DrawingScope& operator=(const DrawingScope&) = delete;

    private:
        TCustomControl& control_;
        std::optional<TCanvas> own_;
    };

    virtual void Paint() {}
    virtual void Resize() {}
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y) {}
    virtual void MouseMove(TShiftState shift, int x, int y) {}
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y) {}
    virtual void DblClick() {}
    // True when the wheel was handled here; otherwise it goes to the parent.
    virtual bool DoMouseWheel(TShiftState shift, int delta, POINT mousePos) { return false; }
    virtual void KeyDown(WORD& key, TShiftState shift) {}
    // The answer to WM_GETDLGCODE.
    virtual LRESULT WMGetDlgCode(const MSG* msg) { return DLGC_WANTARROWS; }

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The mouse stays with the control while a button is held.
    bool CaptureMouse = false;
    // Paint covers the whole client area: no background erase before it.
    bool Opaque = false;

private:
    void MouseButton(TMouseButton button, bool down, WPARAM keys, LPARAM at);
    TCanvas* canvas_ = nullptr;
};
