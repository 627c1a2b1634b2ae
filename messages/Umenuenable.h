#pragma once
// Enabling and disabling a form's menu items by name. A disabled item keeps
// its short cut in its Tag and shows none; enabling it brings it back.
#include "rtl/AnsiString.h"
#include "ui/Form.h"

// names: menu-item names separated by "#", each matched exactly (letter
// case included) against the form's own menu items in their order, so that
// a name acts on its first item only; an empty name matches the first item
// without a name. Names that match nothing are ignored.
void SetEnabledMenu(TForm* form, const AnsiString& names, bool enable);
