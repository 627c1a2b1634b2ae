// Folder listing and file routines over real trees with hidden, read-only
// and linked entries.
#include "FileTree.h"
#include "FolderLinks.h"
#include "Scopes.h"
#include "TempFolder.h"
#include "controls/ourio.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// Copies each item's text in list order, so tests can index positions and compare whole lists,
// including any line the list held before the call.
std::vector<AnsiString> Lines(const TStringList& list)
{
    std::vector<AnsiString> lines;
    for (const TStringList::Item& item : list.Items())
        lines.push_back(item.Text);
    return lines;
}

// SetFileAttributesW replaces the whole attribute set, not adds to it. An ASSERT in a void helper
// ends only this helper on failure, and the calling test goes on.
void SetAttributes(const AnsiString& path, DWORD attributes)
{
    ASSERT_TRUE(SetFileAttributesW(ToWide(path).c_str(), attributes)) << path;
}

// Used where the order of entries within one folder is not fixed, so only membership is compared.
std::set<AnsiString> LineSet(const TStringList& list)
{
    const std::vector<AnsiString> lines = Lines(list);
    return {lines.begin(), lines.end()};
}

// Gives the position of the first equal line, or -1 when the line is absent.
int IndexIn(const std::vector<AnsiString>& lines, const AnsiString& line)
{
    auto at = std::find(lines.begin(), lines.end(), line);
    return at == lines.end() ? -1 : int(at - lines.begin());
}

// root\ with a.txt, r.txt (read-only), h.txt (hidden), s\b.txt, s\c.dat,
// s\deep\d.txt, e\ (empty) and the hidden folder hid\ with x.txt and its
// own subfolder.
AnsiString MakeTree(const TempFolder& temp)
{
    // The root ends in a backslash, so root + "name" forms child paths directly and matches the
    // folder lines GetDirList writes.
    const AnsiString root = temp / "root\\";
    WriteFileTree(temp.Path(), {{"root\\a.txt", "A"},
                                {"root\\r.txt", "R"},
                                {"root\\h.txt", "H"},
                                {"root\\s\\b.txt", "B"},
                                {"root\\s\\c.dat", "C"},
                                {"root\\s\\deep\\d.txt", "D"},
                                {"root\\e\\", ""},
                                {"root\\hid\\x.txt", "X"},
                                {"root\\hid\\sub\\", ""}});
    // Attributes are set after the files are written, so writing is never blocked by read-only.
    SetAttributes(root + "r.txt", FILE_ATTRIBUTE_READONLY);
    SetAttributes(root + "h.txt", FILE_ATTRIBUTE_HIDDEN);
    // Hiding the folder itself is what keeps x.txt and hid\sub out of every listing below,
    // although neither is hidden itself.
    SetAttributes(root + "hid", FILE_ATTRIBUTE_HIDDEN);
    return root;
}

} // namespace

// The tree gives earlier, root, s, s\deep and e: five lines. The hidden hid and its sub are left
// out.
TEST(GetDirList, ListsEachFolderBeforeItsSubfoldersAndSkipsHiddenOnes)
{
    TempFolder temp;
    const AnsiString root = MakeTree(temp);
    TStringList list;
    list.Add("earlier");
    GetDirList(root, &list);
    const std::vector<AnsiString> lines = Lines(list);
    // The count shows that "earlier" is kept, not replaced, and that nothing under hid is listed.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "earlier"); // nothing removed beforehand
    EXPECT_EQ(lines[1], root);
    // The order of sibling folders is not fixed, so only the set is checked, and depth-first order
    // is checked by position below.
    const std::set<AnsiString> rest(lines.begin() + 2, lines.end());
    EXPECT_EQ(rest, (std::set<AnsiString>{root + "s\\", root + "s\\deep\\", root + "e\\"}));
    // Depth first: a folder's own subfolders follow it directly.
    EXPECT_EQ(IndexIn(lines, root + "s\\deep\\"), IndexIn(lines, root + "s\\") + 1);

    // A folder without subfolders, and one that does not exist, add themselves.
    for (const AnsiString& folder : {root + "e\\", temp / "missing\\"}) {
        // A fresh list per folder shows that the folder itself is always the first and only line,
        // even when it does not exist.
        TStringList alone;
        GetDirList(folder, &alone);
        EXPECT_EQ(Lines(alone), std::vector<AnsiString>{folder});
    }
}

