#pragma once
// A check box with its caption on its parent's colour, right or left of
// the box. A click by the user toggles it and fires OnClick.
#include "ui/CheckableButton.h"

struct TCheckBoxArgs {
    TControlArgs Control;
    bool Checked = false;
    bool LeftText = false; // the caption left of the box
};

class TCheckBox : public TCheckableButton {
public:
    using CreateArgs = TCheckBoxArgs;
    explicit TCheckBox(TComponent* owner, const TCheckBoxArgs& args = {})
        : TCheckableButton(owner, args.Control, args.Checked), leftText_(args.LeftText)
    {
    }

    bool LeftText() const { return leftText_; }
    void SetLeftText(bool value);

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void Clicked() override { checked_ = Checked(); }

private:
    bool leftText_ = false;
};
