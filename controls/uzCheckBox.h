#pragma once
// A check box with a bilingual caption and hint; both boxes fire the one
// OnLangChange, whose handler tells them apart by the sender.
#include "controls/UZLangBox.h"
#include "ui/CheckBox.h"

#include <memory>

class TZCheckBox : public TCheckBox {
public:
    explicit TZCheckBox(TComponent* owner, const TCheckBoxArgs& args = {});

    TLangEvent OnLangChange;
    TZLangBox& CaptionL() { return *captionL_; }
    TZLangBox& HintL() { return *hintL_; }

private:
    std::unique_ptr<TZLangBox> captionL_;
    std::unique_ptr<TZLangBox> hintL_;
};