TEST(GetFileList, ListsPlainFilesOfTheTreeFolderByFolder)
{
    TempFolder temp;
    const AnsiString root = MakeTree(temp);
    TStringList list;
    list.Add("earlier");
    // The four are a.txt, r.txt, s\b.txt and s\deep\d.txt. h.txt is hidden, c.dat does not match
    // and hid\x.txt lies under a hidden folder. With append false, "earlier" is cleared, and the
    // count is of files only.
    EXPECT_EQ(GetFileList(root, "*.txt", &list, false), 4);
    std::vector<AnsiString> lines = Lines(list);
    ASSERT_EQ(lines.size(), 4u);
    // The folder's own files first (read-only ones too, hidden ones not).
    EXPECT_EQ(std::set<AnsiString>(lines.begin(), lines.begin() + 2),
              (std::set<AnsiString>{root + "a.txt", root + "r.txt"}));
    // Files of subfolders come after the folder's own files, in depth order.
    EXPECT_EQ(lines[2], root + "s\\b.txt");
    EXPECT_EQ(lines[3], root + "s\\deep\\d.txt");

    // With append the earlier lines stay in front.
    TStringList appended;
    appended.Add("earlier");
    // The count of 3 (b.txt, c.dat, d.txt) covers only added files, not the kept "earlier" line.
    EXPECT_EQ(GetFileList(root + "s\\", "*.*", &appended, true), 3);
    lines = Lines(appended);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "earlier");
    EXPECT_EQ(std::set<AnsiString>(lines.begin() + 1, lines.begin() + 3),
              (std::set<AnsiString>{root + "s\\b.txt", root + "s\\c.dat"}));
    EXPECT_EQ(lines[3], root + "s\\deep\\d.txt");

    TStringList none;
    none.Add("earlier");
    // A missing folder returns 0, and still clears the list when append is false.
    EXPECT_EQ(GetFileList(temp / "missing\\", "*.*", &none, false), 0);
    EXPECT_EQ(none.Count(), 0);
}

TEST(GetFileListOneLevel, LeavesSubfoldersOut)
{
    TempFolder temp;
    const AnsiString root = MakeTree(temp);
    TStringList list;
    list.Add("earlier");
    // Two: a.txt and r.txt. h.txt is hidden, and subfolders and their files are not entered.
    EXPECT_EQ(GetFileListOneLevel(root, "*.*", &list, true), 2);
    const std::vector<AnsiString> lines = Lines(list);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "earlier");
    EXPECT_EQ(std::set<AnsiString>(lines.begin() + 1, lines.end()),
              (std::set<AnsiString>{root + "a.txt", root + "r.txt"}));
    // Append false drops the three lines from the call above, leaving only the match.
    EXPECT_EQ(GetFileListOneLevel(root + "s\\", "*.dat", &list, false), 1);
    EXPECT_EQ(Lines(list), std::vector<AnsiString>{root + "s\\c.dat"});
}

TEST(DeleteFolder, RemovesAnOrdinaryTreeWholeWithOrWithoutClosingBackslash)
{
    // Each pass uses its own TempFolder, so the second run starts from a fresh tree.
    for (const char* closing : {"\\", ""}) {
        TempFolder temp;
        WriteFileTree(temp.Path(), {{"t\\a.txt", "A"}, {"t\\s\\b.txt", "B"}, {"t\\s\\deep\\c", "C"}, {"t\\e\\", ""}});
        // Zero means every file and folder was removed.
        EXPECT_EQ(DeleteFolder(temp / "t" + closing), 0) << closing;
        EXPECT_FALSE(DirectoryExists(temp / "t")) << closing;
        // An empty FileTree shows the temporary folder holds nothing at all afterwards.
        EXPECT_EQ(ReadFileTree(temp.Path()), FileTree{}) << closing;
    }
}

