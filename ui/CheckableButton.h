#pragma once
// What a check box and a radio button share: a button window with a
// checked state (kept until the window exists), drawn on its parent's
// colour; a click by the user fires OnClick.
#include "ui/Control.h"

class TCheckableButton : public TControl {
public:
    TCheckableButton(TComponent* owner, const TControlArgs& args, bool checked)
        : TControl(owner, args), checked_(checked)
    {
        SetParentColor(true);
    }

    bool Checked() const;
    virtual void SetChecked(bool value);

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void CreateWnd() override;
    // The user clicked: the state to take before OnClick runs.
    virtual void Clicked() = 0;
    bool checked_ = false;
};
