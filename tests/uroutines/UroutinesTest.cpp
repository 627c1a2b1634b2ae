/*
 * Tests the updater engine's path, number and file helpers, the last two on real files in a
 * temporary folder. The path and number tests run a table of inputs through one helper and print
 * the input in brackets, so leading or trailing blanks show in a failure. The file tests build
 * files first, then check both the result and the error code or listing the helper fills in.
 */
#include "updater/engine/Uroutines.h"

#include "../support/TempFolder.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

// One input and the text expected back, shared by the three path tables and the suffix table.
struct PathCase {
    const char* in;
    const char* out;
};

TEST(Uroutines, WithTrailingBackslashDequotesAndEndsInOneBackslash)
{
    // A lone "C" gives an empty result, an unclosed quote is kept as it stands, inner and outer
    // blanks are kept, and a forward slash does not count as the ending.
    const PathCase cases[] = {
        {"C:\\dir", "C:\\dir\\"},     {"C:\\dir\\", "C:\\dir\\"}, {"\"C:\\dir\"", "C:\\dir\\"},
        {"", ""},                     {"C", ""},                  {"C:", "C:\\"},
        {" C:\\a b ", " C:\\a b \\"}, {"C:/x", "C:/x\\"},         {"\"C:\\dir", "\"C:\\dir\\"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(WithTrailingBackslash(c.in), c.out) << "[" << c.in << "]";
}

TEST(Uroutines, WithoutTrailingBackslashDropsOneBackslash)
{
    // Only one backslash is dropped, so "C:\d\\" keeps one. A quoted path is dequoted first, and
    // both "C:" and "C" come back empty.
    const PathCase cases[] = {
        {"C:\\", "C:"},       {"C:\\dir\\", "C:\\dir"},     {"C:\\dir", "C:\\dir"},    {"C:", ""},
        {"C", ""},            {"", ""},                     {"\"C:\\d\\\"", "C:\\d"}, {"C:\\d\\\\", "C:\\d\\"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(WithoutTrailingBackslash(c.in), c.out) << "[" << c.in << "]";
}

TEST(Uroutines, DequotePathTakesOnlyWholeQuotedTexts)
{
    // Doubled quotes inside a quoted text stand for one. Text after the closing quote is dropped
    // for "\"a\"rest", yet "\"\"x" comes back unchanged, as does an unclosed quote.
    const PathCase cases[] = {
        {"plain", "plain"},          {"\"a b\"", "a b"},       {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"\"open", "\"open"},        {"\"\"", ""},             {"\"\"x", "\"\"x"},
        {"\"a\"rest", "a"},          {"", ""},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(DequotePath(c.in), c.out) << "[" << c.in << "]";
}

TEST(Uroutines, AppendTempSuffixAddsADotOnlyWhenThePathHasNone)
{
    // A dot anywhere in the path, even in a folder name as in "P.5", stops the dot being added; an
    // empty path becomes ".$S$".
    const PathCase cases[] = {
        {"C:\\P\\EXE\\qir.exe", "C:\\P\\EXE\\qir.exe$S$"},
        {"C:\\P\\README", "C:\\P\\README.$S$"},
        {"C:\\P.5\\README", "C:\\P.5\\README$S$"},
        {"\"C:\\P\\a.dat\"", "C:\\P\\a.dat$S$"},
        {"", ".$S$"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(AppendTempSuffix(c.in, SuffixSavedSource), c.out) << "[" << c.in << "]";
    EXPECT_EQ(AppendTempSuffix("C:\\x\\base.qir", SuffixDifference), "C:\\x\\base.qir$D$");
}

TEST(Uroutines, FormatBytesGroupedByThreesFromTheRight)
{
    // The minus counts as a digit when grouping. "-123" has four characters, giving "- 123", while
    // "-1234" has five, giving "-1 234".
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},           {999, "999"},           {1000, "1 000"},
        {1234, "1 234"},    {123456, "123 456"},    {1234567, "1 234 567"},
        {4294967296LL, "4 294 967 296"},            {-123, "- 123"},
        {-1234, "-1 234"}, {-123456, "- 123 456"}, // a minus is grouped like a digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatBytesGrouped(' ', c.value), c.text) << c.value;
    // The separator is the first argument.
    EXPECT_EQ(FormatBytesGrouped('.', 1234567), "1.234.567");
}

TEST(Uroutines, SysErrorTextIsTheNumberABlankAndTheSystemText)
{
    AnsiString text = SysErrorText(ERROR_FILE_NOT_FOUND);
    // ERROR_FILE_NOT_FOUND is 2, so the text starts "2 " with the system's message after it. A
    // code with no system text gives its unsigned decimal number and the blank alone.
    EXPECT_EQ(text.rfind("2 ", 0), 0u) << text;
    EXPECT_GT(text.size(), 2u);
    EXPECT_EQ(SysErrorText(0xDEADBEEF), "3735928559 ");
}

TEST(Uroutines, DeleteFileForcedReportsWhatBecameOfTheFile)
{
    TempFolder dir;
    DWORD error = 0;

    // A missing file counts as deleted but still reports ERROR_FILE_NOT_FOUND; a missing folder
    // returns false.
    EXPECT_TRUE(DeleteFileForced(dir / "missing.txt", error));
    EXPECT_EQ(error, DWORD(ERROR_FILE_NOT_FOUND));

    EXPECT_FALSE(DeleteFileForced(dir / "nofolder\\x.txt", error));
    EXPECT_EQ(error, DWORD(ERROR_PATH_NOT_FOUND));

    AnsiString readOnly = dir / "ro.txt";
    WriteBytes(readOnly, "x");
    // The read-only attribute does not stop the delete.
    SetFileAttributesW(ToWide(readOnly).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(DeleteFileForced(readOnly, error));
    EXPECT_FALSE(FileExists(readOnly));

    AnsiString locked = dir / "locked.txt";
    WriteBytes(locked, "x");
    // Share mode 0 holds the file exclusively, so the delete fails with a sharing violation and
    // the file survives.
    HANDLE h = CreateFileW(ToWide(locked).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileForced(locked, error));
    EXPECT_EQ(error, DWORD(ERROR_SHARING_VIOLATION));
    CloseHandle(h);
    EXPECT_TRUE(FileExists(locked));

    AnsiString stream = dir / "plain.txt";
    WriteBytes(stream, "x");
    // Naming a stream of the file succeeds and leaves the file itself in place.
    EXPECT_TRUE(DeleteFileForced(stream + ":Zone.Identifier:$DATA", error));
    EXPECT_TRUE(FileExists(stream));
}

TEST(Uroutines, FolderSizeListsTheTreeInPreOrderAndAddsFullSizes)
{
    TempFolder dir;
    TStringList list;
    // An empty folder sizes 0 and lists only itself; folders carry object 1, files 0.
    EXPECT_EQ(FolderSize(dir.Path(), list), 0u);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], dir.Path());
    EXPECT_EQ(list.Objects(0), 1);

    CreateDir(dir / "sub");
    WriteBytes(dir / "a.txt", "12345");
    WriteBytes(dir / "sub\\b.txt", "123");
    // A sparse file above 4 GiB: its size counts with both halves.
    AnsiString big = dir / "sub\\big.bin";
    HANDLE h = CreateFileW(ToWide(big).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD ret = 0;
    // Marking the file sparse lets its end be set past 4 GiB without writing the data.
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ret, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = (int64_t(1) << 32) + 7;
    ASSERT_TRUE(SetFilePointerEx(h, end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    CloseHandle(h);

    list.Clear();
    EXPECT_EQ(FolderSize(dir.Path(), list), (uint64_t(1) << 32) + 7 + 5 + 3);
    // Five entries: the folder, "sub", "a.txt", "b.txt" and "big.bin".
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list[0], dir.Path());
    int sub = list.IndexOf(dir / "sub\\");
    ASSERT_GT(sub, 0);
    EXPECT_EQ(list.Objects(sub), 1);
    // The folder's own files follow it directly.
    for (const char* name : {"b.txt", "big.bin"}) {
        int i = list.IndexOf(dir / "sub\\" + name);
        EXPECT_GT(i, sub) << name;
        EXPECT_LE(i, sub + 2) << name;
        EXPECT_EQ(list.Objects(i), 0);
    }
    EXPECT_GT(list.IndexOf(dir / "a.txt"), 0);

    list.Clear();
    // A missing folder still lists one entry and sizes 0.
    EXPECT_EQ(FolderSize(dir / "absent\\", list), 0u);
    EXPECT_EQ(list.Count(), 1);
}