TEST(DeleteFolder, CountsWhatStaysAndTheFoldersThatHoldIt)
{
    // A read-only file is listed and fails; hidden and system ones are not
    // listed at all. Then deep, s and t, which are not empty.
    struct Case {
        const char* what;
        DWORD attributes;
        // Read-only: kept, deep, s and t make 4. Hidden or system: kept is not listed, so only
        // deep, s and t are counted, making 3.
        int failures;
    };
    const Case cases[] = {
        {"read-only", FILE_ATTRIBUTE_READONLY, 4},
        {"hidden", FILE_ATTRIBUTE_HIDDEN, 3},
        {"system", FILE_ATTRIBUTE_SYSTEM, 3},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        WriteFileTree(temp.Path(), {{"t\\a.txt", "A"}, {"t\\s\\deep\\kept", "K"}, {"t\\s\\other\\o", "O"}});
        SetAttributes(temp / "t\\s\\deep\\kept", c.attributes);
        // The other branch, s\other with its file, is deleted in every case. Only the kept file
        // survives, as the next check shows.
        EXPECT_EQ(DeleteFolder(temp / "t"), c.failures) << c.what;
        EXPECT_EQ(ReadFileTree(temp.Path()), (FileTree{{"t\\s\\deep\\kept", "K"}})) << c.what;
        // The attribute goes back to normal before the next pass, which builds a new tree.
        SetAttributes(temp / "t\\s\\deep\\kept", FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(DeleteFolder, AnEmptyNameIsRefusedInsteadOfNamingTheDrive)
{
    TempFolder temp;
    WriteFileTree(temp.Path(), {{"keep.txt", "K"}});
    // With the current directory set to temp, an empty name that resolved to the current folder
    // would reach keep.txt, which is checked to survive.
    CurrentDirScope here(temp.Path());
    EXPECT_THROW(DeleteFolder(""), ERangeError);
    EXPECT_EQ(ReadBytes(temp / "keep.txt"), "K");
}

// A folder link inside the tree (to a sibling folder holding a file that
// must survive) and one back to the tree itself (a cycle).
TEST(FolderLinks, WalksNeitherListNorEnterLinksAndDeletionStaysInsideTheTree)
{
    TempFolder temp;
    const AnsiString root = temp / "t\\";
    WriteFileTree(temp.Path(), {{"t\\a.txt", "A"}, {"t\\s\\b.txt", "B"}, {"outside\\precious.txt", "P"}});
    FolderLink link(root + "s\\link", temp / "outside");
    // The test stops here where the file system allows no folder link.
    ASSERT_TRUE(link.Made()) << "no folder link could be made here";
    // The cycle points back at the tree's own root, so a walk that followed links would never end.
    FolderLink cycle(root + "cycle", root);
    ASSERT_TRUE(cycle.Made());
    // This shows that the link really leads outside before anything is deleted, so a surviving
    // precious.txt means it was not reached.
    ASSERT_EQ(ReadBytes(root + "s\\link\\precious.txt"), "P"); // the link leads outside

    TStringList folders;
    GetDirList(root, &folders);
    // Neither link nor cycle appears: links are not listed as folders, and the walk does not enter
    // them.
    EXPECT_EQ(LineSet(folders), (std::set<AnsiString>{root, root + "s\\"}));
    TStringList files;
    // Two files, because precious.txt, reachable through s\link, is not counted.
    EXPECT_EQ(GetFileList(root, "*.*", &files, false), 2);
    EXPECT_EQ(LineSet(files), (std::set<AnsiString>{root + "a.txt", root + "s\\b.txt"}));

    const int failures = DeleteFolder(root);
    EXPECT_EQ(ReadFileTree(temp / "outside\\"), (FileTree{{"precious.txt", "P"}}));
    EXPECT_FALSE(FileExists(root + "a.txt"));
    EXPECT_FALSE(FileExists(root + "s\\b.txt"));
    // Where a link can be removed from this side (not under Wine, whose
    // host links stay), the tree is gone; else each link that stays counts,
    // with the folders that hold it.
    const bool linkStays = AttributesOf(root + "s\\link") != INVALID_FILE_ATTRIBUTES;
    const bool cycleStays = AttributesOf(root + "cycle") != INVALID_FILE_ATTRIBUTES;
    // Both stay: link + cycle + s + t = 4. Only the cycle stays: cycle + t = 2. Only the link
    // stays: link + s + t = 3. Neither stays: 0.
    EXPECT_EQ(failures, int(linkStays) + int(cycleStays) + (linkStays ? 1 : 0) + (linkStays || cycleStays ? 1 : 0));
    if (!linkStays && !cycleStays) {
        EXPECT_FALSE(DirectoryExists(temp / "t"));
    }
}

TEST(FolderLinks, DeletingATreeThatIsItselfALinkRemovesOnlyTheLink)
{
    TempFolder temp;
    WriteFileTree(temp.Path(), {{"outside\\precious.txt", "P"}, {"outside\\s\\inner.txt", "I"}});
    FolderLink link(temp / "rootlink", temp / "outside");
    ASSERT_TRUE(link.Made()) << "no folder link could be made here";
    const int failures = DeleteFolder(temp / "rootlink");
    EXPECT_EQ(ReadFileTree(temp / "outside\\"), (FileTree{{"precious.txt", "P"}, {"s\\inner.txt", "I"}}));
    // Only the link is removed, and the target tree stays whole. If the link itself cannot be
    // removed, that counts as one failure.
    EXPECT_EQ(failures, AttributesOf(temp / "rootlink") == INVALID_FILE_ATTRIBUTES ? 0 : 1);
}

TEST(AddSlash, AddsTheClosingBackslashInsideQuotes)
{
    struct Case { const char* path; const char* want; };
    // An empty path stays empty. For a quoted path, the backslash goes inside the closing quote,
    // and doubled quotes within the name are kept. "\"\"" becomes quote, backslash, quote.
    const Case cases[] = {
        {"", ""},
        {"C:\\dir", "C:\\dir\\"},
        {"C:\\dir\\", "C:\\dir\\"},
        {"C:", "C:\\"},
        {"\"C:\\my dir\"", "\"C:\\my dir\\\""},
        {"\"C:\\my dir\\\"", "\"C:\\my dir\\\""},
        {"\"C:\\a \"\"b\"\"\"", "\"C:\\a \"\"b\"\"\\\""},
        {"\"\"", "\"\\\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddSlash(c.path), c.want) << c.path;
}

TEST(ClearReadOnly, OnlyAReadOnlyFileLosesItsAttributesToArchive)
{
    // Read-only, hidden and system as they are after the call (the file
    // system may add the archive attribute on its own).
    const DWORD rhs = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    struct Case {
        DWORD before;
        DWORD after;
    };
    const Case cases[] = {
        {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
        {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {FILE_ATTRIBUTE_READONLY, 0},
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, 0},
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, 0},
    };
    TempFolder temp;
    // Both overloads, taking AnsiString and taking const char*, are run over the same cases.
    for (bool viaPointer : {false, true}) {
        for (const Case& c : cases) {
            AnsiString file = temp / "f.txt";
            WriteBytes(file, "F");
            SetAttributes(file, c.before);
            EXPECT_TRUE(viaPointer ? ClearReadOnly(file.c_str()) : ClearReadOnly(file)) << c.before;
            const DWORD after = AttributesOf(file);
            EXPECT_EQ(after & rhs, c.after) << c.before;
            if ((c.before & FILE_ATTRIBUTE_READONLY)) {
                EXPECT_EQ(after, DWORD(FILE_ATTRIBUTE_ARCHIVE)) << c.before;
            }
            // The attribute is reset so the delete succeeds and each case starts from a new file.
            SetAttributes(file, FILE_ATTRIBUTE_NORMAL);
            EXPECT_TRUE(DeleteFile(file));
        }
        // A missing file makes ClearReadOnly return false through either overload.
        EXPECT_FALSE(viaPointer ? ClearReadOnly((temp / "missing.txt").c_str()) : ClearReadOnly(temp / "missing.txt"));
    }
}
