#pragma once
// A plain container filled with its colour.
#include "ui/Control.h"

class TPanel : public TControl {
public:
    explicit TPanel(TComponent* owner, const TControlArgs& args = {}) : TControl(owner, args) {}

protected:
    void FillCreateParams(CreateParamsW& p) override { p.Style |= WS_CLIPCHILDREN; }
};
