#pragma once
// A menu that pops up at a point of the screen: a list of items, each with
// a caption, a tag and a click handler. The menu runs until the person
// chooses an item or leaves it; the chosen item's handler runs after the
// menu has closed.
#include "rtl/AnsiString.h"
#include "ui/Component.h"

#include <functional>
#include <memory>
#include <vector>
#include <windows.h>

class TPopupMenuItem {
public:
    AnsiString Caption;
    int Tag = 0;
    std::function<void(TPopupMenuItem& sender)> OnClick;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner) : TComponent(owner) {}

    TPopupMenuItem& Add(const AnsiString& caption, int tag, std::function<void(TPopupMenuItem&)> onClick);
    int Count() const { return int(items_.size()); }
    TPopupMenuItem& Items(int i) { return *items_.at(size_t(i)); }
    void Clear() { items_.clear(); }

    // Shows the menu with its top-left corner at the screen point and runs
    // it; returns the chosen item, null when none was chosen.
    TPopupMenuItem* Popup(int x, int y);

private:
    // A window of ours that owns the menu while it runs.
    HWND OwnerWindow() const;
    std::vector<std::unique_ptr<TPopupMenuItem>> items_;
};
