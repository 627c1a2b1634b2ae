// The folder list without a window: its chain of items over a real folder
// tree, where each item leads, and the path label and its event.
#include "FakeDrives.h"
#include "TempFolder.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace {

// A folder with the sub-folders "beta", "Alpha" and "gamma", the first
// with one of its own.
struct Tree {
    TempFolder temp;
    // The temporary path without its last character; the tests treat the result as a folder path
    // with no closing backslash.
    AnsiString root = temp.Path().substr(0, temp.Path().size() - 1);
    Tree()
    {
        // "beta\\inner" is listed after "beta" because its parent must exist first.
        for (const char* name : {"beta", "Alpha", "gamma", "beta\\inner"})
            CreateDir(JoinPath(root, name));
    }
};

int Backslashes(const AnsiString& s) { return int(std::count(s.begin(), s.end(), '\\')); }

// Counts its calls, so a test sees how often a path-shown handler fires; two instances tell the
// handlers apart.
struct Watcher {
    int calls = 0;
    void Shown(TControl&) { ++calls; }
};

} // namespace

TEST(FolderList, ShowsTheChainThenTheSortedSubFoldersWithTheirIndents)
{
    Tree tree;
    TComponent owner;
    TFolderListBoxEx& list = TComponent::Make<TFolderListBoxEx>(owner);
    list.SetFolder(tree.root);
    ASSERT_EQ(list.Folder(), tree.root);
    const int depth = Backslashes(tree.root); // items before the current one
    // The chain above, the current folder itself, then the three sub-folders.
    ASSERT_EQ(list.Count(), depth + 1 + 3);
    EXPECT_EQ(list.Items()[0], tree.root.substr(0, 3));
    EXPECT_EQ(list.ItemKind(0), TFolderListBoxEx::ikOpen);
    EXPECT_EQ(list.ItemKind(depth), TFolderListBoxEx::ikCurrent);
    EXPECT_EQ(list.Items()[depth], ExtractFileName(tree.root));
    // Chain indents start at 2 and grow by 4, so at depth 2 the current item has 10; sub-folders
    // sit one step further, at 6 + 4 * depth.
    for (int i = 0; i <= depth; ++i)
        EXPECT_EQ(list.ItemIndent(i), 2 + 4 * i) << i;
    // Expected by name, not in the order they were made.
    const char* subs[] = {"Alpha", "beta", "gamma"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.Items()[depth + 1 + i], subs[i]);
        EXPECT_EQ(list.ItemKind(depth + 1 + i), TFolderListBoxEx::ikSub);
        EXPECT_EQ(list.ItemIndent(depth + 1 + i), 6 + 4 * depth);
    }
    // Where each item leads.
    EXPECT_EQ(list.GetItemPath(0), tree.root.substr(0, 3));
    EXPECT_EQ(list.GetItemPath(depth - 1), ExtractFileDir(tree.root));
    // Item 1 leads to the first folder below the drive's root: the path up to the first backslash
    // after "C:\".
    EXPECT_EQ(list.GetItemPath(1), tree.root.substr(0, tree.root.find('\\', 3)));
    EXPECT_EQ(list.GetItemPath(depth), tree.root);
    EXPECT_EQ(list.GetItemPath(depth + 2), tree.root + "\\beta");
    // Indexes outside 0 to Count() - 1 give an empty path.
    EXPECT_EQ(list.GetItemPath(list.Count()), "");
    EXPECT_EQ(list.GetItemPath(-1), "");
}

TEST(FolderList, OpensFoldersAndStaysWhereAFolderDoesNotExist)
{
    Tree tree;
    TComponent owner;
    TFolderListBoxEx& list = TComponent::Make<TFolderListBoxEx>(owner);
    int changes = 0;
    list.OnChange = [&](TControl&) { ++changes; };
    list.SetFolder(tree.root);
    list.OpenFolder(tree.root + "\\beta");
    EXPECT_EQ(list.Folder(), tree.root + "\\beta");
    EXPECT_EQ(list.Items()[list.Count() - 1], "inner");
    list.OpenFolder(tree.root + "\\BETA"); // the same folder: no move
    list.OpenFolder(tree.root + "\\missing");
    EXPECT_EQ(list.Folder(), tree.root + "\\beta");
    EXPECT_EQ(changes, 3);
    list.OpenFolder(tree.root.substr(0, 3)); // the drive's root
    EXPECT_EQ(list.Folder(), tree.root.substr(0, 3));
    EXPECT_EQ(list.ItemKind(0), TFolderListBoxEx::ikOpen);
    EXPECT_EQ(list.ItemKind(1), TFolderListBoxEx::ikSub);
    EXPECT_EQ(list.ItemIndent(1), 10);
}

