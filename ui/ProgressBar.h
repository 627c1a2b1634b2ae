#pragma once
// A progress bar with a 32-bit range.
#include "ui/Control.h"

class TProgressBar : public TControl {
public:
    explicit TProgressBar(TComponent* owner) : TControl(owner) {}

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
