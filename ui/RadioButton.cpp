#include "ui/RadioButton.h"

#include <algorithm>
#include <vector>

void TRadioButton::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = L"BUTTON";
    // The automatic kind checks itself when clicked; its window keeps the
    // tab stop on the checked one of the group.
    p.Style |= WS_TABSTOP | BS_AUTORADIOBUTTON;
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

TRadioButton* TRadioButton::Neighbour(bool forward)
{
    if (!Parent())
        return this;
    std::vector<TRadioButton*> group;
    for (TControl* sibling : Parent()->Controls())
        if (auto* radio = dynamic_cast<TRadioButton*>(sibling);
            radio && (radio == this || (radio->Visible() && radio->Enabled() && radio->HandleAllocated())))
            group.push_back(radio);
    const auto at = std::find(group.begin(), group.end(), this) - group.begin();
    const auto n = std::ssize(group);
    return group[size_t((at + (forward ? 1 : n - 1)) % n)];
}

LRESULT TRadioButton::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The group's arrows are its own: the dialog keys would follow the
    // window order past the group's end.
    if (msg == WM_GETDLGCODE)
        return TCheckableButton::WndProc(msg, wParam, lParam) | DLGC_WANTARROWS;
    if (msg == WM_KEYDOWN && (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN)) {
        TRadioButton* next = Neighbour(wParam == VK_RIGHT || wParam == VK_DOWN);
        if (next != this) {
            next->SetFocus();
            SendMessageW(next->Handle(), BM_CLICK, 0, 0);
        }
        return 0;
    }
    return TCheckableButton::WndProc(msg, wParam, lParam);
}
