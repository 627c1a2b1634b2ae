// The installation's folders, the alias file and the library's constants.
#include "datafiles/Zcomp_var.h"

#include "../support/DataFileBytes.h"
#include "../support/MessageBoxWatch.h"
#include "../support/RecordFileWriter.h"
#include "../support/TempFolder.h"
#include "datafiles/Dcfg.h"
#include "datafiles/Dpath.h"
#include "datafiles/Qirconst.h"
#include "datafiles/Usqirver.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// An installation under a temporary root: EXE\alias.qir from the given
// definitions, Cfg with the four mandatory files. Globals of the set-up are
// put back when the test ends.
class Installation {
public:
    // The folders and files are made first, and gRootQIR5 is changed last. The saved globals were
    // captured by the member initialisers before this body ran.
    explicit Installation(const std::vector<AnsiString>& aliases)
    {
        ForceDirectories(root_ / "EXE");
        ForceDirectories(root_ / "Cfg");
        WriteAliases(aliases);
        // The configuration block is all zeros except a 1 at OfsLang, followed by one text. The
        // first test reads that text back as Cfg.Texts[0].
        AnsiString block(s_Cfg::BlockSize, '\0');
        block[s_Cfg::OfsLang] = 1;
        WriteBytes(root_ / "Cfg\\cfg.qir", CfgFileBytes(block, {"из файла"}));
        // Every other required configuration file only has to exist, so each is written empty.
        for (const char* name : RequiredCfgFiles)
            if (AnsiString(name) != "cfg.qir")
                WriteBytes(root_ / "Cfg\\" + name, "");
        gRootQIR5 = Root();
    }
    // DeInitPath frees the alias lists before the root, DirCfg and Cfg are restored, so the next
    // test starts with none.
    ~Installation()
    {
        DeInitPath();
        gRootQIR5 = savedRoot_;
        DirCfg = savedDirCfg_;
        Cfg = savedCfg_;
    }

    // Each definition is written as one live record, followed by the end record. Calling this
    // again rewrites the file between InitPath calls.
    void WriteAliases(const std::vector<AnsiString>& aliases)
    {
        RecordFileWriter w;
        for (const AnsiString& a : aliases)
            w.Live(a);
        w.End();
        w.WriteTo(root_ / "EXE\\alias.qir");
    }
    // TempFolder's path ends in a backslash. Dropping that backslash lets the tests write root +
    // "\\Cfg\\".
    AnsiString Root() const { return root_.Path().substr(0, root_.Path().size() - 1); }
    AnsiString operator/(const AnsiString& name) const { return root_ / name; }

private:
    // These are declared before root_, so they are initialised first, while the globals still hold
    // the values from before the test.
    AnsiString savedRoot_ = gRootQIR5, savedDirCfg_ = DirCfg;
    s_Cfg savedCfg_ = Cfg;
    TempFolder root_;
};

// The names are paired with their Objects values. The test shows each value is the index of the
// matching entry in qir_tPath, in the order of the file.
std::vector<std::pair<AnsiString, intptr_t>> Aliases()
{
    std::vector<std::pair<AnsiString, intptr_t>> out;
    for (int i = 0; i < qir_tAlias->Count(); ++i)
        out.emplace_back((*qir_tAlias)[i], qir_tAlias->Objects(i));
    return out;
}

} // namespace

