#pragma once
// A plain container filled with its colour. It is a control parent: the
// dialog keys' Tab goes into it to the controls it holds.
#include "ui/Control.h"

class TPanel : public TControl {
public:
    explicit TPanel(TComponent* owner, const TControlArgs& args = {}) : TControl(owner, args) {}

protected:
    void FillCreateParams(CreateParamsW& p) override
    {
        p.Style |= WS_CLIPCHILDREN;
        p.ExStyle |= WS_EX_CONTROLPARENT;
    }
};
