// The execution phase over containers made by the test writer, in both
// modes: the package as a person finds it afterwards, the configuration
// bytes, the recovery file's lines and the log; failures end cleanly and
// leave what the next start needs to put the package back byte for byte.
#include "ContainerWriter.h"
#include "DataFileBytes.h"
#include "DbFileWriter.h"
#include "DiffWriter.h"
#include "FileTree.h"
#include "LogCapture.h"
#include "PackageWriter.h"
#include "TempFolder.h"
#include "datafiles/Dcfg.h"
#include "rtl/FileStream.h"
#include "rtl/FileUtils.h"
#include "rtl/Handle.h"
#include "rtl/StrUtils.h"
#include "updater/engine/Ucrlnk.h"
#include "updater/engine/Uroutines.h"
#include "updater/engine/uFolderTree.h"
#include "updater/engine/uPerform.h"
#include "updater/engine/uRecovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <windows.h>

namespace {

AnsiString Q(const AnsiString& s) { return "\"" + s + "\""; }

const AnsiString CfgName = "CFG\\cfg.qir";
const AnsiString RecoveryName = "qir_3.10.3.txt";
const AnsiString ExeOld = MainProgramBytes(1700000000);
const AnsiString ExeNew = "новая " + ExeOld.substr(700) + ExeOld.substr(0, 500) + "хвост";
const AnsiString LibOld = AnsiString(3000, 'l') + "старая библиотека";
const AnsiString LibNew = "новая библиотека";

AnsiString Db(const char* version, uint32_t files = 3)
{
    DbFile d;
    d.Version = version;
    d.FileCount = files;
    return d.Bytes();
}

// The package before a run: configuration, main program, a database, a
// library and the variant file.
FileTree Package(uint8_t variant = 0)
{
    return {
        {CfgName, PackageCfgBytes(1, "5-3.10.2", variant)},
        {"EXE\\qir.exe", ExeOld},
        {"DB\\base.qir", Db("3.10.1")},
        {"BIN\\lib.dll", LibOld},
        {"DOC\\var.txt", "вариант установки"},
    };
}

ContainerItem Patch(uint8_t kind, const AnsiString& name, const AnsiString& from, const AnsiString& to)
{
    return DiffItem(kind, name, from, MakeDiff(from, to).Bytes(), to);
}

// One of every acting kind; the database difference is made against the
// copy whose header already holds the container's source version.
std::vector<ContainerItem> EveryKind()
{
    return {
        PlaceholderItem(),
        Patch(ikBinDiff, "EXE\\qir.exe", ExeOld, ExeNew),
        Patch(ikDbDiff, "DB\\base.qir", Db("3.10.2"), Db("3.10.3", 4)),
        WholeFileItem("BIN\\lib.dll", LibNew),
        WholeFileItem("NEW\\SUB\\new.dat", "новый файл"),
        VariantItem("DOC\\var.txt", "первый вариант", 1),
        VariantItem("DOC\\var.txt", "второй вариант", 2),
    };
}

// What the entries of EveryKind make of the package (configuration aside).
FileTree AfterEveryKind()
{
    FileTree t = Package();
    t.erase(CfgName);
    t["EXE\\qir.exe"] = ExeNew;
    t["DB\\base.qir"] = Db("3.10.3", 4);
    t["BIN\\lib.dll"] = LibNew;
    t["NEW\\SUB\\new.dat"] = "новый файл";
    t["DOC\\var.txt"] = "первый вариант";
    return t;
}

// A package folder, a container beside it and a job that the preparation
// phase has filled: in a supplement the backup made and recorded, in an
// update the package copied into the new folder. Then the phase runs.
struct Bench {
    TempFolder temp;
    AnsiString pkg = temp / "pkg\\";
    AnsiString bak = pkg + BackupFolderName;
    AnsiString dest;
    LogCapture log;
    UpdateJob job;

