/*
 * A static text control that answers its own colour message and repaints a changed caption in one
 * step.
 */
#include "ui/Label.h"

void TLabel::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = L"STATIC";
    // An ampersand is shown as written, not as an access letter.
    p.Style |= SS_NOPREFIX | (WordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
    if (RightToLeft)
        p.ExStyle |= WS_EX_RTLREADING | WS_EX_RIGHT;
}

bool TLabel::Reflected(UINT msg, WPARAM wParam, LPARAM, LRESULT& result)
{
    if (msg != WM_CTLCOLORSTATIC)
        return false;
    HDC dc = HDC(wParam);
    result = PaintColours(dc);
    // Without background fill and with the null brush, the parent's pixels show through.
    if (Transparent) {
        SetBkMode(dc, TRANSPARENT);
        result = LRESULT(GetStockObject(NULL_BRUSH));
    }
    return true;
}

void TLabel::SetCaption(const AnsiString& caption)
{
    if (!HandleAllocated() || !(GetWindowLongW(Handle(), GWL_STYLE) & WS_VISIBLE)) {
        TControl::SetCaption(caption);
        return;
    }
    // Drawing is suspended while the text changes, then one Invalidate repaints it; a hidden label
    // skips this.
    SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
    TControl::SetCaption(caption);
    SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
    Invalidate();
}
