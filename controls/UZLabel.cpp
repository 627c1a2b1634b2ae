/*
 * A TLabel whose Caption is bound to one language box.
 */
#include "controls/UZLabel.h"

TZLabel::TZLabel(TComponent* owner, const TLabelArgs& args) : TLabel(owner, args)
{
    captionL_ = std::make_unique<TZLangBox>(this, &OnLangChange, "Caption");
}
