#include "ui/RadioButton.h"

void TRadioButton::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = L"BUTTON";
    p.Style |= WS_TABSTOP | BS_RADIOBUTTON;
}

void TRadioButton::CreateWnd() { SendMessageW(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0); }

bool TRadioButton::Checked() const
{
    if (HandleAllocated())
        return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    return checked_;
}

void TRadioButton::SetChecked(bool value)
{
    checked_ = value;
    if (HandleAllocated())
        SendMessageW(Handle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!value || !Parent())
        return;
    // One of a parent's radio buttons is checked at a time.
    for (TControl* sibling : Parent()->Controls())
        if (auto* radio = dynamic_cast<TRadioButton*>(sibling); radio && radio != this && radio->Checked())
            radio->SetChecked(false);
}

bool TRadioButton::Reflected(UINT msg, WPARAM wParam, LPARAM, LRESULT& result)
{
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        SetChecked(true);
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
