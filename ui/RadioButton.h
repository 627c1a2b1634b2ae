#pragma once
// A radio button built in code. Clicking it checks it, unchecks the radio
// buttons beside it on the same parent and fires OnClick. Tag carries a
// number for the handler (which of several choices it is).
#include "ui/Control.h"

struct TRadioButtonArgs {
    TControlArgs Control;
    bool Checked = false;
    int Tag = 0;
};

class TRadioButton : public TControl {
public:
    using CreateArgs = TRadioButtonArgs;
    explicit TRadioButton(TComponent* owner, const TRadioButtonArgs& args = {})
        : TControl(owner, args.Control), Tag(args.Tag), checked_(args.Checked)
    {
        SetParentColor(true);
    }

    int Tag = 0;
    bool Checked() const;
    void SetChecked(bool value);

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;

private:
    bool checked_ = false;
};
