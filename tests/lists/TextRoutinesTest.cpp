// The lists' text routines: a path fitted to a width, one shortening step,
// and byte counts as short size texts.
#include "updater/destination/uSelFolderEx.h"

#include <gtest/gtest.h>

namespace {

// One pixel per character.
int Chars(const AnsiString& s) { return int(s.size()); }

} // namespace

TEST(FitPathToWidth, DropsFoldersFromTheFrontUntilThePathFits)
{
    struct Case {
        const char* path;
        int width;
        const char* fitted;
    } cases[] = {
        {"C:\\Users\\Public\\Docs\\Data", 100, "C:\\Users\\Public\\Docs\\Data"},
        {"C:\\Users\\Public\\Docs\\Data", 25, "C:\\Users\\Public\\Docs\\Data"},
        {"C:\\Users\\Public\\Docs\\Data", 24, "C:\\...\\Public\\Docs\\Data"},
        {"C:\\Users\\Public\\Docs\\Data", 20, "C:\\...\\Docs\\Data"},
        {"C:\\Users\\Public\\Docs\\Data", 15, "C:\\...\\Data"},
        {"C:\\Users\\Public\\Docs\\Data", 10, "...\\Data"},
        {"C:\\Users\\Public\\Docs\\Data", 7, "Data"},
        {"C:\\Users\\Public\\Docs\\Data", 0, "Data"},
        {"\\\\srv\\share\\dir\\file", 0, "file"},
        {"\\\\srv\\share\\dir\\file", 14, "\\...\\dir\\file"},
        {"file", 0, "file"},
        {"C:\\", 0, ""},
    };
    // Chars makes a width equal to the character count, so for example 25 characters fit in 25,
    // while at 24 the shortened "C:\...\Public\Docs\Data" takes 23; the drive goes only after
    // every folder has gone.
    for (const Case& c : cases)
        EXPECT_EQ(FitPathToWidth(c.path, Chars, c.width), c.fitted) << c.path << " in " << c.width;
}

TEST(FitPathToWidth, DropFirstFolderSteps)
{
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"\\", ""},
        {"\\A\\B\\", "\\...\\B\\"},
        {"\\...\\B\\C\\", "\\...\\C\\"},
        {"\\...\\B\\", "\\...\\"},
        {"...\\", ""},
        {"A\\", "...\\"},
        {"A", ""},
    };
    // Each case is one call, so "\...\B\" becomes "\...\" and a lone "...\" goes to empty;
    // repeated calls always end at an empty string.
    for (const Case& c : cases) {
        AnsiString folders = c.before;
        DropFirstFolder(folders);
        EXPECT_EQ(folders, c.after) << c.before;
    }
}

TEST(SizeToText, RoundsUpToHundredthsInTheLargestUnitBelowTheCount)
{
    const uint64_t K = 1024, M = K * K, G = M * K, T = G * K;
    struct Case {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "~0 б"},
        {1, "~1 б"},
        {1024, "~1024 б"},
        {1025, "~1.01 Кб"},
        {1536, "~1.5 Кб"},
        {M, "~1024 Кб"},
        {M + 1, "~1.01 Мб"},
        {G + 1, "~1.01 Гб"},
        {10 * G - 1, "~10 Гб"},
        {T, "~1024 Гб"},
        {T * 5 / 2, "~2.5 Тб"},
        {UINT64_MAX, "~16777216 Тб"},
    };
    // Rounding is upward, as in 1025 bytes = 1.0009 Кб, shown as 1.01; exactly 1024 stays in the
    // smaller unit, and UINT64_MAX, just under 2^64, is 16777216 Тб.
    for (const Case& c : cases)
        EXPECT_EQ(SizeToText(c.bytes, '.'), c.text) << c.bytes;
    // Without a separator argument, the test accepts either a point or a comma.
    const AnsiString user = SizeToText(1536);
    EXPECT_TRUE(user == "~1.5 Кб" || user == "~1,5 Кб") << user;
}

TEST(JoinPath, PutsOneBackslashBetween)
{
    // A first part already ending in a backslash gets no second one.
    EXPECT_EQ(JoinPath("C:\\", "A"), "C:\\A");
    EXPECT_EQ(JoinPath("C:\\X", "A"), "C:\\X\\A");
}
