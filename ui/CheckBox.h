#pragma once
// A check box with its caption on its parent's colour, right or left of
// the box. A click by the user toggles it and fires OnClick.
#include "ui/CheckableButton.h"

struct TCheckBoxArgs {
    TControlArgs Control;
    bool Checked = false;
    bool LeftText = false; // the caption left of the box
    // A check box without a caption has no text to frame: its window holds
    // a ring of FocusRingWidth pixels round the box, in its own colour,
    // where the focus frame is drawn clear of the box.
    bool FocusRing = false;
};

class TCheckBox : public TCheckableButton {
public:
    using CreateArgs = TCheckBoxArgs;
    static constexpr int FocusRingWidth = 2; // the frame's line and a free pixel
    explicit TCheckBox(TComponent* owner, const TCheckBoxArgs& args = {})
        : TCheckableButton(owner, args.Control, args.Checked), leftText_(args.LeftText), focusRing_(args.FocusRing)
    {
    }

    bool LeftText() const { return leftText_; }
    void SetLeftText(bool value);
    bool FocusRing() const { return focusRing_; }

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Clicked() override { checked_ = Checked(); }

private:
    void PaintFocusRing();
    bool leftText_ = false;
    bool focusRing_ = false;
};
