// The drive list over a made-up set of drives: which drives it lists, their
// texts, choosing a drive, and volumes that arrive and go.
#include "FakeDrives.h"

#include <gtest/gtest.h>

namespace {

// Short texts of all items in list order, so a whole list is compared at once.
std::vector<AnsiString> Shown(const TDriveComboBoxEx& list)
{
    std::vector<AnsiString> texts;
    for (auto& item : list.Items().Items())
        texts.push_back(item.Text);
    return texts;
}

// First character of each item's text, its drive letter: three fixed drives give "CDF".
AnsiString Letters(const TDriveComboBoxEx& list)
{
    AnsiString s;
    for (auto& item : list.Items().Items())
        s += item.Text[0];
    return s;
}

} // namespace

TEST(DriveList, ListsLocalRemovableAndNetworkDrivesWithTheirTexts)
{
    FakeDrives fake;
    // The long text expects whatever SizeToText makes of this size, so the test does not fix the
    // rounding.
    const uint64_t free = 3ull << 29; // 1.5 Gb
    fake.Drives['A'] = Drive(DRIVE_REMOVABLE).NoMedium();  // no medium
    fake.Drives['C'] = Drive().Labelled("system").WithFree(free);
    fake.Drives['D'] = Drive().LabelUnreadable().FreeUnreadable(); // no label, free unreadable
    fake.Drives['E'] = Drive(DRIVE_CDROM);
    fake.Drives['F'] = Drive(DRIVE_REMOVABLE).Labelled("Flash").WithFree(2048);
    fake.Drives['M'] = Drive(DRIVE_REMOTE).Labelled("data"); // remote name unreadable
    fake.Drives['N'] = Drive(DRIVE_REMOTE).Labelled("x").WithRemote("\\\\srv\\Share");
    FakeDrive subst;
    subst.Device = "\\??\\C:\\work";
    fake.Drives['S'] = subst;
    FakeDrive unknown; // its device cannot be asked for: a real drive all the same
    unknown.DeviceOk = false;
    fake.Drives['T'] = unknown;
    fake.Drives['W'] = Drive(DRIVE_RAMDISK);

    TComponent owner;
    TDriveComboBoxEx& list = TComponent::Make<TDriveComboBoxEx>(owner);
    list.BuildDriveList();
    EXPECT_EQ(Shown(list), (std::vector<AnsiString>{"C: \"SYSTEM\"", "D:", "F: \"FLASH\"", "M: \"DATA\"",
                                                    "N: \"\\\\SRV\\SHARE\"", "T:"}));
    // Only the first five items are checked here; IsNetwork is 1 just for the remote drives M and
    // N.
    struct Long {
        int index;
        AnsiString text;
        uint8_t network;
    } longs[] = {
        {0, "Локальний диск (C:) \"SYSTEM\", cвободно " + SizeToText(free), 0},
        {1, "Локальний диск (D:), cвободно ~0 б", 0},
        {2, "З'ємний диск (F:) \"FLASH\", cвободно ~2 Кб", 0},
        {3, "Мережевий диск (M:) \"DATA\"", 1},
        {4, "Мережевий диск (N:) \"\\\\SRV\\SHARE\"", 1},
    };
    for (const Long& l : longs) {
        EXPECT_EQ(list.Item(l.index)->LongText, l.text);
        EXPECT_EQ(list.Item(l.index)->IsNetwork, l.network);
    }
}

TEST(DriveList, LabelOfALowerCaseLetterIsLowerCased)
{
    FakeDrives fake;
    fake.Drives['C'] = Drive().Labelled("SysTem");
    // The case of the letter asked for decides the case of the label; an empty label gives no text
    // at all, not empty quotes.
    EXPECT_EQ(DriveVolumeText('C'), "\"SYSTEM\"");
    EXPECT_EQ(DriveVolumeText('c'), "\"system\"");
    fake.Drives['C'].Label = "";
    EXPECT_EQ(DriveVolumeText('C'), "");
}

