#pragma once
// A static text in its font and colour, on its parent's colour.
#include "ui/Control.h"

struct TLabelArgs {
    TControlArgs Control;
    bool WordWrap = false;
    bool Transparent = false;
    bool RightToLeft = false;
};

class TLabel : public TControl {
public:
    using CreateArgs = TLabelArgs;
    explicit TLabel(TComponent* owner, const TLabelArgs& args = {})
        : TControl(owner, args.Control), WordWrap(args.WordWrap), Transparent(args.Transparent),
          RightToLeft(args.RightToLeft)
    {
        SetParentColor(true);
    }

    bool WordWrap = false;
    bool Transparent = false;
    // Right-to-left reading order.
    bool RightToLeft = false;

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // The new text is drawn with the next paint, not at once: a label that
    // follows the work step by step must not cost a redraw per step.
    void SetCaption(const AnsiString& caption) override;

protected:
    void FillCreateParams(CreateParamsW& p) override;
};
