// The drive list and the folder list in a real window over made-up drives,
// driven as a person would: a double click opens a folder, a typed letter
// opens the item it selects, a drive is chosen with the keys in the open
// list, and drives arrive and go. Screenshots are kept beside the test.
#include "FakeDrives.h"
#include "Scopes.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "WindowDriver.h"

#include <dbt.h>
#include <gtest/gtest.h>

namespace {

std::vector<AnsiString> ListLines(HWND list)
{
    std::vector<AnsiString> lines;
    int n = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t text[512] = {};
        SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
        lines.push_back(ToAnsi(text));
    }
    return lines;
}

std::vector<AnsiString> ComboLines(HWND combo)
{
    std::vector<AnsiString> lines;
    int n = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t text[512] = {};
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        lines.push_back(ToAnsi(text));
    }
    return lines;
}

AnsiString ComboSelected(HWND combo)
{
    int i = int(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    return i < 0 ? "(none)" : ComboLines(combo)[size_t(i)];
}

void VolumeNotice(HWND form, WPARAM event, char letter)
{
    DEV_BROADCAST_VOLUME notice{};
    notice.dbcv_size = sizeof notice;
    notice.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    notice.dbcv_unitmask = DWORD(1) << (letter - 'A');
    SendMessageW(form, WM_DEVICECHANGE, event, LPARAM(&notice));
}

} // namespace

TEST(ListsWindow, DriveAndFolderListsFollowWhatThePersonDoes)
{
    TempFolder temp;
    const AnsiString root = temp.Path().substr(0, temp.Path().size() - 1);
    ASSERT_EQ(root.substr(0, 3), "C:\\");
    for (const char* name : {"beta", "Alpha", "beta\\inner"})
        CreateDir(JoinPath(root, name));
    CurrentDirScope dir(root);
    FakeDrives fake;
    fake.Drives['C'] = Drive().Labelled("system").WithFree(5ull << 30);
    fake.Drives['N'] = Drive(DRIVE_REMOTE).WithRemote("\\\\srv\\share");
    fake.Drives['Z'] = Drive();

    TComponent owner;
    TForm& form = TestForm(owner, "Drive and folder lists", 1, 260, 250);
    TDriveComboBoxEx& drives = TComponent::Make<TDriveComboBoxEx>(form);
    drives.SetBounds(8, 8, 244, 22);
    TFolderListBoxEx& folders = TComponent::Make<TFolderListBoxEx>(form);
    folders.SetBounds(8, 38, 244, 180);
    TLabel& path = TComponent::Make<TLabel>(form);
    path.SetBounds(8, 226, 244, 16);
    drives.SetFolderList(&folders);
    folders.SetPathLabel(&path);
    for (TControl* c : std::initializer_list<TControl*>{&drives, &folders, &path})
        c->SetParent(&form);
    form.FinishCreate();
    form.Show();
    PumpFor(200);
    HWND combo = drives.Handle(), list = folders.Handle();

    // At the start: the working folder, its drive chosen.
    EXPECT_EQ(ComboLines(combo), (std::vector<AnsiString>{"C: \"SYSTEM\"", "N: \"\\\\SRV\\SHARE\"", "Z:"}));
    EXPECT_EQ(ComboSelected(combo), "C: \"SYSTEM\"");
    const int depth = int(std::count(root.begin(), root.end(), '\\'));
    std::vector<AnsiString> lines = ListLines(list);
    ASSERT_EQ(lines.size(), size_t(depth + 3));
    EXPECT_EQ(lines[0], "C:\\");
    EXPECT_EQ(lines[size_t(depth) + 1], "Alpha");
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), depth); // the current folder

    // A double click on "beta" opens it.
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, WPARAM(depth + 2), LPARAM(&item));
    const LPARAM at = MAKELPARAM(item.left + 40, (item.top + item.bottom) / 2);
    for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        PostMessageW(list, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
    ASSERT_TRUE(PumpUntil([&] { return folders.Folder() == root + "\\beta"; }, 3000)) << folders.Folder();
    EXPECT_EQ(ListLines(list).back(), "inner");
    EXPECT_EQ(path.Caption().substr(path.Caption().size() - 5), "\\beta");
    SaveScreenshot(CaptureWindow(form.Handle()), "folder_list");

    // A typed letter selects the drive's root item and opens it.
    PostMessageW(list, WM_CHAR, 'c', 1);
    ASSERT_TRUE(PumpUntil([&] { return folders.Folder() == "C:\\"; }, 3000)) << folders.Folder();
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0); // the root item, now the current one

    // The open list shows the long texts; a key chooses the next drive.
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    PumpFor(100);
    lines = ComboLines(combo);
    EXPECT_EQ(lines[0], "Локальний диск (C:) \"SYSTEM\", cвободно " + SizeToText(5ull << 30));
    EXPECT_EQ(lines[1], "Мережевий диск (N:) \"\\\\SRV\\SHARE\"");
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    SaveScreenshot(CaptureWindow(info.hwndList), "drive_list_open");
    RECT own, open;
    GetWindowRect(combo, &own);
    GetWindowRect(info.hwndList, &open);
    EXPECT_EQ(open.right, own.right);
    PostMessageW(combo, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageW(combo, WM_KEYUP, VK_DOWN, 0xC0000001);
    PumpFor(100);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    ASSERT_TRUE(PumpUntil([&] { return folders.Folder() == "N:\\"; }, 3000)) << folders.Folder();
    EXPECT_EQ(ComboSelected(combo), "N: \"\\\\SRV\\SHARE\"");
    EXPECT_EQ(ListLines(list), std::vector<AnsiString>{"N:\\"});

    // The chosen network drive goes: the drive above is chosen; a new one is added at the end.
    fake.Drives.erase('N');
    VolumeNotice(form.Handle(), DBT_DEVICEREMOVECOMPLETE, 'N');
    EXPECT_EQ(ComboLines(combo), (std::vector<AnsiString>{"C: \"SYSTEM\"", "Z:"}));
    EXPECT_EQ(ComboSelected(combo), "C: \"SYSTEM\"");
    EXPECT_EQ(folders.Folder(), "C:\\");
    fake.Drives['D'] = Drive().Labelled("backup");
    VolumeNotice(form.Handle(), DBT_DEVICEARRIVAL, 'D');
    EXPECT_EQ(ComboLines(combo), (std::vector<AnsiString>{"C: \"SYSTEM\"", "Z:", "D: \"BACKUP\""}));
    EXPECT_EQ(ComboSelected(combo), "C: \"SYSTEM\"");
    SaveScreenshot(CaptureWindow(form.Handle()), "drive_and_folder_lists");
}