    Bench(bool supplement, const FileTree& package, const std::vector<ContainerItem>& items)
    {
        WriteFileTree(pkg, package);
        ContainerWriter c;
        c.Image = BuildPeImage(SimplePe({0x200}));
        c.Items = items;
        ContainerLayout layout;
        c.Write(temp / "upd.exe", &layout);
        job.ContainerStream = std::make_unique<TFileStream>(temp / "upd.exe", fmOpenRead | fmShareDenyNone);
        for (size_t i = 0; i < items.size(); ++i)
            job.EntryList.push_back(EntryOf(items[i], layout.ItemPos[i]));
        job.SourceVersion = "3.10.2";
        job.TargetVersion = "3.10.3";
        job.ProductDir = pkg;
        job.SupplementMode = supplement;
        RecoveryFileName = pkg + RecoveryName;
        ReadCfg(pkg + "CFG\\", nullptr, ""); // the installed package's record
        job.RecoveryStream = CreateRecoveryFile(RecoveryFileName);
        if (supplement)
            Backup();
        else
            Copy();
        log.Clear();
    }
    ~Bench()
    {
        job.RecoveryStream.reset();
        job.ContainerStream.reset();
        if (!job.LinkName.empty())
            DeleteDesktopShortcut(job.LinkName);
        RecoveryFileName = "qir_0.0.0.txt";
    }

    bool Selected(const ContainerEntry& e) const
    {
        return e.ItemKind == ikBinDiff || e.ItemKind == ikDbDiff || e.ItemKind == ikAddRepl ||
               (e.ItemKind == ikAddRepm && e.DiffSum == uint32_t(Cfg.Variant()) + 1);
    }

    void Backup()
    {
        job.DestDir = pkg;
        auto save = [&](const AnsiString& path) {
            AnsiString copy = bak + path.substr(pkg.size());
            ASSERT_TRUE(CopyFileStream(path, copy));
            RecordBackupCopy(*job.RecoveryStream, path, copy);
        };
        save(pkg + CfgName);
        for (const ContainerEntry& e : job.EntryList) {
            if (!Selected(e))
                continue;
            AnsiString path = pkg + e.Name;
            if (FileExists(path))
                save(path);
            else
                RecordNewFile(*job.RecoveryStream, path);
            if (e.ItemKind == ikBinDiff || e.ItemKind == ikDbDiff) {
                RenameFile(path, AppendTempSuffix(path, SuffixSavedSource));
            } else if (e.ItemKind == ikAddRepm) {
                ASSERT_TRUE(DeleteFile(path));
            }
        }
        RecordNewFolderTree(*job.RecoveryStream, bak);
    }

    void Copy()
    {
        dest = temp / "new\\";
        job.DestDir = dest;
        job.LinkName = "QIR-5 проверка " + UIntToStr(GetCurrentProcessId());
        RecordNewFolderTree(*job.RecoveryStream, dest);
        FileTree copy;
        for (const auto& [rel, bytes] : ReadFileTree(pkg)) {
            if (rel == RecoveryName)
                continue;
            auto e = std::find_if(job.EntryList.begin(), job.EntryList.end(),
                                  [&](const ContainerEntry& x) { return x.Name == rel; });
            if (e == job.EntryList.end() || e->ItemKind == ikPlaceholder)
                copy[rel] = bytes;
            else if (e->ItemKind <= ikDiffCnv)
                copy[AppendTempSuffix(rel, SuffixSavedSource)] = bytes;
        }
        WriteFileTree(dest, copy);
        for (const ContainerEntry& e : job.EntryList)
            if (!e.Name.empty() && e.ItemKind != ikPlaceholder)
                ForceDirectories(ExtractFilePath(dest + e.Name));
    }

    bool Perform() { return PerformUpdate(job); }

