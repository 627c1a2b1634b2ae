#include "controls/UZLabel.h"

TZLabel::TZLabel(TComponent* owner) : TLabel(owner)
{
    captionL_ = std::make_unique<TZLangBox>(this, &OnLangChange, "Caption");
}
