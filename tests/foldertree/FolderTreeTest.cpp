// Listing, deleting and copying folder trees, and the folder-containment
// test; links and junctions inside a tree are never followed.
#include "FileTree.h"
#include "FolderLinks.h"
#include "LogCapture.h"
#include "TempFolder.h"
#include "rtl/FileStream.h"
#include "rtl/FileUtils.h"
#include "updater/engine/uFolderTree.h"

#include <gtest/gtest.h>
#include <set>
#include <windows.h>

namespace {

// The expected log lines are built here and must match the log text exactly.
AnsiString Deleting(const AnsiString& path) { return "Удаление \"" + path + "\""; }
AnsiString CannotDelete(const AnsiString& path)
{
    return "...Невозможно удалить \"" + path + "\" или работа программы блокируется сторонним ПО";
}

// This replaces all of the file's attributes with the read-only one alone.
void SetReadOnly(const AnsiString& path)
{
    SetFileAttributesW(ToWide(path).c_str(), FILE_ATTRIBUTE_READONLY);
}

// Every folder entry comes before the entries inside it.
void ExpectFoldersBeforeContents(const TStringList& list)
{
    // For each folder entry, no earlier entry may have the folder's path as a prefix. Folder paths
    // end in a backslash, so "sub\\" is not taken as a prefix of "sub2\\".
    for (int i = 0; i < list.Count(); ++i)
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(list.Objects(i) == TreeFolderEntry && list[j].rfind(list[i], 0) == 0 && list[j] != list[i])
                << list[j] << " listed before its folder " << list[i];
}

// A path ending in a backslash stands for an empty folder. The sample also has a dot file, bytes
// including NUL, and Cyrillic names.
const FileTree SampleTree = {
    {"a.txt", "A"},
    {".hidden", "dot"},
    {"sub\\b.bin", AnsiString("\0\1\2", 3)},
    {"sub\\deep\\c.txt", "C"},
    {"sub\\empty\\", ""},
    {"Папка\\файл.txt", "кириллица"},
};

} // namespace

