#pragma once
// A label whose caption is bilingual: the form gives both texts through
// CaptionL, and the label shows the one of the language in force when it was
// created.
#include "controls/UZLangBox.h"
#include "ui/Label.h"

#include <memory>

class TZLabel : public TLabel {
public:
    explicit TZLabel(TComponent* owner, const TLabelArgs& args = {});

    TLangEvent OnLangChange;
    TZLangBox& CaptionL() { return *captionL_; }

private:
    std::unique_ptr<TZLangBox> captionL_;
};
