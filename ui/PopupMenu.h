#pragma once
// A menu that pops up at a point of the screen or over a control: its items
// are TMenuItem components under Items(). OnPopup runs before the menu is
// shown (to enable or hide items); the chosen item's OnClick runs after the
// menu has closed. A control whose PopupMenu is set shows the menu for the
// context-menu key or a right click, and a key that matches the short cut
// of one of the menu's visible, enabled items runs that item before the
// control sees the key (TControl::Dispatch).
#include "rtl/AnsiString.h"
#include "ui/Component.h"
#include "ui/MenuItem.h"

#include <functional>
#include <windows.h>

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner) : TComponent(owner) {}

    // The root item: the menu's entries are its items.
    TMenuItem& Items() { return root_; }
    // Appends an item made for this menu with a caption, a tag and a handler.
    TMenuItem& Add(const AnsiString& caption, int tag, std::function<void(TMenuItem&)> onClick);

    std::function<void(TPopupMenu& sender)> OnPopup;

    // Runs OnPopup, shows the visible items with their top-left corner at
    // the screen point and runs the menu; returns the chosen item (its
    // OnClick has run), null when none was chosen.
    TMenuItem* Popup(int x, int y);

    // The visible, enabled item whose short cut is key with shift; null
    // when there is none.
    TMenuItem* FindShortCut(WORD key, TShiftState shift);

private:
    // A window of ours that owns the menu while it runs.
    HWND OwnerWindow() const;
    TMenuItem root_{nullptr};
};
