/*
 * Mirrors a tree of items into native menus. Each item that has items owns a popup menu whose
 * positions match the order of its items_ vector. Add, Remove and the setters that call Changed
 * keep the two in step. Changed rewrites an item's entry in its parent's menu from FillInfo, and a
 * bar's window is redrawn after each change. An item joins the parent named in its arguments only
 * in AfterConstruction. Each item takes its command id from one counter shared by every item.
 */
#include "ui/MenuItem.h"

#include <algorithm>

namespace {

// Command ids of menu items, above those of dialog buttons (IDOK...).
UINT g_nextCommand = 0x4000;

// Ids run from 0x4000 to 0xFFFF and then start over, so they stay within 16 bits: after 0xFFFF is
// handed out, the next id is 0x4000 again.
UINT NextCommand()
{
    UINT id = g_nextCommand;
    g_nextCommand = g_nextCommand >= 0xFFFF ? 0x4000 : g_nextCommand + 1;
    return id;
}

} // namespace

TMenuItem::TMenuItem(TComponent* owner, const TMenuItemArgs& args)
    : TComponent(owner), Tag(args.Tag), parentToBe_(args.Parent), caption_(args.Caption),
      shortCut_(args.ShortCut), enabled_(args.Enabled), visible_(args.Visible), command_(NextCommand())
{
    Name = args.Name;
}

void TMenuItem::AfterConstruction()
{
    // The exchange clears the pending parent, so the item is added only once.
    if (TMenuItem* parent = std::exchange(parentToBe_, nullptr))
        parent->Add(*this);
}

TMenuItem::~TMenuItem()
{
    // The item leaves its parent's menu before its own menu is destroyed.
    if (parent_)
        parent_->Remove(*this);
    // Taken out first, the items keep their own submenus, which they destroy.
    while (!items_.empty())
        Remove(*items_.back());
    // The bar is taken off the window only while the window still shows this menu.
    if (bar_ && IsWindow(bar_) && GetMenu(bar_) == menu_)
        SetMenu(bar_, nullptr);
    if (menu_)
        DestroyMenu(menu_);
}

void TMenuItem::MakeBar(HWND window)
{
    bar_ = window;
    SetMenu(window, menu_);
}

void TMenuItem::FillInfo(MENUITEMINFOW& info, WideString& text) const
{
    text = ToWide(caption_);
    // A tab before the short-cut text puts it in the menu's right-hand column.
    if (shortCut_ != scNone)
        text += L"\t" + ToWide(ShortCutToText(shortCut_));
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_STATE | MIIM_ID | MIIM_DATA | MIIM_SUBMENU;
    info.fState = enabled_ ? MFS_ENABLED : MFS_GRAYED;
    info.wID = command_;
    info.dwItemData = ULONG_PTR(this);
    // This is null while the item has no items, so its entry is a plain command.
    info.hSubMenu = menu_;
    // The text is an out parameter because dwTypeData points into its buffer, so it must live
    // until the menu call that reads info.
    info.dwTypeData = text.data();
}

void TMenuItem::Add(TMenuItem& item)
{
    // Moving an item frees its old position first, keeping both parents' lists and menus matched.
    if (item.parent_)
        item.parent_->Remove(item);
    if (!menu_)
        menu_ = CreatePopupMenu();
    // A submenu made now must reach this item's own entry.
    if (items_.empty())
        Changed();
    items_.push_back(&item);
    item.parent_ = this;
    MENUITEMINFOW info{};
    WideString text;
    item.FillInfo(info, text);
    // The new entry goes to the last position, which is its index in items_.
    InsertMenuItemW(menu_, UINT(items_.size() - 1), TRUE, &info);
    if (bar_)
        DrawMenuBar(bar_);
}

void TMenuItem::Remove(TMenuItem& item)
{
    auto at = std::find(items_.begin(), items_.end(), &item);
    if (at == items_.end())
        return;
    // The item's index in items_ is its position in the menu.
    RemoveMenu(menu_, UINT(at - items_.begin()), MF_BYPOSITION);
    items_.erase(at);
    item.parent_ = nullptr;
    if (bar_ && IsWindow(bar_))
        DrawMenuBar(bar_);
}

void TMenuItem::Changed()
{
    // An item that is not yet in a menu has no entry to update.
    if (!parent_ || !parent_->menu_)
        return;
    auto at = std::find(parent_->items_.begin(), parent_->items_.end(), this);
    MENUITEMINFOW info{};
    WideString text;
    FillInfo(info, text);
    SetMenuItemInfoW(parent_->menu_, UINT(at - parent_->items_.begin()), TRUE, &info);
    if (parent_->bar_ && IsWindow(parent_->bar_))
        DrawMenuBar(parent_->bar_);
}

void TMenuItem::SetCaption(const AnsiString& caption)
{
    caption_ = caption;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    shortCut_ = shortCut;
    Changed();
}

void TMenuItem::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Changed();
}

void TMenuItem::Click()
{
    // A disabled item's OnClick is not called, even when Click is called directly.
    if (enabled_ && OnClick)
        OnClick(*this);
}
