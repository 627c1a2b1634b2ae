#pragma once
// A radio button built in code. The radio buttons of one parent are one
// group: clicking one checks it, unchecks the others and fires OnClick;
// the arrow keys move the focus through the group, round from the last to
// the first, and check the radio button they reach as a click does. Tab
// stops only at the checked one. Tag carries a number for the handler
// (which of several choices it is).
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
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Clicked() override { SetChecked(true); }

private:
    // The next (or previous) radio button of the group that can take the
    // focus, round the group; this one when there is none.
    TRadioButton* Neighbour(bool forward);
};
