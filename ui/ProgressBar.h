#pragma once
// A progress bar with a 32-bit range.
#include "ui/Control.h"

struct TProgressBarArgs {
    TControlArgs Control;
    int Min = 0, Max = 100, Position = 0;
};

class TProgressBar : public TControl {
public:
    using CreateArgs = TProgressBarArgs;
    explicit TProgressBar(TComponent* owner, const TProgressBarArgs& args = {}) : TControl(owner, args.Control)
    {
        SetRange(args.Min, args.Max);
        SetPosition(args.Position);
    }

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetRange(int min, int max);
    void SetPosition(int position);
    // Between these, positions are kept and not drawn (the control draws
    // each one at once); EndUpdate shows the last.
    void BeginUpdate();
    void EndUpdate();

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;

private:
    int min_ = 0, max_ = 100, position_ = 0;
    int updateCount_ = 0;
};