TEST(DriveList, ChoosingADriveMovesTheFolderListOnceAndOnlyOnARealChange)
{
    FakeDrives fake;
    fake.Drives['C'] = Drive();
    fake.Drives['D'] = Drive();
    TComponent owner;
    TDriveComboBoxEx& drives = TComponent::Make<TDriveComboBoxEx>(owner);
    TFolderListBoxEx& folders = TComponent::Make<TFolderListBoxEx>(owner);
    drives.SetFolderList(&folders);
    EXPECT_EQ(folders.LinkedDriveList, &drives);
    drives.BuildDriveList();
    int changes = 0, moves = 0;
    // Each counter must end at one after a real change of drive.
    drives.OnChange = [&](TControl&) { ++changes; };
    folders.OnChange = [&](TControl&) { ++moves; };
    // A lower-case letter is taken and stored upper-cased.
    drives.SelectDrive('d');
    EXPECT_EQ(drives.Drive, 'D');
    EXPECT_EQ(drives.ItemIndex(), 1);
    EXPECT_EQ(folders.Folder(), "D:\\");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(moves, 1);
    drives.SelectDrive('D'); // already chosen
    drives.SelectDrive('Q'); // no such drive
    // Neither call raises an event or moves Drive away from 'D'.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(drives.Drive, 'D');
}

TEST(DriveList, VolumesArrivingAndGoingKeepTheSelectionOnARealDrive)
{
    // These equal DBT_DEVICEARRIVAL and DBT_DEVICEREMOVECOMPLETE of the Windows device
    // notifications.
    const WPARAM gone = 0x8004, came = 0x8000;
    // When the selected drive goes, the one before it is chosen, or the next one when it was
    // first; arrivals are appended, so B lands after F.
    struct Case {
        const char* what;
        char selected;
        WPARAM event;
        char letter; // 0: an empty unit mask
        const char* letters;
        char chosen;
        char folderDrive;
    } cases[] = {
        {"selected in the middle goes", 'D', gone, 'D', "CF", 'C', 'C'},
        {"one after the selection goes", 'C', gone, 'F', "CD", 'C', 'C'},
        {"one before the selection goes", 'F', gone, 'C', "DF", 'F', 'F'},
        {"the selected first goes", 'C', gone, 'C', "DF", 'D', 'D'},
        {"a drive never listed goes", 'D', gone, 'Q', "CDF", 'D', 'D'},
        {"a volume arrives", 'D', came, 'B', "CDFB", 'D', 'D'},
        {"a listed volume arrives again", 'D', came, 'F', "CDF", 'D', 'D'},
        {"an empty unit mask", 'F', gone, 0, "CDF", 'F', 'F'},
    };
    for (const Case& c : cases) {
        FakeDrives fake;
        for (char l : {'C', 'D', 'F'})
            fake.Drives[l] = Drive();
        TComponent owner;
        TDriveComboBoxEx& drives = TComponent::Make<TDriveComboBoxEx>(owner);
        TFolderListBoxEx& folders = TComponent::Make<TFolderListBoxEx>(owner);
        drives.SetFolderList(&folders);
        drives.BuildDriveList();
        drives.SelectDrive(c.selected);
        // The fake drives change before the notice, as the system's would, so DeviceChanged reads
        // the new set.
        if (c.event == gone)
            fake.Drives.erase(c.letter);
        else
            fake.Drives[c.letter] = Drive();
        // One bit per letter from bit 0 for 'A': 'D' gives 1 << 3 = 8.
        drives.DeviceChanged(c.event, c.letter ? DWORD(1) << (c.letter - 'A') : 0);
        EXPECT_EQ(Letters(drives), c.letters) << c.what;
        // Stops this case before an index of -1 reaches Items().
        ASSERT_GE(drives.ItemIndex(), 0) << c.what;
        EXPECT_EQ(drives.Items()[drives.ItemIndex()][0], c.chosen) << c.what;
        EXPECT_EQ(drives.Drive, c.chosen) << c.what;
        EXPECT_EQ(folders.Folder(), AnsiString(1, c.folderDrive) + ":\\") << c.what;
    }
}

TEST(DriveList, UnlinksFromAFolderListThatGoesFirst)
{
    FakeDrives fake;
    fake.Drives['C'] = Drive();
    TComponent owner;
    TDriveComboBoxEx& drives = TComponent::Make<TDriveComboBoxEx>(owner);
    {
        // The inner owner, and the folder list with it, is destroyed at the closing brace while
        // the drive list lives on.
        TComponent other;
        TFolderListBoxEx& folders = TComponent::Make<TFolderListBoxEx>(other);
        drives.SetFolderList(&folders);
    }
    EXPECT_EQ(drives.LinkedFolderList(), nullptr);
    drives.BuildDriveList();
    drives.SelectDrive('C'); // nothing left to move
    EXPECT_EQ(drives.Drive, 'C');
}
