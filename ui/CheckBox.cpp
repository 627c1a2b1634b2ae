#include "ui/CheckBox.h"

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
    style = value ? style | BS_LEFTTEXT : style & ~LONG_PTR(BS_LEFTTEXT);
    SetWindowLongPtrW(Handle(), GWL_STYLE, style);
    Invalidate();
}

void TCheckBox::CreateWnd() { SendMessageW(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0); }

bool TCheckBox::Checked() const
{
    if (HandleAllocated())
        return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    return checked_;
}

void TCheckBox::SetChecked(bool value)
{
    checked_ = value;
    if (HandleAllocated())
        SendMessageW(Handle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckBox::Reflected(UINT msg, WPARAM wParam, LPARAM, LRESULT& result)
{
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        checked_ = Checked();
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
