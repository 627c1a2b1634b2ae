#pragma once
// An entry of a menu: its caption, its short cut (written beside the
// caption), a number the program keeps with it (Tag) and whether it can be
// chosen; choosing it fires OnClick. An item with items of its own opens
// them as a submenu. Items are components of their form, so the form's
// code finds them by name; each lives in the menu of its parent item.
// A hidden item (Visible false) is left out of a popup menu and its short
// cut does nothing; a menu bar shows every item.
#include "rtl/AnsiString.h"
#include "ui/Component.h"
#include "ui/ShortCut.h"

#include <functional>
#include <vector>
#include <windows.h>

class TMenuItem;

struct TMenuItemArgs {
    TMenuItem* Parent = nullptr; // added as its last item
    AnsiString Name;
    AnsiString Caption;
    TShortCut ShortCut = scNone;
    int Tag = 0;
    bool Enabled = true;
    bool Visible = true;
};

class TMenuItem : public TComponent {
public:
    using CreateArgs = TMenuItemArgs;
    explicit TMenuItem(TComponent* owner, const TMenuItemArgs& args = {});
    ~TMenuItem() override;

    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut shortCut);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    int Tag = 0;

    std::function<void(TMenuItem& sender)> OnClick;
    void Click();

    TMenuItem* Parent() const { return parent_; }
    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int i) const { return items_.at(size_t(i)); }
    // Appends item (taken out of its former parent) to this item's menu.
    void Add(TMenuItem& item);

    // The menu that holds this item's items (made with the first of them).
    // Each entry keeps its item as its item data: a window finds the item
    // of a menu command there.
    HMENU Handle() const { return menu_; }

protected:
    void AfterConstruction() override;

private:
    friend class TMainMenu;
    // The root of a menu bar: its menu is the bar of window.
    void MakeBar(HWND window);
    void Remove(TMenuItem& item);
    void Changed();
    void FillInfo(MENUITEMINFOW& info, WideString& text) const;

    TMenuItem* parentToBe_ = nullptr; // from the creation arguments
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
    AnsiString caption_;
    TShortCut shortCut_ = scNone;
    bool enabled_ = true;
    bool visible_ = true;
    UINT command_;
    HMENU menu_ = nullptr;
    HWND bar_ = nullptr; // the window whose menu bar menu_ is
};