    // The recovery file's lines, once the run has let go of it.
    std::vector<AnsiString> RecoveryLines()
    {
        job.RecoveryStream.reset();
        std::vector<AnsiString> lines;
        AnsiString text = ReadBytes(RecoveryFileName);
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != AnsiString::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << "a line without its CR LF";
        return lines;
    }
    // The package folder without the recovery file.
    FileTree Tree(const AnsiString& root) const
    {
        FileTree t = ReadFileTree(root);
        t.erase(RecoveryName);
        return t;
    }
    // The numbered lines as shown, with their step numbers.
    std::vector<AnsiString> Shown() const
    {
        const TStringList& items = FLog->LBLog->Items();
        std::vector<AnsiString> all;
        for (int i = 0; i < items.Count(); ++i)
            all.push_back(items[i]);
        return all;
    }
    bool Logged(const AnsiString& line) const
    {
        auto lines = log.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

const AnsiString Failed = "Ошибка";
const AnsiString WrongSum = "...Контрольная сумма файла неверна. Файл изменен сторонним ПО (вирус/антивирус/иное).";
AnsiString Portion(const AnsiString& name) { return "Порция данных в обработке: " + name; }

} // namespace

TEST(PerformUpdate, SupplementAppliesEveryKindCommitsAndThenRemovesTheBackup)
{
    Bench b(true, Package(), EveryKind());
    ASSERT_TRUE(b.Perform());

    FileTree after = b.Tree(b.pkg);
    EXPECT_EQ(after.count(BackupFolderName), 0u);
    AnsiString cfg = after[CfgName];
    after.erase(CfgName);
    EXPECT_EQ(after, AfterEveryKind()); // no work files, no backup folder
    EXPECT_EQ(cfg.substr(36, 10), AnsiString("5-3.10.3\0\0", 10));

    const AnsiString& p = b.pkg;
    std::vector<AnsiString> expected = {
        "BF" + p + CfgName + "|" + b.bak + CfgName,
        "BF" + p + "EXE\\qir.exe|" + b.bak + "EXE\\qir.exe",
        "BF" + p + "DB\\base.qir|" + b.bak + "DB\\base.qir",
        "BF" + p + "BIN\\lib.dll|" + b.bak + "BIN\\lib.dll",
        "F" + p + "NEW\\SUB\\new.dat",
        "BF" + p + "DOC\\var.txt|" + b.bak + "DOC\\var.txt",
        "D" + b.bak,
        "D" + p + "NEW\\", // the new item's folder, made by the phase
        "C",               // before the backup folder went
    };
    EXPECT_EQ(b.RecoveryLines(), expected);

    for (const char* name : {"EXE\\qir.exe", "DB\\base.qir", "BIN\\lib.dll", "NEW\\SUB\\new.dat", "DOC\\var.txt"})
        EXPECT_TRUE(b.Logged(Portion(name))) << name;
    EXPECT_TRUE(b.Logged("Создание " + Q(p + "NEW\\")));
    EXPECT_TRUE(b.Logged("Внесение изменений в " + Q(p + CfgName)));
    EXPECT_TRUE(b.Logged("Удаление " + Q(b.bak)));
    EXPECT_FALSE(b.Logged(Failed));
    EXPECT_EQ(FLog->PB_Total->Position(), int(EveryKind().size()));

    // A committed file only cleans up at the next start: nothing is undone.
    EXPECT_TRUE(RecoverFromBackup());
    FileTree again = b.Tree(b.pkg);
    again.erase(CfgName);
    EXPECT_EQ(again, AfterEveryKind());
}

TEST(PerformUpdate, UpdateAppliesTheEntriesInTheNewFolderAndRecordsTheShortcutBeforeTheCommit)
{
    std::vector<ContainerItem> items = EveryKind();
    // A kind without an action of its own, first in the container: done,
    // and its file stays in the new copy under its own name.
    items.insert(items.begin(), Patch(ikPeD1ff, "BIN\\pe.dll", "pe", "pe"));
    FileTree package = Package();
    package["BIN\\pe.dll"] = "pe";
    Bench b(false, package, items);
    ASSERT_TRUE(b.Perform());

    FileTree after = b.Tree(b.dest);
    after.erase(CfgName);
    FileTree expected = AfterEveryKind();
    expected["BIN\\pe.dll"] = "pe";
    EXPECT_EQ(after, expected);
    EXPECT_EQ(b.Tree(b.pkg), package); // the installed package stays as it was

    EXPECT_EQ(b.RecoveryLines(), (std::vector<AnsiString>{"D" + b.dest, "L" + b.job.LinkName, "C"}));
    EXPECT_TRUE(DesktopShortcutExists(b.job.LinkName));
    EXPECT_EQ(GetDesktopShortcutTarget(b.job.LinkName), AnsiUpperCase(b.dest + "EXE\\qir.exe"));
    EXPECT_TRUE(b.Logged("Создание " + Q(b.dest + CfgName)));
    EXPECT_TRUE(b.Logged("Создание ярлыка " + Q(b.job.LinkName) + " на Рабочем столе"));
    EXPECT_FALSE(b.Logged(Failed));
}

TEST(PerformUpdate, UnpacksOnlyTheVariantOfTheInstallation)
{
    struct Case {
        uint8_t variant;
        AnsiString content;
    };
    for (const Case& c : {Case{0, "первый"}, Case{1, "второй"}, Case{5, "вариант установки"}}) {
        Bench b(true, Package(c.variant),
                {PlaceholderItem(), VariantItem("DOC\\var.txt", "первый", 1), VariantItem("DOC\\var.txt", "второй", 2),
                 WholeFileItem("BIN\\lib.dll", LibNew)});
        ASSERT_TRUE(b.Perform()) << int(c.variant);
        EXPECT_EQ(ReadBytes(b.pkg + "DOC\\var.txt"), c.content) << int(c.variant);
        EXPECT_EQ(ReadBytes(b.pkg + "BIN\\lib.dll"), LibNew) << int(c.variant); // the run went on
        auto lines = b.log.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), Portion("DOC\\var.txt")), 2) << int(c.variant);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Распаковка файла как " + Q(b.pkg + "DOC\\var.txt")),
                  c.variant < 2 ? 1 : 0)
            << int(c.variant);
    }
}

