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
