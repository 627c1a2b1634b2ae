/*
 * Gives the check box two language boxes, for Caption and Hint, both reporting through
 * OnLangChange.
 */
#include "controls/uzCheckBox.h"

TZCheckBox::TZCheckBox(TComponent* owner, const TCheckBoxArgs& args) : TCheckBox(owner, args)
{
    captionL_ = std::make_unique<TZLangBox>(this, &OnLangChange, "Caption");
    hintL_ = std::make_unique<TZLangBox>(this, &OnLangChange, "Hint");
}