// A failed entry ends the run at once: later entries and the configuration
// stay untouched, the phase's own error line stands at its level, no commit
// line is written, and the next start puts the package back byte for byte.
TEST(PerformUpdate, AFailedEntryStopsTheRunAndTheReplayRestoresThePackage)
{
    const AnsiString raised = "...Произошел программный сбой (исключение) \"";
    struct Case {
        const char* name;
        std::function<void(std::vector<ContainerItem>&, FileTree&)> spoil; // on EveryKind and Package
        const char* failing;  // the entry that fails
        AnsiString lastLine;  // the line before the phase's own, or its beginning
        const char* keptWorkFile = nullptr; // left for the replay
    };
    const Case cases[] = {
        {"a result of another sum", [](auto& items, auto&) { items[3].DstSum ^= 1; }, "BIN\\lib.dll", Failed},
        {"a corrupt difference raises", [](auto& items, auto&) { items[1].Payload = "not a zlib stream"; },
         "EXE\\qir.exe", raised + "Сжатые данные повреждены (zlib: "},
        {"a database of another edition line", [](auto&, auto& package) { package["DB\\base.qir"] = Db("3.11.1"); },
         "DB\\base.qir", Failed, "DB\\base.qir$S$"},
        {"a new file whose place is taken by a folder raises", [](auto& items, auto&) { items[4].Name = "BIN"; },
         "BIN", raised},
    };
    for (const Case& c : cases) {
        std::vector<ContainerItem> items = EveryKind();
        FileTree package = Package();
        c.spoil(items, package);
        Bench b(true, package, items);
        ASSERT_FALSE(b.Perform()) << c.name;

        // The phase's error line carries the number of the failing entry's
        // line: the log is back at the phase's level.
        const AnsiString portion = " " + Portion(c.failing);
        std::vector<AnsiString> shown = b.Shown();
        auto found = std::find_if(shown.begin(), shown.end(), [&](const AnsiString& s) {
            return s.size() > portion.size() && s.compare(s.size() - portion.size(), portion.size(), portion) == 0;
        });
        ASSERT_NE(found, shown.end()) << c.name;
        EXPECT_EQ(shown.back(), found->substr(0, found->size() - portion.size()) + " " + Failed) << c.name;
        auto lines = b.log.Lines();
        ASSERT_GE(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[lines.size() - 2].substr(0, c.lastLine.size()), c.lastLine) << c.name;
        EXPECT_FALSE(b.Logged(Portion("DOC\\var.txt"))) << c.name;
        EXPECT_FALSE(b.Logged("Внесение изменений в " + Q(b.pkg + CfgName))) << c.name;
        EXPECT_EQ(ReadBytes(b.pkg + CfgName), package[CfgName]) << c.name;
        if (c.keptWorkFile) {
            EXPECT_TRUE(FileExists(b.pkg + c.keptWorkFile)) << c.name;
        }
        EXPECT_FALSE(FileExists(b.pkg + "EXE\\qir.exe$D$")) << c.name;

        std::vector<AnsiString> recovery = b.RecoveryLines();
        EXPECT_EQ(std::count(recovery.begin(), recovery.end(), "C"), 0) << c.name;
        EXPECT_TRUE(DirectoryExists(b.bak)) << c.name;

        b.log.Clear();
        EXPECT_TRUE(RecoverFromBackup()) << c.name;
        EXPECT_EQ(b.Tree(b.pkg), package) << c.name;
    }
}

