#pragma once
// A picture control that shows an icon (borrowed: a stock icon or one that
// outlives the control).
#include "ui/Control.h"

struct TImageArgs {
    TControlArgs Control;
    HICON Icon = nullptr; // borrowed, as SetIcon's
};

class TImage : public TControl {
public:
    using CreateArgs = TImageArgs;
    explicit TImage(TComponent* owner, const TImageArgs& args = {}) : TControl(owner, args.Control), icon_(args.Icon)
    {
        SetParentColor(true);
    }

    void SetIcon(HICON icon);
    HICON Icon() const { return icon_; }

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;

private:
    HICON icon_ = nullptr;
};
