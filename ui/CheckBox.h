#pragma once
// A check box with its caption on its parent's colour. A click by the user
// toggles it and fires OnClick.
#include "ui/Control.h"

struct TCheckBoxArgs {
    TControlArgs Control;
    bool Checked = false;
    bool LeftText = false; // the caption left of the box
};

class TCheckBox : public TControl {
public:
    using CreateArgs = TCheckBoxArgs;
    explicit TCheckBox(TComponent* owner, const TCheckBoxArgs& args = {})
        : TControl(owner, args.Control), checked_(args.Checked), leftText_(args.LeftText)
    {
        SetParentColor(true);
    }

    bool Checked() const;
    void SetChecked(bool value);
    bool LeftText() const { return leftText_; }
    void SetLeftText(bool value);

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;

private:
    bool checked_ = false;
    bool leftText_ = false;
};
