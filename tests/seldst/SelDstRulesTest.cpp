// The destination dialog's rules without a person: the name filter, the
// package-ancestor test, the default names, and the verdicts of the check
// that runs before the dialog lets the user go on.
#include "SelDstFixture.h"
#include "WindowDriver.h"
#include "updater/engine/Ucrlnk.h"
#include "updater/engine/Uroutines.h"
#include "updater/uTexts.h"

#include <gtest/gtest.h>

TEST(SelDstRules, FilterFileNameKeepsWhatAFileNameMayHold)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"QIR5_3103", "QIR5_3103"},
        // Blanks stay while a name is typed; the dialog trims it where it is used.
        {"  a b  ", "  a b  "},
        {"Нова тека ", "Нова тека "},
        {"a:b?c", "abc"},
        {"\"*/:<>?\\|", ""},
        {"x\ty\x1F", "xy"},
        {"\x01 a", " a"},
        {"a :", "a "},
        {"Папка №1 (нова)", "Папка №1 (нова)"},
        {"..\\..\\Windows", "....Windows"},
        {"   ", "   "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterFileName(c.in), c.out) << c.in;
}

// Both the order and the count of 14 are checked.
TEST(SelDstRules, InstallSubfoldersAreTheFourteenStandardFoldersInOrder)
{
    const std::vector<AnsiString> expected = {"Cfg", "Doc", "Exe", "INF\\ImDocUse", "INF\\Base", "INF\\LBN",
                                              "INF\\EXAMPLE", "INF\\Etalon", "INF\\Frg_Std", "INF\\IFrg_Use",
                                              "INF\\Updt", "INF\\LRR", "INF\\USERNSI", "INF\\AutoSave"};
    EXPECT_EQ(std::vector<AnsiString>(InstallSubfolders, InstallSubfolders + InstallSubfolderCount), expected);
}

