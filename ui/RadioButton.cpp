#include "ui/RadioButton.h"

void TRadioButton::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = L"BUTTON";
    p.Style |= WS_TABSTOP | BS_RADIOBUTTON;
}

void TRadioButton::SetChecked(bool value)
{
    TCheckableButton::SetChecked(value);
    if (!value || !Parent())
        return;
    // One of a parent's radio buttons is checked at a time.
    for (TControl* sibling : Parent()->Controls())
        if (auto* radio = dynamic_cast<TRadioButton*>(sibling); radio && radio != this && radio->Checked())
            radio->SetChecked(false);
}
