#pragma once
// A flat tool button that shows a picture (its glyph) instead of a caption.
// It is no tab stop; a click fires OnClick. The glyph's bottom-left pixel
// gives the colour that is left out when it is drawn.
#include "ui/Bitmap.h"
#include "ui/Control.h"

struct TSpeedButtonArgs {
    TControlArgs Control; // without a size: 23 x 22
};

class TSpeedButton : public TControl {
public:
    using CreateArgs = TSpeedButtonArgs;
    explicit TSpeedButton(TComponent* owner, const TSpeedButtonArgs& args = {});

    const TBitmap& Glyph() const { return glyph_; }
    // The button owns the picture from now on and shows it at once.
    void SetGlyph(TBitmap glyph);
    void Click();

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void FillCreateParams(CreateParamsW& p) override;

private:
    void Draw(const DRAWITEMSTRUCT& item) const;
    TBitmap glyph_;
};
