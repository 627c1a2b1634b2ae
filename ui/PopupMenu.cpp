/*
 * Keeps its entries as items under root_ and builds a fresh native menu from them at each Popup.
 * OwnedMenu owns that menu, so it is destroyed on every return. The menu is shown modally and
 * returns the chosen command itself, which maps back to the item by position; the item's Click
 * then runs its OnClick. FindShortCut looks up the same items for a key.
 */
#include "ui/PopupMenu.h"

#include "rtl/Handle.h"
#include "ui/Control.h"

namespace {

struct DestroyMenuHandle {
    void operator()(HMENU h) const { DestroyMenu(h); }
};
using OwnedMenu = OwnedHandle<HMENU, DestroyMenuHandle>;

} // namespace

TMenuItem& TPopupMenu::Add(const AnsiString& caption, int tag, std::function<void(TMenuItem&)> onClick)
{
    // The item is a component of this popup and joins root_ as its last item once construction is
    // over.
    TMenuItem& item = Make<TMenuItem>(*this, {.Parent = &root_, .Caption = caption, .Tag = tag});
    item.OnClick = std::move(onClick);
    return item;
}

HWND TPopupMenu::OwnerWindow() const
{
    // The menu is owned by the nearest owner that is a control with a window, and otherwise by the
    // active window.
    for (const TComponent* c = Owner(); c; c = c->Owner())
        if (auto* control = dynamic_cast<const TControl*>(c); control && control->HandleAllocated())
            return control->Handle();
    return GetActiveWindow();
}

TMenuItem* TPopupMenu::Popup(int x, int y)
{
    // OnPopup runs before the menu is built, so items it changes, hides or adds appear in this
    // showing.
    if (OnPopup)
        OnPopup(*this);
    OwnedMenu menu(CreatePopupMenu());
    if (!menu)
        return nullptr;
    // Command 0 means "nothing chosen": items count from 1. The menu is made
    // afresh each time, so hidden items are simply left out.
    for (int i = 0; i < root_.Count(); ++i) {
        const TMenuItem& item = *root_.Items(i);
        if (!item.Visible())
            continue;
        WideString text = ToWide(item.Caption());
        if (item.ShortCut() != scNone)
            text += L"\t" + ToWide(ShortCutToText(item.ShortCut()));
        AppendMenuW(menu.Get(), MF_STRING | (item.Enabled() ? 0 : MF_GRAYED), UINT_PTR(i + 1), text.c_str());
    }
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, and
    // TPM_NONOTIFY sends no command message to the window.
    const UINT chosen = UINT(TrackPopupMenuEx(menu.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY,
                                              x, y, OwnerWindow(), nullptr));
    // Example: choosing the third item returns 3, which is item 2; ids outside the items give
    // null.
    if (chosen == 0 || int(chosen) > root_.Count())
        return nullptr;
    TMenuItem& item = *root_.Items(int(chosen) - 1);
    item.Click();
    return &item;
}

TMenuItem* TPopupMenu::FindShortCut(WORD key, TShiftState shift)
{
    const TShortCut wanted = ShortCut(key, shift);
    // A key that makes no short cut matches nothing.
    if (wanted == scNone)
        return nullptr;
    for (int i = 0; i < root_.Count(); ++i) {
        TMenuItem* item = root_.Items(i);
        // The first visible, enabled item with that short cut is returned.
        if (item->ShortCut() == wanted && item->Visible() && item->Enabled())
            return item;
    }
    return nullptr;
}