// A definition is "name#path" or "name#path#path". Names are trimmed, upper-cased (Cyrillic too)
// and sorted, and paths are upper-cased after "@" is replaced by the root as it is. Several paths
// are joined with control bytes, a trailing backslash is kept, and an empty path stays empty.
TEST(ZcompVar, TheAliasFileIsLoadedIntoTheAliasLists)
{
    const AnsiString longPath(19995, 'x');
    Installation inst({"cfg#@\\Cfg", " doc #@\\Doc\\RU #@\\Doc\\UA ", "b#d:\\x", "a # e:\\y\\", "дані#@\\дані",
                       "long#" + longPath, "plain#"});
    Cfg.Texts[0] = "before";
    const AnsiString root = inst.Root();
    ASSERT_NE(AnsiUpperCase(root), root); // the root is put in as it is, not upper-cased

    // On success InitPath returns false; the missing-file cases below return true.
    EXPECT_FALSE(InitPath(false, false));
    EXPECT_EQ(DirCfg, root + "\\Cfg\\");
    EXPECT_EQ(Cfg.Texts[0], "из файла");
    EXPECT_EQ(Cfg.Lang(), 0);

    using Alias = std::pair<AnsiString, intptr_t>;
    EXPECT_EQ(Aliases(), (std::vector<Alias>{{"A", 3}, {"B", 2}, {"CFG", 0}, {"DOC", 1}, {"LONG", 5}, {"PLAIN", 6},
                                             {"ДАНІ", 4}}));
    const std::vector<AnsiString> paths = {root + "\\CFG",
                                           "\x04" + root + "\\DOC\\RU" + "\x05" + root + "\\DOC\\UA",
                                           "D:\\X",
                                           "E:\\Y\\",
                                           root + "\\ДАНІ",
                                           AnsiString(19995, 'X'),
                                           ""};
    ASSERT_EQ(qir_tPath->Count(), int(paths.size()));
    for (int i = 0; i < qir_tPath->Count(); ++i)
        EXPECT_EQ((*qir_tPath)[i], paths[size_t(i)]) << i;
    // Here the alias is matched without regard to case, both sides of '#' are trimmed, and the
    // parts are joined with a backslash.
    EXPECT_EQ(GetRealName("cfg # cfg.qir"), root + "\\CFG\\cfg.qir");
    EXPECT_EQ(GetRealName("Дані#x.txt"), root + "\\ДАНІ\\x.txt");
    // The stored path already ends in a backslash. X in the next test shows that a path without
    // one gets one added.
    EXPECT_EQ(GetAliasPath("a"), "E:\\Y\\");
    EXPECT_EQ(cTypeQIR, 0);

    DeInitPath();
    EXPECT_EQ(qir_tAlias, nullptr);
    EXPECT_EQ(qir_tPath, nullptr);
}

