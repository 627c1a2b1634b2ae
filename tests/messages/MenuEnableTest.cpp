// Menu items of a form enabled and disabled by name, read back from the
// form's real menu as a person sees it when the menu opens.
#include "Screenshot.h"
#include "WindowDriver.h"
#include "messages/Umenuenable.h"
#include "ui/MainMenu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct SeenItem {
    AnsiString Text; // caption, and a tab and the short cut when it shows one
    bool Grayed;
    bool operator==(const SeenItem&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SeenItem& item)
{
    return os << "{" << item.Text.c_str() << (item.Grayed ? ", grey}" : "}");
}

// The items of the drop-down menu under the first entry of the form's bar.
std::vector<SeenItem> DropDown(const TForm& form)
{
    HMENU menu = GetSubMenu(GetMenu(form.Handle()), 0);
    std::vector<SeenItem> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        GetMenuStringW(menu, UINT(i), text, 128, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        items.push_back({ToAnsi(text), (state & (MF_GRAYED | MF_DISABLED)) != 0});
    }
    return items;
}

HWND FindOpenMenu()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND h, LPARAM p) {
            wchar_t cls[16] = {};
            GetClassNameW(h, cls, 16);
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (pid == GetCurrentProcessId() && IsWindowVisible(h) && std::wstring(cls) == L"#32768") {
                *reinterpret_cast<HWND*>(p) = h;
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&found));
    return found;
}

// Opens the drop-down of the bar's first entry where a click would open it,
// keeps a picture of the form with the open menu, and closes it again.
void PictureWithMenuOpen(const TForm& form, const AnsiString& name)
{
    HMENU bar = GetMenu(form.Handle());
    RECT entry{};
    GetMenuItemRect(form.Handle(), bar, 0, &entry);
    std::atomic<bool> shot{false};
    std::thread watcher([&] {
        for (int i = 0; i < 250; ++i) {
            if (HWND open = FindOpenMenu()) {
                Sleep(200); // let it paint
                RECT both, menuRect;
                GetWindowRect(form.Handle(), &both);
                GetWindowRect(open, &menuRect);
                UnionRect(&both, &both, &menuRect);
                SaveScreenshot(CaptureScreenArea(both), name);
                shot = true;
                PostMessageW(open, WM_KEYDOWN, VK_ESCAPE, 0);
                return;
            }
            Sleep(20);
        }
    });
    TrackPopupMenuEx(GetSubMenu(bar, 0), TPM_LEFTALIGN | TPM_TOPALIGN, entry.left, entry.bottom, form.Handle(),
                     nullptr);
    watcher.join();
    EXPECT_TRUE(shot) << name;
}

// A form with the bar entry "Файл" and its items.
struct MenuForm {
    TComponent owner;
    TForm& form = TestForm(owner, "Menu", 1, 260, 130);
    TMainMenu& menu = TComponent::Make<TMainMenu>(form);
    TMenuItem& file = Item({.Parent = &menu.Items(), .Name = "mFile", .Caption = "Файл"});
    TMenuItem& save = Item({.Parent = &file, .Name = "mSave", .Caption = "Сохранить",
                            .ShortCut = ShortCut('S', {ssCtrl})});
    TMenuItem& print = Item({.Parent = &file, .Name = "mPrint", .Caption = "Печать", .ShortCut = ShortCut('P', {ssCtrl})});
    TMenuItem& unnamed = Item({.Parent = &file, .Caption = "Обновить", .ShortCut = ShortCut(VK_F5, {})});
    TMenuItem& twin1 = Item({.Parent = &file, .Name = "mTwin", .Caption = "Первый", .ShortCut = ShortCut('1', {ssAlt})});
    TMenuItem& twin2 = Item({.Parent = &file, .Name = "mTwin", .Caption = "Второй", .ShortCut = ShortCut('2', {ssAlt})});

    MenuForm()
    {
        form.FinishCreate();
        form.Show();
        PumpFor(100);
    }
    TMenuItem& Item(const TMenuItemArgs& args) { return TComponent::Make<TMenuItem>(form, args); }
};

} // namespace