// A package is a folder holding EXE\qir.exe, found at the given folder or any ancestor. "pkgx"
// shows that a name starting with "pkg" does not count. The empty row tests the temp folder
// itself, which holds no package.
TEST(SelDstRules, AnInstalledPackageIsFoundInTheFolderOrAnyFolderAboveIt)
{
    TempFolder temp;
    MakeFile(temp / "pkg\\EXE\\qir.exe");
    ForceDirectories(temp / "pkg\\a\\b");
    ForceDirectories(temp / "other\\EXE"); // a folder named EXE alone is no package
    ForceDirectories(temp / "pkgx");
    struct Case {
        const char* folder;
        bool found;
    } cases[] = {
        {"pkg\\", true}, {"pkg\\a\\b\\", true}, {"other\\", false}, {"other\\EXE\\", false}, {"pkgx\\", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasProductAncestor(temp / c.folder), c.found) << c.folder;
}

// The default is the base, else base plus "_n" with the smallest free n from 1. So with "" and
// "_2" taken the result is "_1". Each row gets its own fresh place folder so earlier rows leave
// nothing behind.
TEST(SelDstRules, DefaultFolderNameSkipsEveryTakenName)
{
    struct Case {
        std::vector<const char*> dirs, files;
        const char* expected; // after the base
    } cases[] = {
        {{}, {}, ""},
        {{""}, {}, "_1"},
        {{"", "_1"}, {}, "_2"},
        {{"", "_2"}, {}, "_1"},
        {{}, {""}, "_1"}, // a file of that name blocks the folder as well
    };
    SelDstSetup s(1);
    const AnsiString base = "QIR5_3103";
    s.dlg->Prepare("Выбор", base, 0);
    int n = 0;
    for (const Case& c : cases) {
        const AnsiString place = JoinPath(s.root, "place" + IntToStr(n++));
        ForceDirectories(place);
        for (const char* d : c.dirs)
            ForceDirectories(JoinPath(place, base + d));
        for (const char* f : c.files)
            MakeFile(JoinPath(place, base + f));
        s.Choose(place);
        // The chosen folder is kept with a trailing backslash.
        EXPECT_EQ(s.dlg->ChosenFolder, place + "\\");
        EXPECT_EQ(s.dlg->Ed_NQIRFldr->Text(), base + c.expected) << n;
        EXPECT_FALSE(EditIsRed(*s.dlg->Ed_NQIRFldr)) << n;
    }
}

// A blank-only folder name and an empty shortcut name turn their edits and labels red. Choosing
// another folder sets both default names again and clears all four reds.
TEST(SelDstRules, ANameMadeRedIsJudgedAgainWhenADefaultIsSet)
{
    SelDstSetup s(0);
    s.dlg->Prepare("Вибір", UniqueBase(), 0);
    ForceDirectories(JoinPath(s.root, "a"));
    s.Choose(s.root);
    s.dlg->Ed_NQIRFldr->SetText("   ");
    s.dlg->Ed_NQIRLnk->SetText("");
    ASSERT_TRUE(EditIsRed(*s.dlg->Ed_NQIRFldr));
    ASSERT_TRUE(LabelIsRed(*s.dlg->Lbl_NQIRF));
    ASSERT_TRUE(EditIsRed(*s.dlg->Ed_NQIRLnk));
    // A taken name is red with blanks round it too: it is judged as it will be used.
    s.dlg->Ed_NQIRFldr->SetText(" a  ");
    ASSERT_TRUE(EditIsRed(*s.dlg->Ed_NQIRFldr));
    // No folder named after the base exists inside "a", so the plain base is the default.
    s.Choose(JoinPath(s.root, "a"));
    EXPECT_EQ(s.dlg->Ed_NQIRFldr->Text(), UniqueBase());
    EXPECT_FALSE(EditIsRed(*s.dlg->Ed_NQIRFldr));
    EXPECT_FALSE(LabelIsRed(*s.dlg->Lbl_NQIRF));
    EXPECT_FALSE(EditIsRed(*s.dlg->Ed_NQIRLnk));
    EXPECT_FALSE(LabelIsRed(*s.dlg->Lbl_NQIRL));
}

namespace {

// Desktop shortcuts of one test, removed when it ends.
struct DesktopShortcuts {
    // Names recorded here are deleted by the destructor.
    std::vector<AnsiString> names;
    void Make(const AnsiString& name, const AnsiString& target)
    {
        // A failed ASSERT returns from Make only, so a shortcut that was not made is never
        // recorded.
        ASSERT_TRUE(CreateDesktopShortcut(target, name, ExtractFileDir(target))) << name;
        names.push_back(name);
    }
    ~DesktopShortcuts()
    {
        for (const AnsiString& n : names)
            DeleteDesktopShortcut(n);
    }
};

} // namespace

// A shortcut named after the base that leads into the folder the dialog will create counts as the
// dialog's own, so it stays the default. From any other folder it counts as taken, and only a
// typed taken name turns red.
TEST(SelDstRules, DefaultShortcutNameKeepsOneToTheNewFolderAndSkipsOthers)
{
    SelDstSetup s(1);
    const AnsiString base = UniqueBase();
    s.dlg->Prepare("Выбор", base, 0);
    ForceDirectories(JoinPath(s.root, "here"));
    ForceDirectories(JoinPath(s.root, "there"));
    DesktopShortcuts links;
    // One leads to the program of the folder that the dialog will name.
    links.Make(base, JoinPath(s.root, "here\\" + base + "\\EXE\\qir.exe"));
    s.Choose(JoinPath(s.root, "here"));
    EXPECT_EQ(s.dlg->Ed_NQIRLnk->Text(), base);
    EXPECT_FALSE(EditIsRed(*s.dlg->Ed_NQIRLnk));
    // Seen from elsewhere, that name is taken, and so is the next.
    links.Make(base + "_1", JoinPath(s.root, "here\\other\\EXE\\qir.exe"));
    s.Choose(JoinPath(s.root, "there"));
    // From "there", the base shortcut and base_1 both lead elsewhere, so _2 is the first free
    // name.
    EXPECT_EQ(s.dlg->Ed_NQIRLnk->Text(), base + "_2");
    EXPECT_FALSE(EditIsRed(*s.dlg->Ed_NQIRLnk));
    // Typed, a taken name turns red; the kept one does not.
    s.dlg->Ed_NQIRLnk->SetText(base + "_1");
    EXPECT_TRUE(EditIsRed(*s.dlg->Ed_NQIRLnk));
    EXPECT_TRUE(LabelIsRed(*s.dlg->Lbl_NQIRL));
    // Back in "here", the base shortcut again leads into the folder to be made, so typing it is
    // not red.
    s.Choose(JoinPath(s.root, "here"));
    s.dlg->Ed_NQIRLnk->SetText(base);
    EXPECT_FALSE(EditIsRed(*s.dlg->Ed_NQIRLnk));
}

// CheckDestination returns true only when it shows no message. Each refusal shows exactly one
// message, answered with OK. Free space must exceed the need strictly, so 1000 against 1000 is
// refused. Unreadable free space is reported as 0.
TEST(SelDstRules, CheckDestinationRefusesWithAVisibleReason)
{
    enum Setup {
        Plain,
        InsidePackage,
        FolderNameEmpty,
        FolderNameIsAFile,
        FolderNameIsAFolder,
        FolderNameBlanked,
        LinkEmpty
    };
    struct Case {
        const char* what;
        uint64_t free;
        bool freeReadable;
        int64_t need;
        Setup setup;
        bool ok;
    } cases[] = {
        {"room to spare", 1000, true, 999, Plain, true},
        {"free equal to the need", 1000, true, 1000, Plain, false},
        {"free space unreadable", 1000, false, 0, Plain, false},
        {"inside a package", 1ull << 30, true, 1, InsidePackage, false},
        {"no folder name", 1ull << 30, true, 1, FolderNameEmpty, false},
        {"a file has that name", 1ull << 30, true, 1, FolderNameIsAFile, false},
        {"a folder has that name", 1ull << 30, true, 1, FolderNameIsAFolder, false},
        {"a folder has that name, typed with blanks round it", 1ull << 30, true, 1, FolderNameBlanked, false},
        {"no shortcut name", 1ull << 30, true, 1, LinkEmpty, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh setup per row, so drives, folders and dialog start clean.
        SelDstSetup s(1, c.free);
        if (!c.freeReadable)
            s.drives.Drives['C'].FreeUnreadable();
        s.dlg->Prepare("Выбор", UniqueBase(), c.need);
        AnsiString place = JoinPath(s.root, "place");
        if (c.setup == InsidePackage) {
            MakeFile(JoinPath(s.root, "pkg\\EXE\\qir.exe"));
            place = JoinPath(s.root, "pkg\\INF");
        }
        ForceDirectories(place);
        s.Choose(place);
        AnsiString expected;
        switch (c.setup) {
        case Plain:
            if (!c.ok) {
                // Unreadable free space appears as 0 in the message.
                const int64_t free = c.freeReadable ? int64_t(c.free) : 0;
                // Message 1094 takes the drive, the free bytes and the needed bytes, each grouped
                // in thousands with blanks.
                expected = FormatText3(1094, "C:\\", FormatBytesGrouped(' ', free), FormatBytesGrouped(' ', c.need));
            }
            break;
        // The refusal names the package's subfolder, quoted and with its trailing backslash.
        case InsidePackage: expected = LoadLangStr(1166) + "\r\n\"" + place + "\\\""; break;
        case FolderNameEmpty:
            s.dlg->Ed_NQIRFldr->SetText("");
            expected = "Не указано название папки обновленного ПК QIR";
            break;
        case FolderNameIsAFile:
        case FolderNameIsAFolder:
        case FolderNameBlanked:
            // Made after the default was set, as another program might.
            if (c.setup == FolderNameIsAFile)
                MakeFile(JoinPath(place, UniqueBase()));
            else
                ForceDirectories(JoinPath(place, UniqueBase()));
            // The blanks round the name are trimmed before it is judged, so this row fails like
            // the plain taken name.
            if (c.setup == FolderNameBlanked)
                s.dlg->Ed_NQIRFldr->SetText("  " + UniqueBase() + " ");
            // The dialog was made with interface language 1, so the expected texts are Russian.
            expected = "Папка или файл с таким названием уже существует:\r\n\"" + JoinPath(place, UniqueBase()) + "\"";
            break;
        case LinkEmpty:
            s.dlg->Ed_NQIRLnk->SetText("  ");
            expected = "Не указано название ярлыка на Рабочем столе";
            break;
        }
        // Seen records every message shown, and Unexpected counts those beyond the queued answers.
        DialogAnswerer answers;
        answers.ThenClick(ButtonCaption(mbOK));
        EXPECT_EQ(s.dlg->CheckDestination(), c.ok);
        if (c.ok) {
            EXPECT_TRUE(answers.Seen.empty());
        } else {
            ASSERT_EQ(answers.Seen.size(), 1u);
            EXPECT_EQ(answers.Seen[0].Text, expected);
            EXPECT_EQ(answers.Unexpected, 0);
        }
    }
}