TEST(ListFolderTree, ListsEveryItemWithFoldersBeforeTheirContents)
{
    TempFolder temp;
    WriteFileTree(temp.Path(), SampleTree);
    // The hidden attribute is set after writing, so the listing must include hidden items too.
    SetFileAttributesW(ToWide(temp / ".hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);

    TStringList list;
    list.Add("kept");
    ListFolderTree(temp.Path(), list);

    ASSERT_GE(list.Count(), 1);
    EXPECT_EQ(list[0], "kept") << "the list is appended to, not cleared";
    // The entries are compared as a set because the order inside a folder is not fixed. The count
    // on the next lines catches duplicates.
    std::set<std::pair<AnsiString, intptr_t>> got;
    for (int i = 1; i < list.Count(); ++i)
        got.insert({list[i], list.Objects(i)});
    const AnsiString r = temp.Path();
    std::set<std::pair<AnsiString, intptr_t>> want = {
        {r, 1},
        {r + "a.txt", 0},
        {r + ".hidden", 0},
        {r + "sub\\", 1},
        {r + "sub\\b.bin", 0},
        {r + "sub\\deep\\", 1},
        {r + "sub\\deep\\c.txt", 0},
        {r + "sub\\empty\\", 1},
        {r + "Папка\\", 1},
        {r + "Папка\\файл.txt", 0},
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(list.Count() - 1, int(want.size())) << "no entry twice";
    EXPECT_EQ(list[1], r) << "the folder itself comes first";
    ExpectFoldersBeforeContents(list);
}

TEST(ListFolderTree, EmptyFolderGivesItsOwnEntryOnly)
{
    TempFolder temp;
    TStringList list;
    ListFolderTree(temp.Path(), list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], temp.Path());
    EXPECT_EQ(list.Objects(0), TreeFolderEntry);

    TStringList missing;
    // A missing folder still adds its own entry.
    ListFolderTree(temp / "none\\", missing);
    ASSERT_EQ(missing.Count(), 1) << "a folder that cannot be searched adds only itself";
}

TEST(DeleteFolderTree, MissingFolderIsSuccessWithoutALine)
{
    LogCapture log;
    TempFolder temp;
    TStringList list;
    EXPECT_TRUE(DeleteFolderTree(list, temp / "none\\"));
    EXPECT_TRUE(log.Lines().empty());
}

// The files go first, in sorted order. Then the folders go in reverse sorted order: c\, a\in\, a\,
// root. A folder's path sorts before its contents, so reversing puts every folder after everything
// inside it.
TEST(DeleteFolderTree, DeletesFilesFirstThenFoldersDeepestFirstWithALineEach)
{
    LogCapture log;
    TempFolder temp;
    const AnsiString root = temp / "tree\\";
    WriteFileTree(root, {{"b.txt", "B"}, {"a\\x.txt", "X"}, {"a\\in\\", ""}, {"c\\", ""}});

    TStringList list;
    EXPECT_TRUE(DeleteFolderTree(list, root));

    EXPECT_FALSE(DirectoryExists(temp / "tree"));
    std::vector<AnsiString> want = {
        Deleting(root + "a\\x.txt"), Deleting(root + "b.txt"), Deleting(root + "c\\"),
        Deleting(root + "a\\in\\"),  Deleting(root + "a\\"),   Deleting(root),
    };
    EXPECT_EQ(log.Lines(), want);
    EXPECT_EQ(list.Count(), 6) << "the sorted tree stays in the work list";
}

// The read-only file cannot be deleted, and neither can each folder above it, each logged as
// CannotDelete. Everything else goes, and the result is false.
TEST(DeleteFolderTree, AReadOnlyFileStaysWithEveryFolderAboveItAndTheRestGoes)
{
    LogCapture log;
    TempFolder temp;
    const AnsiString root = temp / "tree\\";
    WriteFileTree(root, {{"keep\\ro\\locked.txt", "L"}, {"keep\\other.txt", "O"}, {"gone\\g.txt", "G"}});
    SetReadOnly(root + "keep\\ro\\locked.txt");

    TStringList list;
    EXPECT_FALSE(DeleteFolderTree(list, root));

    std::vector<AnsiString> want = {
        Deleting(root + "gone\\g.txt"),        Deleting(root + "keep\\other.txt"),
        CannotDelete(root + "keep\\ro\\locked.txt"), CannotDelete(root + "keep\\ro\\"),
        CannotDelete(root + "keep\\"),         Deleting(root + "gone\\"),
        CannotDelete(root),
    };
    EXPECT_EQ(log.Lines(), want);
    EXPECT_EQ(ReadFileTree(root), (FileTree{{"keep\\ro\\locked.txt", "L"}}));
}

TEST(CopyFileStream, CopiesEveryByteAndMakesTheMissingFolders)
{
    TempFolder temp;
    // Larger than the copy buffer, and not a multiple of it.
    AnsiString big(size_t(2.5 * 1024 * 1024) + 7, '\0');
    // The value depends on the position and on the 4096-byte block, so a block written at the
    // wrong offset shows as a mismatch.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 131 + i / 4096);
    WriteFileTree(temp.Path(), {{"src\\big.bin", big}, {"src\\empty.bin", ""}, {"a\\", ""}});

    EXPECT_TRUE(CopyFileStream(temp / "src\\big.bin", temp / "a\\b\\c\\big.bin"));
    EXPECT_TRUE(CopyFileStream(temp / "src\\empty.bin", temp / "a\\empty.bin"));
    WriteBytes(temp / "a\\longer.bin", AnsiString(5000, 'z'));
    // Copying an empty file over a 5000-byte one leaves it empty, so the target is truncated.
    EXPECT_TRUE(CopyFileStream(temp / "src\\empty.bin", temp / "a\\longer.bin"));

    FileTree want = {{"b\\c\\big.bin", big}, {"empty.bin", ""}, {"longer.bin", ""}};
    EXPECT_EQ(ReadFileTree(temp / "a\\"), want);
}

TEST(CopyFileStream, FailsQuietlyOnAMissingOrBusySource)
{
    LogCapture log;
    TempFolder temp;
    WriteFileTree(temp.Path(), {{"src.txt", "S"}});

    EXPECT_FALSE(CopyFileStream(temp / "none.txt", temp / "out.txt"));
    EXPECT_FALSE(FileExists(temp / "out.txt"));
    {
        // Another program writing the source.
        TFileStream writer(temp / "src.txt", fmOpenReadWrite | fmShareDenyNone);
        EXPECT_FALSE(CopyFileStream(temp / "src.txt", temp / "out.txt"));
    }
    EXPECT_TRUE(log.Lines().empty()) << "the callers log, not the copy";
}

TEST(IsPathInside, PathEqualOrBelowTheFolderByteForByte)
{
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    };
    // The path is inside when it matches the folder byte for byte and then either ends or
    // continues with a backslash. "C:\\PA" fails that test, and so does a folder written with a
    // trailing backslash unless the path repeats it. Comparison is case-sensitive.
    const Case cases[] = {
        {"C:\\P\\A", "C:\\P", true},   {"C:\\P", "C:\\P", true},        {"C:\\PA", "C:\\P", false},
        {"c:\\p\\a", "C:\\P", false},  {"C:\\P\\A", "C:\\P\\", false},  {"C:\\P\\\\A", "C:\\P\\", true},
        {"C:\\", "C:\\P", false},      {"", "", true},                  {"C:\\P\\Ё", "C:\\P", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPathInside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

// Links: a junction inside the tree, one that points back up (a cycle), and
// a tree whose own folder is a junction. Wine 8 can make neither junctions
// nor symbolic links (and shows a host link as a plain folder), so there
// these tests report a skip; they run where links can be made.
TEST(FolderTreeLinks, WalksNeverEnterAJunctionAndDeletionRemovesOnlyTheLink)
{
    LogCapture log;
    TempFolder temp;
    const AnsiString root = temp / "tree\\";
    const AnsiString outside = temp / "outside\\";
    WriteFileTree(temp.Path(), {{"tree\\f.txt", "F"}, {"outside\\precious.txt", "P"}});
    if (!MakeJunction(root + "j", outside))
        GTEST_SKIP() << "this system cannot make a junction";
    // A junction pointing back to the root makes a cycle, so the listing ends only if junctions
    // are not entered.
    ASSERT_TRUE(MakeJunction(root + "cycle", root));

    TStringList list;
    ListFolderTree(root, list);
    std::set<AnsiString> got;
    for (int i = 0; i < list.Count(); ++i)
        got.insert(list[i]);
    // Each junction is listed as a folder entry ending in a backslash, and nothing inside it is
    // listed.
    EXPECT_EQ(got, (std::set<AnsiString>{root, root + "f.txt", root + "j\\", root + "cycle\\"}));

    // Deleting the tree removes the junctions themselves. The file they point to survives.
    EXPECT_TRUE(DeleteFolderTree(list, root));
    EXPECT_FALSE(DirectoryExists(temp / "tree"));
    EXPECT_EQ(ReadBytes(outside + "precious.txt"), "P");

    ASSERT_TRUE(MakeJunction(temp / "rootlink", outside));
    // When the tree's own folder is a junction, only the link is removed and the target keeps its
    // content.
    EXPECT_TRUE(DeleteFolderTree(list, temp / "rootlink\\"));
    EXPECT_FALSE(DirectoryExists(temp / "rootlink"));
    EXPECT_EQ(ReadFileTree(outside), (FileTree{{"precious.txt", "P"}}));
}

TEST(FolderTreeLinks, AFolderSymbolicLinkIsNotEntered)
{
    LogCapture log;
    TempFolder temp;
    const AnsiString root = temp / "tree\\";
    WriteFileTree(temp.Path(), {{"tree\\f.txt", "F"}, {"outside\\precious.txt", "P"}});
    // Deleting a tree that holds a folder symbolic link leaves the target's file in place.
    if (!MakeSymbolicLink(root + "s", temp / "outside", true))
        GTEST_SKIP() << "this system cannot make a folder symbolic link";
    TStringList list;
    EXPECT_TRUE(DeleteFolderTree(list, root));
    EXPECT_EQ(ReadBytes(temp / "outside\\precious.txt"), "P");
}
