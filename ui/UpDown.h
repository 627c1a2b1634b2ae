#pragma once
// A pair of arrow buttons that steps a number between Min and Max and
// writes it into its buddy control (Associate), at whose right edge it
// stands.
#include "ui/Control.h"

struct TUpDownArgs {
    TControlArgs Control; // no size: 17 by 21
    int Min = 0, Max = 100, Position = 0;
    bool Thousands = true; // a separator between thousands in the buddy's text
};

class TUpDown : public TControl {
public:
    using CreateArgs = TUpDownArgs;
    explicit TUpDown(TComponent* owner, const TUpDownArgs& args = {});

    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetRange(int min, int max);
    // The number it holds (the window's own, which follows the buddy's text
    // while that is a number in the range).
    int Position() const;
    void SetPosition(int value);
    TControl* Associate() const { return buddy_; }
    void SetAssociate(TControl* buddy);

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;

private:
    int min_, max_, position_;
    bool thousands_;
    TControl* buddy_ = nullptr;
};
