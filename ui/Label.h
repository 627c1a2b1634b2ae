#pragma once
// A static text in its font and colour, on its parent's colour.
#include "ui/Control.h"

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner) : TControl(owner) { SetParentColor(true); }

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