// Calling InitPath again builds the lists from the current alias file, so aliases from the earlier
// file are gone.
TEST(ZcompVar, ASecondSetUpReplacesTheAliasesOfTheFirst)
{
    Installation inst({"x#@\\first", "y#@\\y1"});
    ASSERT_FALSE(InitPath(true, true));
    EXPECT_EQ(GetAliasPath("X"), inst.Root() + "\\FIRST\\");
    inst.WriteAliases({"y#@\\second"});
    ASSERT_FALSE(InitPath(true, true));
    EXPECT_EQ(GetAliasPath("Y"), inst.Root() + "\\SECOND\\");
    // Asking for an alias that is not defined raises an exception with HelpContext 7.
    auto e = Raised([] { GetAliasPath("X"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->HelpContext, 7);
    EXPECT_EQ(qir_tAlias->Count(), 1);

    // An alias file that fails part way leaves the lists as they were.
    RecordFileWriter broken;
    broken.Live("z#@\\z");
    // This record claims 500 bytes but carries "abc". Reading fails with HelpContext 11 before the
    // old lists are replaced.
    broken.Record(0, "abc", NoNext, 500);
    broken.WriteTo(inst / "EXE\\alias.qir");
    e = Raised([] { InitPath(true, true); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->HelpContext, 11);
    EXPECT_EQ(GetAliasPath("Y"), inst.Root() + "\\SECOND\\");
    EXPECT_EQ(qir_tAlias->Count(), 1);

    // Only the end record: no aliases.
    inst.WriteAliases({});
    EXPECT_FALSE(InitPath(true, true));
    EXPECT_EQ(qir_tAlias->Count(), 0);
    EXPECT_EQ(qir_tPath->Count(), 0);
}

// A missing file gives one message box naming the folder and the files, and InitPath returns true.
// DirCfg is set, Cfg is left unread, and the alias list exists but is empty. The EXE check comes
// first, so in the first case only alias.qir is named although boib.qir is missing too.
TEST(ZcompVar, MissingFilesAreShownAndStopTheSetUp)
{
    const AnsiString stop = ".\n Робота програми припиняється!";
    const struct {
        const char* picture;
        std::vector<AnsiString> missing;
        AnsiString text; // behind the folder
        bool exeFolder;
    } cases[] = {
        {"datafiles-initpath-no-alias", {"EXE\\alias.qir", "Cfg\\boib.qir"}, " відсутній файл alias.qir" + stop, true},
        {"datafiles-initpath-no-cfg-files",
         {"Cfg\\boib.qir", "Cfg\\klsuse.qir"},
         " відсутні файли  \"boib.qir\", \"klsuse.qir\"" + stop,
         false},
        {"datafiles-initpath-no-cfg-at-all",
         {"Cfg\\cfg.qir", "Cfg\\boib.qir", "Cfg\\klsstd.qir", "Cfg\\klsuse.qir"},
         " відсутні файли  \"cfg.qir\", \"boib.qir\", \"klsstd.qir\", \"klsuse.qir\"" + stop,
         false},
    };
    for (const auto& c : cases) {
        Installation inst({"cfg#@\\Cfg"});
        for (const AnsiString& m : c.missing)
            DeleteFile(inst / m);
        Cfg.Texts[0] = "before";
        MessageBoxWatch boxes(c.picture);
        EXPECT_TRUE(InitPath(false, false)) << c.picture;
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u) << c.picture;
        const AnsiString folder = c.exeFolder ? "У тецi Exe по маршруту " + inst.Root() + "\\EXE\\"
                                              : "У тецi CFG по маршруту " + inst.Root() + "\\Cfg\\";
        EXPECT_EQ(seen[0].Text, folder + c.text);
        EXPECT_EQ(DirCfg, inst.Root() + "\\Cfg\\");
        EXPECT_EQ(Cfg.Texts[0], "before"); // nothing read
        ASSERT_NE(qir_tAlias, nullptr);
        EXPECT_EQ(qir_tAlias->Count(), 0);
    }

    // Without the check a missing alias file fails where it is opened.
    Installation inst({});
    DeleteFile(inst / "EXE\\alias.qir");
    MessageBoxWatch boxes("no-check");
    auto e = Raised([] { InitPath(true, true); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->HelpContext, 1);
    EXPECT_EQ(e->Message, inst / "EXE\\alias.qir");
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST(ZcompVar, TextConstantsAreTheirCodePageBytes)
{
    // The expected values are escaped bytes, so the encoding of the test's own source cannot
    // change what is compared.
    const std::pair<const AnsiString*, const char*> texts[] = {
        {&WADelimIndNsi, "\xB9"}, {&SpLeft, "\xCB"},          {&SpRight, "\xCF"},
        {&SpCentr, "\xD6"},       {&SpItal, "\xCA"},          {&SpBold, "\xC6"},
        {&SpUnder, "\xD7"},       {&SpStrk, "Z"},             {&SpFull, "F"},
        {&SpColor, "\xC4"},       {&SpSize, "S"},             {&ABorderVarText, "\x04"},
        {&LeftBorderVarText, "\x04["}, {&RightBorderVarText, "]\x04"}, {&ABorderPopr, "\x03"},
        {&LeftBorderPopr, "\x03["},    {&RightBorderPopr, "]\x03"},
    };
    for (const auto& [constant, bytes] : texts)
        EXPECT_EQ(*constant, bytes);
    EXPECT_EQ(AnsiString(1, WDelimIndNsi), WADelimIndNsi);
}
