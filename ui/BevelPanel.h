#pragma once
// A panel framed by an etched line (a raised inner and a lowered outer
// bevel, 2 pixels); its children are laid out inside the frame.
#include "ui/Gdi.h"
#include "ui/Panel.h"

class TBevelPanel : public TPanel {
public:
    explicit TBevelPanel(TComponent* owner, const TControlArgs& args = {}) : TPanel(owner, args) {}
    static constexpr int BevelWidth = 2;

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_NCCALCSIZE) {
            RECT& r = wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : *reinterpret_cast<RECT*>(lParam);
            InflateRect(&r, -BevelWidth, -BevelWidth);
            if (r.right < r.left)
                r.right = r.left;
            if (r.bottom < r.top)
                r.bottom = r.top;
            return 0;
        }
        if (msg == WM_NCPAINT) {
            WindowDC dc = WindowDC::WholeWindow(Handle());
            RECT r{0, 0, Width(), Height()};
            DrawEdge(dc.Get(), &r, EDGE_ETCHED, BF_RECT);
            return 0;
        }
        return TPanel::WndProc(msg, wParam, lParam);
    }
};
