#include "ui/PopupMenu.h"

#include "rtl/Handle.h"
#include "ui/Control.h"

namespace {

struct DestroyMenuHandle {
    void operator()(HMENU h) const { DestroyMenu(h); }
};
using OwnedMenu = OwnedHandle<HMENU, DestroyMenuHandle>;

} // namespace

TPopupMenuItem& TPopupMenu::Add(const AnsiString& caption, int tag, std::function<void(TPopupMenuItem&)> onClick)
{
    auto item = std::make_unique<TPopupMenuItem>();
    item->Caption = caption;
    item->Tag = tag;
    item->OnClick = std::move(onClick);
    items_.push_back(std::move(item));
    return *items_.back();
}

HWND TPopupMenu::OwnerWindow() const
{
    for (const TComponent* c = Owner(); c; c = c->Owner())
        if (auto* control = dynamic_cast<const TControl*>(c); control && control->HandleAllocated())
            return control->Handle();
    return GetActiveWindow();
}

TPopupMenuItem* TPopupMenu::Popup(int x, int y)
{
    OwnedMenu menu(CreatePopupMenu());
    if (!menu)
        return nullptr;
    // Command 0 means "nothing chosen": items count from 1.
    for (size_t i = 0; i < items_.size(); ++i)
        AppendMenuW(menu.Get(), MF_STRING, UINT_PTR(i + 1), ToWide(items_[i]->Caption).c_str());
    const UINT chosen = UINT(TrackPopupMenuEx(menu.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY,
                                              x, y, OwnerWindow(), nullptr));
    if (chosen == 0 || chosen > items_.size())
        return nullptr;
    TPopupMenuItem& item = *items_[chosen - 1];
    if (item.OnClick)
        item.OnClick(item);
    return &item;
}
