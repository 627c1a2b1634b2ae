#pragma once
// A radio button built in code. Clicking it checks it, unchecks the radio
// buttons beside it on the same parent and fires OnClick. Tag carries a
// number for the handler (which of several choices it is).
#include "ui/CheckableButton.h"

struct TRadioButtonArgs {
    TControlArgs Control;
    bool Checked = false;
    int Tag = 0;
};

class TRadioButton : public TCheckableButton {
public:
    using CreateArgs = TRadioButtonArgs;
    explicit TRadioButton(TComponent* owner, const TRadioButtonArgs& args = {})
        : TCheckableButton(owner, args.Control, args.Checked), Tag(args.Tag)
    {
    }

    int Tag = 0;
    void SetChecked(bool value) override;

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void Clicked() override { SetChecked(true); }
};
