#include "controls/uzCheckBox.h"

TZCheckBox::TZCheckBox(TComponent* owner) : TCheckBox(owner)
{
    captionL_ = std::make_unique<TZLangBox>(this, &OnLangChange, "Caption");
    hintL_ = std::make_unique<TZLangBox>(this, &OnLangChange, "Hint");
}