TEST(SetEnabledMenu, DisablingParksTheShortCutAndEnablingBringsItBack)
{
    MenuForm m;
    const std::vector<SeenItem> all = {{"Сохранить\tCtrl+S", false}, {"Печать\tCtrl+P", false},
                                       {"Обновить\tF5", false},      {"Первый\tAlt+1", false},
                                       {"Второй\tAlt+2", false}};
    ASSERT_EQ(DropDown(m.form), all);

    // Unknown and wrongly cased names are passed over.
    SetEnabledMenu(&m.form, "mSave#nothing#mprint", false);
    EXPECT_EQ(DropDown(m.form), (std::vector<SeenItem>{{"Сохранить", true}, {"Печать\tCtrl+P", false},
                                                        {"Обновить\tF5", false}, {"Первый\tAlt+1", false},
                                                        {"Второй\tAlt+2", false}}));
    EXPECT_EQ(m.save.Tag, int(ShortCut('S', {ssCtrl})));
    PictureWithMenuOpen(m.form, "menu_save_disabled");

    // Disabling twice keeps the parked short cut.
    SetEnabledMenu(&m.form, "mSave", false);
    EXPECT_EQ(m.save.Tag, int(ShortCut('S', {ssCtrl})));
    SetEnabledMenu(&m.form, "mSave", true);
    EXPECT_EQ(DropDown(m.form), all);
    EXPECT_EQ(m.save.Tag, int(ShortCut('S', {ssCtrl}))); // the Tag is not cleared

    // An item disabled some other way, its Tag 0, keeps its short cut.
    m.print.SetEnabled(false);
    SetEnabledMenu(&m.form, "mPrint", true);
    EXPECT_EQ(DropDown(m.form)[1], (SeenItem{"Печать\tCtrl+P", false}));
    m.print.SetShortCut(scNone);
    m.print.SetEnabled(false);
    SetEnabledMenu(&m.form, "mPrint", true);
    EXPECT_EQ(DropDown(m.form)[1], (SeenItem{"Печать", false}));
}

TEST(SetEnabledMenu, EachNameActsOnItsFirstItemAndAnEmptyNameOnTheFirstUnnamedOne)
{
    MenuForm m;
    SetEnabledMenu(&m.form, "mTwin", false);
    std::vector<SeenItem> seen = DropDown(m.form);
    EXPECT_EQ(seen[3], (SeenItem{"Первый", true}));
    EXPECT_EQ(seen[4], (SeenItem{"Второй\tAlt+2", false}));
    SetEnabledMenu(&m.form, "mTwin#mTwin", false);
    EXPECT_EQ(DropDown(m.form)[4], (SeenItem{"Второй", true}));

    // "x##" holds an empty name: the item without a name.
    SetEnabledMenu(&m.form, "x##", false);
    seen = DropDown(m.form);
    EXPECT_EQ(seen[2], (SeenItem{"Обновить", true}));
    EXPECT_EQ(seen[0], (SeenItem{"Сохранить\tCtrl+S", false}));
    SetEnabledMenu(&m.form, "", true); // no names: nothing happens
    EXPECT_EQ(DropDown(m.form)[2], (SeenItem{"Обновить", true}));
}

TEST(SetEnabledMenu, AChosenItemFiresOnlyWhileEnabled)
{
    MenuForm m;
    int saves = 0;
    m.save.OnClick = [&](TMenuItem&) { ++saves; };
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID;
    ASSERT_TRUE(GetMenuItemInfoW(GetSubMenu(GetMenu(m.form.Handle()), 0), 0, TRUE, &info));
    SendMessageW(m.form.Handle(), WM_COMMAND, MAKEWPARAM(info.wID, 0), 0);
    EXPECT_EQ(saves, 1);
    SetEnabledMenu(&m.form, "mSave", false);
    SendMessageW(m.form.Handle(), WM_COMMAND, MAKEWPARAM(info.wID, 0), 0);
    EXPECT_EQ(saves, 1);
}
