/*
 * Enables or disables a form's menu items chosen by name, parking each disabled item's short cut
 * in its Tag so that enabling can restore it. Each name is removed from the working list once it
 * is matched. The scan therefore stops as soon as every name is used, and later items with the
 * same name are left untouched.
 */
#include "messages/Umenuenable.h"

#include "messages/Utextlist.h"
#include "ui/MenuItem.h"

namespace {

int IndexOfExact(const TStringList& list, const AnsiString& name)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] == name)
            return i;
    return -1;
}

} // namespace

void SetEnabledMenu(TForm* form, const AnsiString& names, bool enable)
{
    if (!form)
        return;
    TStringList list;
    CrtStringList(list, names, '#');
    for (int i = 0; i < form->ComponentCount() && list.Count() > 0; ++i) {
        auto* item = dynamic_cast<TMenuItem*>(form->Components(i));
        if (!item)
            continue;
        const int at = IndexOfExact(list, item->Name);
        if (at < 0)
            continue;
        // The short cut moves only on a change of state, so disabling twice cannot overwrite the
        // saved one with scNone. On enabling, a Tag of 0 restores nothing.
        if (!enable && item->Enabled()) {
            item->Tag = item->ShortCut();
            item->SetShortCut(scNone);
        } else if (enable && !item->Enabled() && item->Tag != 0) {
            item->SetShortCut(TShortCut(item->Tag));
        }
        item->SetEnabled(enable);
        list.Delete(at);
    }
}
