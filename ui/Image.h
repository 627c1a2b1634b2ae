#pragma once
// A picture control: an icon (borrowed: a stock icon or one that outlives
// the control), or, made with Stretch, a bitmap of its own drawn stretched
// over the whole control.
#include "ui/Bitmap.h"
#include "ui/Control.h"

struct TImageArgs {
    TControlArgs Control;
    HICON Icon = nullptr; // borrowed, as SetIcon's
    bool Stretch = false; // the picture fills the control
};

class TImage : public TControl {
public:
    using CreateArgs = TImageArgs;
    explicit TImage(TComponent* owner, const TImageArgs& args = {})
        : TControl(owner, args.Control), icon_(args.Icon), stretch_(args.Stretch)
    {
        SetParentColor(true);
    }

    void SetIcon(HICON icon);
    HICON Icon() const { return icon_; }
    // The bitmap shown by a stretching image; it owns it from now on.
    void SetPicture(TBitmap picture);
    const TBitmap& Picture() const { return picture_; }
    bool Stretch() const { return stretch_; }

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;

private:
    HICON icon_ = nullptr;
    bool stretch_ = false;
    TBitmap picture_;
};