TEST(PerformUpdate, ANewItemFolderIsMadeAndRemovedByTheReplay)
{
    // The last entry fails, after the new item's folder was made.
    std::vector<ContainerItem> items = {WholeFileItem("NEW\\SUB\\new.dat", "новый"),
                                        WholeFileItem("BIN\\lib.dll", LibNew)};
    items[1].DstSize += 1;
    Bench b(true, Package(), items);
    ASSERT_FALSE(b.Perform());
    EXPECT_EQ(ReadBytes(b.pkg + "NEW\\SUB\\new.dat"), "новый");
    auto lines = b.RecoveryLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "D" + b.pkg + "NEW\\");
    EXPECT_TRUE(RecoverFromBackup());
    EXPECT_EQ(b.Tree(b.pkg), Package());
}

TEST(PerformUpdate, AFileInThePlaceOfANewFolderFailsWithoutALine)
{
    FileTree package = Package();
    package["NEW"] = "a file, not a folder";
    Bench b(true, package, {WholeFileItem("NEW\\SUB\\new.dat", "новый")});
    ASSERT_FALSE(b.Perform());
    EXPECT_EQ(b.log.Lines(), (std::vector<AnsiString>{Portion("NEW\\SUB\\new.dat"),
                                                      "...Невозможно создать " + Q(b.pkg + "NEW\\SUB\\"),
                                                      Failed}));
    auto lines = b.RecoveryLines();
    EXPECT_EQ(lines.back(), "D" + b.bak); // nothing recorded that the run did not make
    EXPECT_TRUE(RecoverFromBackup());
    EXPECT_EQ(b.Tree(b.pkg), package);
}

// The configuration step over an empty entry list, in the three run kinds:
// the bytes of the record afterwards, field by field, and the phase's lines.
TEST(PerformUpdate, AnEmptyEntryListGoesStraightToTheConfigurationStep)
{
    // A record with something in every field the step touches, and a
    // pattern in the bytes it must keep.
    AnsiString block(1492, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = char(i * 7 + 3);
    auto put = [&](size_t ofs, uint32_t v, int width) { block.replace(ofs, width, LeBytes(v, width)); };
    put(0, 0x01000001, 4);
    block.replace(36, 10, AnsiString("5-3.10.2\0xy", 10));
    block[18] = 1;
    block[19] = 1;
    block[90] = 0;
    block[126] = 0x01;
    block[137] = 0x01;
    for (int i = 0; i < 5; ++i)
        put(161 + 4 * i, 9, 4);
    const AnsiString original = block;
    const std::vector<AnsiString> texts = {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "C:\\OLD\\", "t9"};

    enum Kind { Supplement, Update, CleanUpdate };
    for (Kind kind : {Supplement, Update, CleanUpdate}) {
        FileTree package = Package();
        package[CfgName] = CfgFileBytes(original, {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5],
                                                   texts[6], texts[7], texts[8], texts[9]}) +
                           AnsiString(400, 'z'); // bytes behind the texts: kept, longer than any new folder
        Bench b(kind == Supplement, package, {});
        b.job.CleanCopy = kind == CleanUpdate;
        ASSERT_TRUE(b.Perform()) << kind;

        AnsiString want = original;
        want.replace(6, 10, original.substr(36, 10));
        want[18] = 0;
        want[19] = 0; // the reader clears both; they go back with the rest
        want.replace(38, 7, AnsiString("3.10.3\0", 7));
        uint32_t options = 0x00000001 | (kind == Supplement ? 0x400u : 0x30088400u);
        if (kind == CleanUpdate)
            options |= 0x01000000;
        want.replace(0, 4, LeBytes(options, 4));
        if (kind != Supplement) {
            want[126] = char(0x01 | 0x04);
            want[137] = char(0x01 | 0x88);
            want.replace(224, 4, LeBytes(316, 4));
        }
        if (kind == CleanUpdate)
            for (int i = 0; i < 5; ++i)
                want.replace(161 + 4 * i, 4, LeBytes(1, 4));
        want.replace(183, 4, LeBytes(24, 4));
        std::vector<AnsiString> wantTexts = texts;
        if (kind == CleanUpdate)
            std::fill(wantTexts.begin(), wantTexts.begin() + 8, "");
        wantTexts[8] = b.job.DestDir;
        AnsiString file = CfgFileBytes(want, {wantTexts[0], wantTexts[1], wantTexts[2], wantTexts[3], wantTexts[4],
                                              wantTexts[5], wantTexts[6], wantTexts[7], wantTexts[8], wantTexts[9]});
        AnsiString got = ReadBytes(b.job.DestDir + CfgName);
        ASSERT_GE(got.size(), file.size()) << kind;
        for (size_t i = 0; i < 1492; ++i)
            EXPECT_EQ(uint8_t(got[i]), uint8_t(want[i])) << kind << " at offset " << i;
        EXPECT_EQ(got.substr(1492, file.size() - 1492), file.substr(1492)) << kind;
        EXPECT_EQ(got.substr(file.size()), package[CfgName].substr(file.size())) << kind; // not truncated

        std::vector<AnsiString> lines;
        if (kind == Supplement) {
            lines = {"Внесение изменений в " + Q(b.pkg + CfgName)};
            for (const char* item : {"CFG\\cfg.qir", "CFG\\", ""})
                lines.push_back("Удаление " + Q(b.bak + item));
        } else {
            lines = {"Создание " + Q(b.dest + CfgName), "Создание ярлыка " + Q(b.job.LinkName) + " на Рабочем столе"};
        }
        EXPECT_EQ(b.log.Lines(), lines) << kind;
        EXPECT_EQ(b.RecoveryLines().back(), "C") << kind;
    }
}

