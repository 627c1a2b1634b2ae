#pragma once
// The menu bar of a form: the items of Items() are the bar's entries, their
// own items its drop-down menus. The form shows the bar from the moment its
// window exists; a command chosen fires the item's OnClick.
#include "ui/MenuItem.h"

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);

    TMenuItem& Items() { return root_; }
    // Makes the menu the bar of the window (the form calls it when it makes
    // its window).
    void AttachTo(HWND window) { root_.MakeBar(window); }

private:
    TMenuItem root_{nullptr};
};
