// The package made ready for the entries: the supplement's backup (free
// space, recovery lines, "$S$" copies, the replay that undoes it) and the
// update's copy (filters, left-out files, the antivirus question), over
// package trees compared byte for byte.
#include "FileTree.h"
#include "LogCapture.h"
#include "TempFolder.h"
#include "WindowDriver.h"
#include "datafiles/Dcfg.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "updater/destination/uSelFolderEx.h"
#include "updater/engine/Uroutines.h"
#include "updater/engine/uBackup.h"
#include "updater/engine/uFolderTree.h"
#include "updater/engine/uRecovery.h"
#include "updater/logwindow/uMain.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Free space as the test says; the other drive questions are not asked.
class FreeSpace : public IDriveQuery {
public:
    // Registers itself as the drive query for its lifetime and unregisters on destruction, so it
    // must live across the call that asks for free space.
    explicit FreeSpace(uint64_t bytes) : bytes_(bytes) { SetDriveQuery(this); }
    ~FreeSpace() override { SetDriveQuery(nullptr); }
    // The other answers are fixed: no drive letters, every root present and fixed, no labels,
    // flags or remote names.
    DWORD LogicalDrives() override { return 0; }
    bool DosDevice(char, AnsiString&) override { return false; }
    bool RootExists(const AnsiString&) override { return true; }
    UINT DriveType(const AnsiString&) override { return DRIVE_FIXED; }
    bool VolumeLabel(const AnsiString&, AnsiString&) override { return false; }
    bool FileSystemFlags(const AnsiString&, DWORD&) override { return false; }
    bool RemoteName(char, AnsiString&) override { return false; }
    bool FreeBytes(const AnsiString& path, uint64_t& bytes) override
    {
        // Keeps the last path asked, so a test can check which folder was measured.
        Asked = path;
        bytes = bytes_;
        return true;
    }
    AnsiString Asked;

private:
    uint64_t bytes_;
};

// The third argument goes into DiffSum, which the tests use as the variant number of ikAddRepm
// entries.
ContainerEntry Entry(uint8_t kind, const AnsiString& name, uint32_t variant = 0)
{
    ContainerEntry e;
    e.ItemKind = kind;
    e.Name = name;
    e.DiffSum = variant;
    return e;
}

// A package folder "pkg\" under a temporary root and a job over it, as the
// preparation leaves it before its last step. Texts may name the package
// folder {P}, its backup folder {B} and the update's destination {D}.
struct Bench {
    TempFolder temp;
    AnsiString pkg = temp / "pkg\\";
    AnsiString bak = pkg + BackupFolderName;
    AnsiString dest = temp / "new\\QIR5_3103\\";
    LogCapture log;
    UpdateJob job;

    Bench(const FileTree& tree, const std::vector<ContainerEntry>& entries, uint8_t variant = 0)
    {
        // The package is written before the job is set up, so FolderSize below sees all its files.
        WriteFileTree(pkg, tree);
        InitUpdateJob(job);
        job.ProductDir = pkg;
        job.CfgPath = pkg + "CFG\\cfg.qir";
        job.ContainerPath = pkg + "upd.exe";
        job.EntryList = entries;
        job.ItemNames = std::make_unique<TStringList>();
        // Nameless entries, such as the placeholder, get no item name; names are upper-cased and
        // carry the entry kind as their value.
        for (const ContainerEntry& e : entries)
            if (!e.Name.empty())
                job.ItemNames->AddObject(AnsiUpperCase(e.Name), e.ItemKind);
        // Together these make the run's own 15 bytes that the free-space test adds to its need.
        job.BackupSpace = 10;
        job.GrowthSpace = 5;
        // Cfg's variant and RecoveryFileName are process-wide, so a second Bench must not overlap
        // the first; the destructor puts the variant back to 0.
        Cfg.SetVariant(variant);
        RecoveryFileName = pkg + "qir_3.10.3.txt";
        FolderSize(pkg, *job.FolderFiles);
    }
    ~Bench()
    {
        // The recovery stream is closed first; temp, the first member, is destroyed last, after
        // this body, and its folder holds the recovery file.
        job.RecoveryStream.reset();
        FreeUpdateJob(job);
        Cfg.SetVariant(0);
    }

