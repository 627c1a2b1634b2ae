#pragma once
// A picture control that shows an icon (borrowed: a stock icon or one that
// outlives the control).
#include "ui/Control.h"

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner) : TControl(owner) { SetParentColor(true); }

    void SetIcon(HICON icon);
    HICON Icon() const { return icon_; }

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;

private:
    HICON icon_ = nullptr;
};