TEST(FolderList, NamesAreUpperCasedOnVolumesThatKeepNoCase)
{
    Tree tree;
    FakeDrives fake;
    FakeDrive plain;
    plain.FsFlags = 0;
    // The made-up drive takes the real letter of the temporary folder, upper-cased as the map keys
    // need; FsFlags 0 leaves out FILE_CASE_PRESERVED_NAMES, so the list shows names upper-cased.
    fake.Drives[UpCase1251(tree.root[0])] = plain;
    TComponent owner;
    TFolderListBoxEx& list = TComponent::Make<TFolderListBoxEx>(owner);
    list.SetFolder(tree.root);
    EXPECT_FALSE(list.KeepCase);
    EXPECT_EQ(list.DisplayName("Alpha"), "ALPHA");
    EXPECT_EQ(list.CompareFolders("alpha", "ALPHA"), 0);
    fake.Drives[UpCase1251(tree.root[0])].FsFlags = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES;
    // BuildFolderList reads the flags again, so the new ones count without another SetFolder.
    list.BuildFolderList();
    EXPECT_EQ(list.DisplayName("Alpha"), "Alpha");
    EXPECT_NE(list.CompareFolders("alpha", "ALPHA"), 0);
}

TEST(FolderList, PathLabelTakesTheFittedPathAndTheEventFollowsEveryMove)
{
    Tree tree;
    TComponent owner;
    TFolderListBoxEx& list = TComponent::Make<TFolderListBoxEx>(owner);
    TLabel& label = TComponent::Make<TLabel>(owner);
    list.SetFolder(tree.root + "\\beta\\inner");
    // The width is set before the label is linked, which takes over the list's 120.
    list.SetWidth(120);
    list.SetPathLabel(&label);
    EXPECT_EQ(label.Width(), 120);
    const AnsiString& shown = label.Caption();
    EXPECT_TRUE(shown.size() > 6 && shown.substr(shown.size() - 6) == "\\inner") << shown;
    EXPECT_NE(shown.find("...\\"), AnsiString::npos) << shown; // the temporary folder is long
    Watcher a, b;
    list.SetOnPathShown(Closure<&Watcher::Shown>(&a));
    EXPECT_EQ(a.calls, 1);
    // A new handler is called once at once; setting the same one again does not call it.
    list.SetOnPathShown(Closure<&Watcher::Shown>(&a)); // the same handler again
    EXPECT_EQ(a.calls, 1);
    list.OpenFolder(tree.root);
    EXPECT_EQ(a.calls, 2);
    list.SetOnPathShown(Closure<&Watcher::Shown>(&b));
    EXPECT_EQ(b.calls, 1);
    owner.DestroyLast(); // the label goes first: the list forgets it
    EXPECT_EQ(list.PathLabel(), nullptr);
    // The handler keeps firing on moves with no label left.
    list.OpenFolder(tree.root + "\\gamma");
    EXPECT_EQ(b.calls, 2);
}

TEST(FolderList, ReadsNeitherFilesNorDotEntries)
{
    Tree tree;
    // A plain file in the root must not appear among the names.
    WriteBytes(JoinPath(tree.root, "file.txt"), "x");
    TStringList names;
    ReadFolderNames(tree.root, names);
    names.Sort();
    // Only direct sub-folders: "inner" under beta is not read.
    ASSERT_EQ(names.Count(), 3);
    EXPECT_EQ(names[0], "Alpha");
    // A folder that does not exist leaves the earlier names in place.
    ReadFolderNames(tree.root + "\\missing", names);
    EXPECT_EQ(names.Count(), 3);
}
