/*
 * The checked state lives in checked_ until the window exists and in the window afterwards;
 * CreateWnd copies the kept state into the new window. Reflected turns a click notice into Clicked
 * and then OnClick, and answers the colour queries with PaintColours.
 */
#include "ui/CheckableButton.h"

void TCheckableButton::CreateWnd()
{
    SendMessageW(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckableButton::Checked() const
{
    if (HandleAllocated())
        return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    return checked_;
}

void TCheckableButton::SetChecked(bool value)
{
    checked_ = value;
    if (HandleAllocated())
        SendMessageW(Handle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckableButton::Reflected(UINT msg, WPARAM wParam, LPARAM, LRESULT& result)
{
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        Clicked();
        if (OnClick)
            OnClick(*this);
        result = 0;
        return true;
    }
    if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) {
        result = PaintColours(HDC(wParam));
        return true;
    }
    return false;
}