TEST(PerformUpdate, AConfigurationFileThatCannotBeReadFailsTheRun)
{
    Bench b(false, Package(), {WholeFileItem("BIN\\lib.dll", LibNew)});
    ASSERT_TRUE(DeleteFile(b.dest + CfgName));
    EXPECT_FALSE(b.Perform());
    auto lines = b.log.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Создание " + Q(b.dest + CfgName));
    EXPECT_EQ(lines.back(), Failed);
    EXPECT_FALSE(DesktopShortcutExists(b.job.LinkName));
    EXPECT_EQ(b.RecoveryLines(), std::vector<AnsiString>{"D" + b.dest});
}

// The shortcut's line is on the disk before the shortcut is made: a place
// taken by a folder of that name makes the shortcut fail, and its line is
// there all the same (its replay then finds no shortcut to delete).
TEST(PerformUpdate, TheShortcutLineComesFirstAndAFailedShortcutFailsTheRun)
{
    Bench b(false, Package(), {});
    bool failed = true;
    AnsiString desktop;
    GetDesktopFolder(failed, desktop);
    ASSERT_FALSE(failed);
    AnsiString blocker = desktop + b.job.LinkName + ".lnk";
    ASSERT_TRUE(ForceDirectories(blocker));
    bool ok = b.Perform();
    RemoveDir(blocker);
    EXPECT_FALSE(ok);
    EXPECT_EQ(b.log.Lines(), (std::vector<AnsiString>{"Создание " + Q(b.dest + CfgName),
                                                      "Создание ярлыка " + Q(b.job.LinkName) + " на Рабочем столе",
                                                      Failed}));
    EXPECT_EQ(b.RecoveryLines(), (std::vector<AnsiString>{"D" + b.dest, "L" + b.job.LinkName}));
    EXPECT_TRUE(RecoverFromBackup());
    EXPECT_FALSE(DirectoryExists(b.dest));
}

// The commit line is written before the backup folder is removed: a removal
// that fails leaves a failed run whose next start only cleans up.
TEST(PerformUpdate, ACommittedSupplementIsNeverRolledBack)
{
    Bench b(true, Package(), {WholeFileItem("BIN\\lib.dll", LibNew)});
    UniqueHandle holder(CreateFileW(ToWide(b.bak + "BIN\\lib.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_FALSE(b.Perform());
    holder.Close();
    EXPECT_TRUE(b.Logged("...Невозможно удалить " + Q(b.bak + "BIN\\lib.dll") +
                         " или работа программы блокируется сторонним ПО"));
    EXPECT_EQ(b.RecoveryLines().back(), "C");
    EXPECT_TRUE(RecoverFromBackup());
    EXPECT_EQ(ReadBytes(b.pkg + "BIN\\lib.dll"), LibNew);
    EXPECT_FALSE(DirectoryExists(b.bak));
}
