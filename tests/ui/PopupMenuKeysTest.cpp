// A popup menu set on a control (or on a container around it) in a real
// window: the short cuts of its visible, enabled items run before the
// focused control sees the key, and the character the key made never
// reaches the control; other keys go on as before. The context-menu key
// shows the menu with what OnPopup set; its picture is kept.
#include "Screenshot.h"
#include "WindowDriver.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"
#include "ui/Edit.h"
#include "ui/Panel.h"
#include "ui/PopupMenu.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct MenuWindow {
    TComponent owner;
    TForm& form = TestForm(owner, "Popup menu keys", 3, 260, 80);
    TPanel& panel = TComponent::Make<TPanel>(form, {.Parent = &form, .Align = alClient});
    TEdit& edit = TComponent::Make<TEdit>(
        form, {.Control = {.Parent = &panel, .Left = 8, .Top = 8, .Width = 200, .Height = 22}});
    TPopupMenu& menu = TComponent::Make<TPopupMenu>(form);
    std::vector<AnsiString> clicked;
    std::vector<WORD> keysSeen;
    int popups = 0;

    MenuWindow()
    {
        auto item = [this](const char* caption, TShortCut sc) -> TMenuItem& {
            TMenuItem& i = menu.Add(caption, 0, [this](TMenuItem& s) { clicked.push_back(s.Caption()); });
            i.SetShortCut(sc);
            return i;
        };
        item("Зберегти", VK_RETURN);
        item("Вставити", TShortCut(scCtrl | 'V'));
        item("Hidden", VK_F2).SetVisible(false);
        item("Off", VK_F3).SetEnabled(false);
        menu.OnPopup = [this](TPopupMenu&) { ++popups; };
        panel.PopupMenu = &menu; // the edit has none: its container's counts
        edit.OnKeyDown = [this](TControl&, WORD& key, TShiftState) { keysSeen.push_back(key); };
        form.FinishCreate();
        form.Show();
        edit.SetFocus();
        PumpFor(50);
    }
    void Key(WORD vk, bool ctrl = false) { PressKeyHeld(edit.Handle(), vk, ctrl ? TShiftState{ssCtrl} : TShiftState{}); }
};

TEST(PopupMenuKeys, AShortCutRunsItsItemBeforeTheControlSeesTheKey)
{
    MenuWindow w;
    {
        TClipboardScope clip(ClipboardOwner());
        ASSERT_TRUE(WriteClipboardText("pasted", 1049));
    }
    w.edit.SetText("abc");
    w.edit.SetSel(3, 0);
    w.Key(VK_RETURN);
    w.Key('V', true);
    EXPECT_EQ(w.clicked, (std::vector<AnsiString>{"Зберегти", "Вставити"}));
    EXPECT_TRUE(w.keysSeen.empty());
    EXPECT_EQ(w.edit.Text(), "abc") << "Ctrl+V's character must not paste as well";

    // A hidden or disabled item's key, and any other, reach the control.
    w.Key(VK_F2);
    w.Key(VK_F3);
    w.Key('X');
    EXPECT_EQ(w.clicked.size(), 2u);
    EXPECT_EQ(w.keysSeen, (std::vector<WORD>{VK_F2, VK_F3, 'X'}));
    EXPECT_EQ(w.edit.Text(), "abcx");
}

int g_menuItems = -1;
void CALLBACK ShootMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (HWND menu = FindWindowW(L"#32768", nullptr)) {
        g_menuItems = GetMenuItemCount(HMENU(SendMessageW(menu, MN_GETHMENU, 0, 0)));
        SaveScreenshot(CaptureWindow(menu), "popup_menu");
    }
    EndMenu();
}

TEST(PopupMenuKeys, TheContextMenuKeyShowsTheVisibleItems)
{
    MenuWindow w;
    SetTimer(nullptr, 0, 300, ShootMenu);
    PostMessageW(w.edit.Handle(), WM_CONTEXTMENU, WPARAM(w.edit.Handle()), LPARAM(-1));
    PumpFor(800);
    EXPECT_EQ(w.popups, 1);
    EXPECT_EQ(g_menuItems, 3) << "the hidden item is left out";
    EXPECT_TRUE(w.clicked.empty());
}

} // namespace
