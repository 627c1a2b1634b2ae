/*
 * Checks GetRealName and GetAliasPath. A name of the form alias#rest is split at its first "#",
 * and the alias is trimmed, upper-cased and looked up in the alias lists the test gives; a plain
 * path passes unchanged. A refused name raises an exception whose HelpContext is the message
 * number and whose Message is its argument.
 */
#include "datafiles/Dpath.h"

#include "../support/AliasLists.h"
#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Used as it stands: resolution appends "\f" to the whole value.
const AnsiString TwoLanguages = AnsiString("\x04") + "D:\\Рус" + "\x05" + "D:\\Укр";

// A name GetRealName refuses: the message number and its argument.
struct Refusal {
    const char* name;
    int number;
    const char* argument;
};

// ASSERT_TRUE leaves this helper at the first name that does not raise, so the cases after it go
// unchecked.
void ExpectRefused(std::initializer_list<Refusal> cases)
{
    for (const Refusal& c : cases) {
        auto e = Raised([&] { GetRealName(c.name); });
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->HelpContext, c.number) << c.name;
        EXPECT_EQ(e->Message, c.argument) << c.name;
    }
}

} // namespace

TEST(Dpath, LogicalNamesResolveThroughTheAliasLists)
{
    AliasLists lists{{"CFG", "D:\\Inst\\Cfg"},
                      {"LOG", "D:\\Inst\\Log\\"},
                      {"EMPTY", ""},
                      {"ДАННЫЕ", "E:\\Дані"},
                      {"BI", TwoLanguages}};
    const struct {
        const char* name;
        AnsiString physical;
    } cases[] = {
        {"C:\\Data\\file.txt", "C:\\Data\\file.txt"},
        {"  C:\\Data\\x y.txt ", "  C:\\Data\\x y.txt "},
        {" cfg # cfg.qir ", "D:\\Inst\\Cfg\\cfg.qir"},
        {"CFG#cfg.qir", "D:\\Inst\\Cfg\\cfg.qir"},
        {"Log#a.txt", "D:\\Inst\\Log\\a.txt"},
        {"CFG#sub#x.txt", "D:\\Inst\\Cfg\\sub#x.txt"},
        {"CFG#", "CFG"},
        {"cfg #  ", "CFG"},
        {"empty#rest.txt", "rest.txt"},
        {"данные#ф.txt", "E:\\Дані\\ф.txt"},
        {"bi#f", TwoLanguages + "\\f"},
        // Plain paths that hold "#": a folder or drive separator before it.
        {"D:\\QIR#2\\CFG\\cfg.qir", "D:\\QIR#2\\CFG\\cfg.qir"},
        {"\\\\srv\\share#1\\a", "\\\\srv\\share#1\\a"},
        {"dir/x#y", "dir/x#y"},
        {"C:#a", "C:#a"},
    };
    // Upper-casing covers Cyrillic, so "данные" finds ДАННЫЕ. A folder gets a backslash only if it
    // lacks one, and "CFG#" with nothing after gives just the alias name. An empty folder leaves
    // the rest alone, and a "#" after a backslash, slash or drive colon keeps the path plain.
    for (const auto& c : cases)
        EXPECT_EQ(GetRealName(c.name), c.physical) << c.name;
}

TEST(Dpath, BadLogicalNamesRaiseTheirMessages)
{
    AliasLists lists{{"CFG", "D:\\Inst\\Cfg"}};
    // "QIR#2" has no separator before its "#", so it is taken as a logical name and its alias QIR
    // is refused.
    ExpectRefused({
        {"#", 6, "#"},
        {"  #  ", 6, "  #  "},
        {"#x.txt", 7, ""},
        {"nope#x.txt", 7, "NOPE"},
        {"QIR#2", 7, "QIR"},
    });
    EXPECT_EQ(GetAliasPath("cfg"), "D:\\Inst\\Cfg\\");
    auto e = Raised([] { GetAliasPath("log"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->HelpContext, 7);
    EXPECT_EQ(e->Message, "LOG");
}

// Before the alias lists are loaded a logical name has no folder: it is
// refused, never opened as a file of that literal name. Plain paths, "#" in
// their folders included, need no lists.
TEST(Dpath, WithoutAliasListsLogicalNamesAreRefusedAndPlainPathsPass)
{
    ASSERT_EQ(qir_tAlias, nullptr);
    for (const char* name : {"D:\\QIR#2\\cfg.qir", "plain.txt", "C:#a"})
        EXPECT_EQ(GetRealName(name), name);
    // An alias with nothing after "#" needs no lookup, so it resolves to its upper-cased name even
    // without lists.
    EXPECT_EQ(GetRealName("cfg # "), "CFG");
    ExpectRefused({
        {"#", 6, "#"},
        {" # ", 6, " # "},
        {"CFG#cfg.qir", 7, "CFG"},
        {"QIR#2", 7, "QIR"},
        {"#x.txt", 7, ""},
    });
    auto e = Raised([] { GetAliasPath("CFG"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->HelpContext, 7);
}