    AnsiString Fill(std::string_view text) const
    {
        AnsiString s = StringReplaceAll(text, "{P}", pkg);
        s = StringReplaceAll(s, "{B}", bak);
        return StringReplaceAll(s, "{D}", dest);
    }
    AnsiString RecoveryText()
    {
        // Closing the stream makes every line written so far readable in the file.
        job.RecoveryStream.reset();
        return ReadBytes(RecoveryFileName);
    }
    FileTree Package() const
    {
        FileTree tree = ReadFileTree(pkg);
        // The recovery file lies in the package folder and is left out of every package
        // comparison.
        tree.erase("qir_3.10.3.txt");
        return tree;
    }
    bool Logged(const AnsiString& line) const
    {
        // A line matches only as a whole.
        auto lines = log.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// ---- supplement: the backup ----

const FileTree SupplementPackage = {
    {"CFG\\cfg.qir", "cfg"},
    {"EXE\\qir.exe", "exe-old"},
    {"EXE\\pe.dll", "pe"},
    {"EXE\\tool.exe", "tool-old"},
    {"DB\\base.qir", "db-old"},
    {"DOC\\a.txt", "a-old"},
};

std::vector<ContainerEntry> SupplementEntries()
{
    // One entry per case the backup distinguishes: patched binaries and database, a replaced file,
    // a new file, two variants of one file, a file the package lacks, and a nameless placeholder.
    return {
        Entry(ikBinDiff, "EXE\\qir.exe"),   Entry(ikDbDiff, "DB\\base.qir"),
        Entry(ikPeD1ff, "EXE\\pe.dll"),     Entry(ikAddRepl, "DOC\\a.txt"),
        Entry(ikAddRepl, "NEW\\n.dat"),     Entry(ikAddRepm, "EXE\\tool.exe", 1),
        Entry(ikAddRepm, "EXE\\tool.exe", 2), Entry(ikBinDiff, "EXE\\gone.dll"),
        Entry(ikPlaceholder, ""),
    };
}

TEST(Backup, CopiesEveryChangedFileRecordsItAndSetsPatchSourcesAside)
{
    // A terabyte free, so space never stops the run.
    FreeSpace space(uint64_t(1) << 40);
    Bench b(SupplementPackage, SupplementEntries());
    ASSERT_TRUE(BackupBeforeChanges(b.job));
    // Free space is asked for the package folder itself.
    EXPECT_EQ(space.Asked, b.pkg);

    // The package as the entries will find it: patch sources under their
    // "$S$" name, the chosen variant's target gone, everything else kept.
    EXPECT_EQ(b.Package(), (FileTree{
                               {"CFG\\cfg.qir", "cfg"},
                               {"EXE\\qir.exe$S$", "exe-old"},
                               {"EXE\\pe.dll", "pe"},
                               {"DB\\base.qir$S$", "db-old"},
                               {"DOC\\a.txt", "a-old"},
                               {"~BACKUP.~UP\\CFG\\cfg.qir", "cfg"},
                               {"~BACKUP.~UP\\EXE\\qir.exe", "exe-old"},
                               {"~BACKUP.~UP\\EXE\\tool.exe", "tool-old"},
                               {"~BACKUP.~UP\\DB\\base.qir", "db-old"},
                               {"~BACKUP.~UP\\DOC\\a.txt", "a-old"},
                           }));
    // A file with a backup gets a line naming it and its copy, a file the run creates (n.dat, and
    // gone.dll, absent from the package) gets one naming only it, and the backup folder comes
    // last; cfg.qir is backed up first though no entry names it.
    EXPECT_EQ(b.RecoveryText(), b.Fill("BF{P}CFG\\cfg.qir|{B}CFG\\cfg.qir\r\n"
                                       "BF{P}EXE\\qir.exe|{B}EXE\\qir.exe\r\n"
                                       "BF{P}DB\\base.qir|{B}DB\\base.qir\r\n"
                                       "BF{P}DOC\\a.txt|{B}DOC\\a.txt\r\n"
                                       "F{P}NEW\\n.dat\r\n"
                                       "BF{P}EXE\\tool.exe|{B}EXE\\tool.exe\r\n"
                                       "F{P}EXE\\gone.dll\r\n"
                                       "D{B}\r\n"));
    EXPECT_TRUE(b.Logged(b.Fill("Копирование \"{P}EXE\\qir.exe\" в \"{B}EXE\\qir.exe\"")));
    EXPECT_TRUE(b.Logged(b.Fill("Удаление \"{P}EXE\\tool.exe\"")));

    // What the backup wrote undoes it.
    b.log.Clear();
    // The replay reads the recovery file through the process-wide RecoveryFileName that the Bench
    // set.
    ASSERT_TRUE(RecoverFromBackup());
    EXPECT_EQ(b.Package(), SupplementPackage);
}

// A file that the run only renames or deletes is backed up as a second
// name of its data; what the run writes in place never shares the backup's
// data: the configuration's backup is a copy, and the database, whose
// version text the pre-step rewrites in its saved source, is linked while
// its saved source is a work copy of its own.
TEST(Backup, LinksWhatTheRunOnlyRenamesOrDeletesAndCopiesWhatItWrites)
{
    FreeSpace space(uint64_t(1) << 40);
    Bench b(SupplementPackage, SupplementEntries());
    ASSERT_TRUE(BackupBeforeChanges(b.job));
    // SameFile holds when both names are links to the same data.
    EXPECT_TRUE(SameFile(b.bak + "EXE\\qir.exe", b.pkg + "EXE\\qir.exe$S$"));
    EXPECT_TRUE(SameFile(b.bak + "DOC\\a.txt", b.pkg + "DOC\\a.txt"));
    EXPECT_EQ(FileLinkCount(b.bak + "EXE\\tool.exe"), 1u) << "its other name, the variant's target, is gone";
    EXPECT_EQ(FileLinkCount(b.bak + "CFG\\cfg.qir"), 1u);
    EXPECT_EQ(FileLinkCount(b.bak + "DB\\base.qir"), 1u) << "its other name went";
    EXPECT_EQ(FileLinkCount(b.pkg + "DB\\base.qir$S$"), 1u);
    EXPECT_FALSE(SameFile(b.bak + "DB\\base.qir", b.pkg + "DB\\base.qir$S$"));
}

namespace {

// Has the signature of CreateHardLinkW and fails as a drive without hard links does, setting
// ERROR_NOT_SUPPORTED.
BOOL WINAPI NoHardLinks(LPCWSTR, LPCWSTR, LPSECURITY_ATTRIBUTES)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

// A package on a drive without hard links (FAT, many shares).
struct NoHardLinkDrive {
    // Replaces the hard-link call while the object lives.
    NoHardLinkDrive() { SetHardLinkCall(NoHardLinks); }
    ~NoHardLinkDrive() { SetHardLinkCall(nullptr); }
};

} // namespace

TEST(Backup, OnADriveWithoutHardLinksEveryBackupIsACopyWithTheSameLines)
{
    FreeSpace space(uint64_t(1) << 40);
    AnsiString linkedLines, copiedLines;
    std::vector<AnsiString> linkedLog, copiedLog;
    FileTree linkedTree, copiedTree;
    {
        // The linked run sits in its own scope so its Bench, with the global recovery file name
        // and temporary folder, is gone before the second starts; package paths become {P} because
        // each run has another temporary folder.
        Bench b(SupplementPackage, SupplementEntries());
        ASSERT_TRUE(BackupBeforeChanges(b.job));
        linkedLines = StringReplaceAll(b.RecoveryText(), b.pkg, "{P}");
        linkedTree = b.Package();
        for (const AnsiString& line : b.log.Lines())
            linkedLog.push_back(StringReplaceAll(line, b.pkg, "{P}"));
    }
    // Declared before the second Bench, so links stay unavailable until that Bench has been
    // destroyed.
    NoHardLinkDrive drive;
    Bench b(SupplementPackage, SupplementEntries());
    ASSERT_TRUE(BackupBeforeChanges(b.job));
    copiedTree = b.Package();
    for (const AnsiString& line : b.log.Lines())
        copiedLog.push_back(StringReplaceAll(line, b.pkg, "{P}"));
    EXPECT_EQ(StringReplaceAll(b.RecoveryText(), b.pkg, "{P}"), linkedLines);
    EXPECT_EQ(copiedTree, linkedTree);
    EXPECT_EQ(copiedLog, linkedLog);
    // A link count of 1 for every file shows no backup shares data with the package.
    for (const auto& [name, bytes] : copiedTree)
        EXPECT_EQ(FileLinkCount(b.pkg + name), 1u) << name;

    b.log.Clear();
    ASSERT_TRUE(RecoverFromBackup());
    EXPECT_EQ(b.Package(), SupplementPackage);
}

TEST(Backup, LeavesAVariantTargetAloneWhenNoVariantFitsTheInstallation)
{
    FreeSpace space(uint64_t(1) << 40);
    // The variant byte 5 selects variant 6, and no tool.exe entry has that variant, so the file is
    // neither saved nor deleted.
    Bench b(SupplementPackage, SupplementEntries(), /*variant byte: variant 6*/ 5);
    ASSERT_TRUE(BackupBeforeChanges(b.job));
    FileTree after = b.Package();
    EXPECT_EQ(after["EXE\\tool.exe"], "tool-old");
    EXPECT_EQ(after.count("~BACKUP.~UP\\EXE\\tool.exe"), 0u);
    EXPECT_FALSE(b.Logged(b.Fill("Удаление \"{P}EXE\\tool.exe\"")));
}

TEST(Backup, NeedsTheRunsSpacePlusFourMegabytesPlusTheChangedFiles)
{
    // cfg (3 bytes) + DOC\a.txt (5) + 15 + 4 MiB; the two trailer figures
    // are summed in 32 bits.
    const uint64_t need = 3 + 5 + 15 + (uint64_t(4) << 20);
    struct Case {
        const char* name;
        uint64_t free;
        uint32_t backupSpace, growthSpace;
        bool ok;
    } cases[] = {
        {"exactly enough", need, 10, 5, true},
        {"one byte short", need - 1, 10, 5, false},
        {"the figures wrap in 32 bits", need, 0xFFFFFFFF, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeSpace space(c.free);
        // cfg.qir is counted with the changed file although no entry names it, giving 3 + 5 bytes.
        Bench b({{"CFG\\cfg.qir", "cfg"}, {"DOC\\a.txt", "a-old"}}, {Entry(ikAddRepl, "DOC\\a.txt")});
        b.job.BackupSpace = c.backupSpace;
        b.job.GrowthSpace = c.growthSpace;
        // Clicks OK on the error box when it appears; in the ok cases no dialog may be shown.
        DialogAnswerer answers;
        answers.ThenClick("OK");
        EXPECT_EQ(BackupBeforeChanges(b.job), c.ok);
        // The need is logged in every case, and when space is short it is the last line.
        EXPECT_TRUE(b.Logged("Необходимый размер свободного места: " + SizeToText(need) + " (4 194 327 байт)"));
        if (c.ok) {
            EXPECT_TRUE(answers.Seen.empty());
            EXPECT_TRUE(FileExists(RecoveryFileName));
            continue;
        }
        // An error box, and nothing touched.
        ASSERT_EQ(answers.Seen.size(), 1u);
        EXPECT_NE(answers.Seen[0].Text.find("Недостаточно свободного места на выбранном диске " +
                                            b.pkg.substr(0, 1) + ":\\"),
                  AnsiString::npos);
        // One byte short: 4 194 327 - 1 = 4 194 326 free is reported against the need.
        EXPECT_NE(answers.Seen[0].Text.find("Свободно 4 194 326 байт"), AnsiString::npos);
        EXPECT_NE(answers.Seen[0].Text.find("Требуется 4 194 327 байт"), AnsiString::npos);
        EXPECT_FALSE(FileExists(RecoveryFileName));
        EXPECT_FALSE(b.job.RecoveryStream);
        EXPECT_FALSE(DirectoryExists(b.bak));
        EXPECT_EQ(b.log.Lines().back(), "Необходимый размер свободного места: " +
                                            SizeToText(need) + " (4 194 327 байт)");
    }
}

TEST(Backup, ARecoveryFileThatCannotBeMadeStopsBeforeAnyChange)
{
    FreeSpace space(uint64_t(1) << 40);
    Bench b(SupplementPackage, SupplementEntries());
    // Holding the recovery file open with fmShareExclusive makes its creation by the run fail.
    TFileStream held = TFileStream(b.pkg + "qir_3.10.3.txt", fmCreate | fmShareExclusive);
    EXPECT_FALSE(BackupBeforeChanges(b.job));
    EXPECT_FALSE(b.job.RecoveryStream);
    EXPECT_FALSE(DirectoryExists(b.bak));
    auto lines = b.log.Lines();
    ASSERT_GE(lines.size(), 3u);
    // The log ends with the line naming the file that could not be made and then the error line.
    EXPECT_EQ(lines[lines.size() - 2], b.Fill("...Невозможно создать \"{P}qir_3.10.3.txt\""));
    EXPECT_EQ(lines.back(), "Ошибка");
}

// ---- update: the copy ----

// Answers the antivirus question, and remembers it.
struct Question {
    DialogAnswerer answers;
    // Queues one click on Да or Нет; Seen then holds every dialog the run showed.
    explicit Question(bool yes) { answers.ThenClick(yes ? "Да" : "Нет"); }
};

TEST(PackageCopy, CopiesThePackageLeavingOutWhatTheEntriesUnpackWhole)
{
    const FileTree package = {
        {"CFG\\cfg.qir", "cfg"},
        {"EXE\\qir.exe", "exe"},         // patched
        {"EXE\\tool.exe", "tool"},       // its variant will be unpacked
        {"EXE\\other.dll", "other"},     // no variant fits: the installed file stays
        {"DB\\base.qir", "db"},          // patched database
        {"DB\\conv.qir", "conv"},        // kind without an action: kept as source
        {"DOC\\a.txt", "a"},             // unpacked whole
        {"DOC\\readme.txt", "r"},        // not in the container
        {"INF\\x.ADM", "x"},             // never copied
        {"INF\\y.adm", "y"},
        {"INF\\AutoSave\\", ""},         // an empty folder is made
        {"upd.exe", "container"},        // the container itself
    };
    // Names match case-insensitively ("exe\\TOOL.exe"), a tool.exe variant fits while other.dll's
    // only variant 3 does not, and conv.qir's kind has no action.
    Bench b(package, {
                         Entry(ikBinDiff, "EXE\\qir.exe"),
                         Entry(ikAddRepm, "exe\\TOOL.exe", 1),
                         Entry(ikAddRepm, "EXE\\tool.exe", 2),
                         Entry(ikAddRepm, "EXE\\other.dll", 3),
                         Entry(ikDbDiff, "DB\\base.qir"),
                         Entry(ikDiffCnv, "DB\\conv.qir"),
                         Entry(ikAddRepl, "DOC\\a.txt"),
                         Entry(ikAddRepl, "NEWDIR\\SUB\\n.dat"),
                         Entry(ikPlaceholder, ""),
                     });
    b.job.DestDir = b.dest;
    Question yes(true);
    // Yes at the question lets the copy go on, so RunCancelled stays false.
    ASSERT_TRUE(CopyProductFolder(b.job));
    EXPECT_FALSE(b.job.RunCancelled);

    // The copy keeps patch sources under $S$ names, leaves out files unpacked whole, the container
    // and INF's .adm files in either case, and makes the folders of new entries.
    EXPECT_EQ(ReadFileTree(b.dest), (FileTree{
                                        {"CFG\\cfg.qir", "cfg"},
                                        {"EXE\\qir.exe$S$", "exe"},
                                        {"EXE\\other.dll", "other"},
                                        {"DB\\base.qir$S$", "db"},
                                        {"DB\\conv.qir$S$", "conv"},
                                        {"DOC\\readme.txt", "r"},
                                        {"INF\\AutoSave\\", ""},
                                        {"NEWDIR\\SUB\\", ""},
                                    }));
    EXPECT_EQ(b.Package(), package);
    // The only recovery line names the destination folder, so a replay removes the whole copy.
    EXPECT_EQ(b.RecoveryText(), b.Fill("D{D}\r\n"));
    // The item names are freed once the copy is done.
    EXPECT_FALSE(b.job.ItemNames);
    EXPECT_TRUE(b.Logged(b.Fill("Пропуск \"{D}DOC\\a.txt\"")));
    EXPECT_TRUE(b.Logged("Пропуск \"INF\\x.ADM\""));
    EXPECT_TRUE(b.Logged(b.Fill("Создание \"{D}NEWDIR\\SUB\\\"")));

    // The question named both folders; the progress display was reset.
    ASSERT_EQ(yes.answers.Seen.size(), 1u);
    EXPECT_NE(yes.answers.Seen[0].Text.find(b.Fill("Создана папка: \"{D}\"")), AnsiString::npos);
    EXPECT_NE(yes.answers.Seen[0].Text.find(b.Fill("\"{P}\"")), AnsiString::npos);
    EXPECT_EQ(b.log.Log().Lbl_Nfo->Caption(), "");
    // The total progress bar stands at its maximum after the copy.
    EXPECT_EQ(b.log.Log().PB_Total->Position(), b.log.Log().PB_Total->Max());
}

TEST(PackageCopy, FiltersOfACleanInstallationAndOfTheAutoSaveFolder)
{
    const FileTree package = {
        {"CFG\\cfg.qir", "cfg"},       {"EXE\\qir.exe", "exe"},        {"root.txt", "root"},
        {"INF\\inf.txt", "inf"},       {"INF\\Base\\b.dat", "b"},      {"INF\\AutoSave\\s.dat", "s"},
        {"INF\\AutoSaveX\\t.dat", "t"}, {"OTHER\\o.txt", "o"},
    };
    const FileTree installed = {
        {"CFG\\cfg.qir", "cfg"}, {"EXE\\qir.exe", "exe"}, {"INF\\Base\\b.dat", "b"}};
    struct Case {
        const char* name;
        bool clean, noAutoSave;
        // A clean installation copies only CFG, EXE and INF\Base of this package plus the
        // auto-save folder's files; NoAutoSave drops INF\AutoSave but keeps INF\AutoSaveX, whose
        // name only begins the same.
        FileTree copied;
    } cases[] = {
        {"no filter", false, false, package},
        {"clean installation", true, false, [&] {
             FileTree t = installed;
             t["INF\\AutoSave\\s.dat"] = "s";
             return t;
         }()},
        {"clean installation without the auto-save folder", true, true, installed},
        {"without the auto-save folder", false, true, [&] {
             FileTree t = package;
             t.erase("INF\\AutoSave\\s.dat");
             return t;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No entries, so only the filters decide what is copied.
        Bench b(package, {});
        b.job.DestDir = b.dest;
        b.job.CleanCopy = c.clean;
        b.job.NoAutoSave = c.noAutoSave;
        Question yes(true);
        ASSERT_TRUE(CopyProductFolder(b.job));
        EXPECT_EQ(ReadFileTree(b.dest), c.copied);
    }
}

TEST(PackageCopy, NoAtTheAntivirusQuestionCancelsAndRemovesTheNewFolder)
{
    Bench b({{"CFG\\cfg.qir", "cfg"}, {"EXE\\qir.exe", "exe"}}, {Entry(ikBinDiff, "EXE\\qir.exe")});
    b.job.DestDir = b.dest;
    Question no(false);
    // The copy reports success even when cancelled; the cancellation shows only in RunCancelled.
    ASSERT_TRUE(CopyProductFolder(b.job));
    EXPECT_TRUE(b.job.RunCancelled);
    // A cancelled copy leaves no recovery stream or file behind.
    EXPECT_FALSE(b.job.RecoveryStream);
    EXPECT_FALSE(FileExists(RecoveryFileName));
    EXPECT_FALSE(DirectoryExists(b.dest));
    EXPECT_TRUE(DirectoryExists(b.temp / "new")); // its parent stays
    EXPECT_FALSE(b.job.ItemNames);
    EXPECT_EQ(b.log.Lines().back(), "...Отменено по желанию Пользователя");
}

TEST(PackageCopy, AnExistingDestinationIsNeverTakenOver)
{
    // A failed run's replay removes the whole destination folder.
    Bench b({{"CFG\\cfg.qir", "cfg"}}, {});
    b.job.DestDir = b.dest;
    WriteFileTree(b.dest, {{"mine.txt", "mine"}});
    DialogAnswerer none;
    // It fails at once, without the question, leaving the existing contents and making no recovery
    // file.
    EXPECT_FALSE(CopyProductFolder(b.job));
    EXPECT_TRUE(none.Seen.empty());
    EXPECT_FALSE(FileExists(RecoveryFileName));
    EXPECT_EQ(ReadFileTree(b.dest), (FileTree{{"mine.txt", "mine"}}));
    auto lines = b.log.Lines();
    ASSERT_GE(lines.size(), 2u);
    // The next-to-last log line names the destination that could not be made.
    EXPECT_EQ(lines[lines.size() - 2], b.Fill("...Невозможно создать \"{D}\""));
}

} // namespace
