// A name that reaches a package file or folder through the short alias of
// its long name, at any depth; long names in any case and new names are no
// aliases.
#include "TempFolder.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "updater/engine/Uroutines.h"
#include "updater/engine/uShortAlias.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// The short name that the file system gave the last part of path.
AnsiString ShortNameOf(const AnsiString& path)
{
    wchar_t shortPath[MAX_PATH] = {};
    GetShortPathNameW(ToWide(path).c_str(), shortPath, MAX_PATH);
    return ExtractFileName(WithoutTrailingBackslash(ToAnsi(shortPath)));
}

} // namespace

TEST(ShortAlias, ShortAliasesOfLongNamesAtAnyDepthAreFound)
{
    TempFolder pkg;
    ForceDirectories(pkg / "DOC");
    ForceDirectories(pkg / "Справочные данные\\Нормы");
    WriteBytes(pkg / "DOC\\Длинное имя файла.txt", "a");
    WriteBytes(pkg / "DOC\\short.txt", "b");
    WriteBytes(pkg / "Справочные данные\\Нормы\\Расценки 2026.dat", "c");
    const AnsiString fileAlias = ShortNameOf(pkg / "DOC\\Длинное имя файла.txt");
    const AnsiString folderAlias = ShortNameOf(pkg / "Справочные данные");
    const AnsiString deepAlias = ShortNameOf(pkg / "Справочные данные\\Нормы\\Расценки 2026.dat");
    ASSERT_NE(fileAlias, "Длинное имя файла.txt");
    ASSERT_NE(folderAlias, "Справочные данные");

    struct Case {
        AnsiString name;
        bool alias;
    };
    const Case cases[] = {
        {"DOC\\Длинное имя файла.txt", false},
        {"doc\\ДЛИННОЕ ИМЯ ФАЙЛА.TXT", false},
        {"DOC\\short.txt", false},
        {"DOC\\SHORT.TXT", false},
        {"DOC\\new.txt", false},
        {"NEW\\DEEPER\\new.txt", false},
        {"Справочные данные\\Нормы\\Расценки 2026.dat", false},
        {"Справочные данные\\Новая папка\\x.dat", false},
        {"DOC\\" + fileAlias, true},
        {"doc\\" + AnsiLowerCase(fileAlias), true},
        {folderAlias + "\\Нормы\\Расценки 2026.dat", true},
        {folderAlias + "\\new.txt", true}, // a new file in a folder named twice
        {"Справочные данные\\Нормы\\" + deepAlias, true},
        {"DOC", false},
    };
    ShortAliasCheck check(pkg.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check.IsShortAlias(c.name), c.alias);
        // Each answer stands alone, whatever was asked before.
        EXPECT_EQ(ShortAliasCheck(pkg.Path()).IsShortAlias(c.name), c.alias);
    }
    EXPECT_FALSE(ShortAliasCheck(pkg / "missing").IsShortAlias("DOC\\" + fileAlias));
}
