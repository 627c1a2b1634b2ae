// The replay of a recovery file: (file, tree before) -> (tree after, result,
// log lines) for every kind of line, malformed lines and paths outside the
// allowed folders; a replay broken off at every line and repeated; and whole
// runs broken off at every step and repaired at the next start.
#include "FileTree.h"
#include "LogCapture.h"
#include "TempFolder.h"
#include "rtl/FileStream.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "updater/engine/Ucrlnk.h"
#include "updater/engine/uFolderTree.h"
#include "updater/engine/uRecovery.h"
#include "updater/logwindow/uMain.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

const char* const RecoveryName = "qir_3.10.3.txt";

// A temporary root holding the package folder "pkg\" (its backup folder
// "pkg\~BACKUP.~UP\") and whatever lies beside it. Texts may name them by
// {R} (root), {P} (package folder), {U} (the package folder in upper case)
// and {B} (backup folder), each with its closing backslash, and {0}: a zero
// byte, where data never reached the disk.
struct Bench {
    TempFolder temp;
    AnsiString root = temp.Path();
    AnsiString pkg = root + "pkg\\";
    AnsiString bak = pkg + BackupFolderName;
    AnsiString file = pkg + RecoveryName;
    LogCapture log;

    Bench()
    {
        ForceDirectories(pkg);
        RecoveryFileName = file;
    }

    AnsiString Fill(std::string_view text) const
    {
        AnsiString s(text);
        s = StringReplaceAll(s, "{R}", root);
        s = StringReplaceAll(s, "{P}", pkg);
        s = StringReplaceAll(s, "{U}", AnsiUpperCase(pkg));
        s = StringReplaceAll(s, "{B}", bak);
        s = StringReplaceAll(s, "{0}", AnsiString(1, '\0'));
        return s;
    }
    std::vector<AnsiString> Fill(const std::vector<const char*>& lines) const
    {
        std::vector<AnsiString> out;
        for (const char* line : lines)
            out.push_back(Fill(line));
        return out;
    }
    // The tree under root without the recovery file.
    FileTree Tree() const
    {
        FileTree tree = ReadFileTree(root);
        tree.erase(AnsiString("pkg\\") + RecoveryName);
        return tree;
    }
};

void SetReadOnly(const AnsiString& path) { SetFileAttributesW(ToWide(path).c_str(), FILE_ATTRIBUTE_READONLY); }
bool IsReadOnly(const AnsiString& path)
{
    DWORD attr = GetFileAttributesW(ToWide(path).c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY);
}

struct ReplayCase {
    const char* name;
    const char* file; // the recovery file, with placeholders
    FileTree before;  // under root, besides the recovery file
    FileTree after;
    bool result;
    std::vector<const char*> lines;
    std::vector<const char*> readOnly = {}; // files made read-only before
};

// The log lines, as a person reads them in Russian.
#define DEL(p) "Удаление \"" p "\""
#define NODEL(p) "...Невозможно удалить \"" p "\" или работа программы блокируется сторонним ПО"
#define COPY(from, to) "Копирование \"" from "\" в \"" to "\""
#define CRASH(msg) "...Произошел программный сбой (исключение) \"" msg "\""
#define DAMAGED "Файл восстановления поврежден: "
#define REFUSED(line) "..." DAMAGED "\"" line "\""

// The package as a supplement run found it, and as it is when a run broke
// off in the middle of its entries.
const FileTree Original = {
    {"pkg\\CFG\\cfg.qir", "cfg-old"},
    {"pkg\\EXE\\qir.exe", "exe-old"},
    {"pkg\\DB\\base.qir", "db-old"},
};
FileTree BrokenSupplement()
{
    return {
        {"pkg\\CFG\\cfg.qir", "cfg-new"},
        {"pkg\\EXE\\qir.exe", "exe-ne"}, // cut while it was written
        {"pkg\\EXE\\qir.exe$S$", "exe-old"},
        {"pkg\\EXE\\qir.exe$D$", "diff"},
        {"pkg\\DB\\base.qir", "db-old"},
        {"pkg\\new.dat", "N"},
        {"pkg\\~BACKUP.~UP\\CFG\\cfg.qir", "cfg-old"},
        {"pkg\\~BACKUP.~UP\\EXE\\qir.exe", "exe-old"},
    };
}
const char* const SupplementFile = "BF{P}CFG\\cfg.qir|{B}CFG\\cfg.qir\r\n"
                                   "BF{P}EXE\\qir.exe|{B}EXE\\qir.exe\r\n"
                                   "F{P}new.dat\r\n"
                                   "D{B}\r\n";
const std::vector<const char*> BackupFolderDeleted = {
    DEL("{B}CFG\\cfg.qir"), DEL("{B}EXE\\qir.exe"), DEL("{B}EXE\\"), DEL("{B}CFG\\"), DEL("{B}"),
};

std::vector<const char*> Join(std::vector<const char*> a, const std::vector<const char*>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const ReplayCase Cases[] = {
    {"an empty file replays nothing", "", {{"pkg\\a", "A"}}, {{"pkg\\a", "A"}}, true, {}},
    {"a broken supplement is rolled back, work files and backup folder removed",
     SupplementFile,
     BrokenSupplement(),
     Original,
     true,
     Join({COPY("{B}CFG\\cfg.qir", "{P}CFG\\cfg.qir"), COPY("{B}EXE\\qir.exe", "{P}EXE\\qir.exe"),
           DEL("{P}EXE\\qir.exe$S$"), DEL("{P}EXE\\qir.exe$D$"), DEL("{P}new.dat")},
          BackupFolderDeleted)},
    {"a run broken off before the backup folder's line still loses the backup folder",
     "BF{P}CFG\\cfg.qir|{B}CFG\\cfg.qir\r\n",
     {{"pkg\\CFG\\cfg.qir", "cfg-new"}, {"pkg\\~BACKUP.~UP\\CFG\\cfg.qir", "cfg-old"},
      {"pkg\\~BACKUP.~UP\\EXE\\qir.exe", "exe-old"}},
     {{"pkg\\CFG\\cfg.qir", "cfg-old"}},
     true,
     Join({COPY("{B}CFG\\cfg.qir", "{P}CFG\\cfg.qir")}, BackupFolderDeleted)},
    {"a committed file only cleans up",
     "BF{P}CFG\\cfg.qir|{B}CFG\\cfg.qir\r\nBF{P}EXE\\qir.exe|{B}EXE\\qir.exe\r\nF{P}new.dat\r\nD{B}\r\nC\r\n",
     BrokenSupplement(),
     {{"pkg\\CFG\\cfg.qir", "cfg-new"}, {"pkg\\EXE\\qir.exe", "exe-ne"}, {"pkg\\DB\\base.qir", "db-old"},
      {"pkg\\new.dat", "N"}},
     true,
     Join({DEL("{P}EXE\\qir.exe$S$"), DEL("{P}EXE\\qir.exe$D$")}, BackupFolderDeleted)},
    {"a rolled-back file only cleans up",
     "BF{P}CFG\\cfg.qir|{B}CFG\\cfg.qir\r\nBF{P}EXE\\qir.exe|{B}EXE\\qir.exe\r\nF{P}new.dat\r\nD{B}\r\nR\r\n",
     {{"pkg\\CFG\\cfg.qir", "cfg-old"}, {"pkg\\EXE\\qir.exe", "exe-old"}, {"pkg\\DB\\base.qir", "db-old"},
      {"pkg\\~BACKUP.~UP\\CFG\\cfg.qir", "cfg-old"}, {"pkg\\~BACKUP.~UP\\EXE\\qir.exe", "exe-old"}},
     Original,
     true,
     BackupFolderDeleted},
    {"a rolled-back file repeats the removals, which a power loss can lose while it keeps the line",
     "BF{P}CFG\\cfg.qir|{B}CFG\\cfg.qir\r\nF{P}new.dat\r\nD{P}made\\\r\nR\r\n",
     {{"pkg\\CFG\\cfg.qir", "cfg-old"}, {"pkg\\new.dat", "N"}, {"pkg\\made\\x", "X"},
      {"pkg\\~BACKUP.~UP\\CFG\\cfg.qir", "cfg-old"}},
     {{"pkg\\CFG\\cfg.qir", "cfg-old"}},
     true,
     {DEL("{P}new.dat"), DEL("{P}made\\x"), DEL("{P}made\\"), DEL("{B}CFG\\cfg.qir"), DEL("{B}CFG\\"),
      DEL("{B}")}},
    {"a committed update keeps its new folder",
     "D{R}new\\\r\nC\r\n",
     {{"new\\EXE\\qir.exe", "exe-new"}},
     {{"new\\EXE\\qir.exe", "exe-new"}},
     true,
     {}},
    {"an update's new folder is removed, and files inside it may be named",
     "D{R}new\\\r\nF{R}new\\EXE\\x\r\n",
     {{"new\\EXE\\qir.exe", "exe-new"}, {"pkg\\a", "A"}},
     {{"pkg\\a", "A"}},
     true,
     {DEL("{R}new\\EXE\\qir.exe"), DEL("{R}new\\EXE\\"), DEL("{R}new\\")}},
    {"a missing backup copy stops the replay before later lines",
     "BF{P}a|{B}a\r\nF{P}new.dat\r\n",
     {{"pkg\\a", "new"}, {"pkg\\new.dat", "N"}, {"pkg\\~BACKUP.~UP\\b", "B"}},
     {{"pkg\\a", "new"}, {"pkg\\new.dat", "N"}, {"pkg\\~BACKUP.~UP\\b", "B"}},
     false,
     {}},
    {"a BF line without separator stops the replay",
     "BF{P}a\r\nF{P}new.dat\r\n",
     {{"pkg\\new.dat", "N"}},
     {{"pkg\\new.dat", "N"}},
     false,
     {}},
    {"an F line for a missing file does nothing",
     "F{P}none.txt\r\n",
     {{"pkg\\a", "A"}},
     {{"pkg\\a", "A"}},
     true,
     {}},
    {"a failed deletion early and a good D later still fail, and nothing is cleaned up",
     "F{P}ro.txt\r\nD{P}made\\\r\n",
     {{"pkg\\ro.txt", "R"}, {"pkg\\made\\x", "X"}, {"pkg\\~BACKUP.~UP\\b", "B"}},
     {{"pkg\\ro.txt", "R"}, {"pkg\\~BACKUP.~UP\\b", "B"}},
     false,
     {NODEL("{P}ro.txt"), DEL("{P}made\\x"), DEL("{P}made\\")},
     {"pkg\\ro.txt"}},
    {"BD makes a missing folder one level deep",
     "BD{P}newdir\r\nBD{P}EXE\r\n",
     {{"pkg\\EXE\\a", "A"}},
     {{"pkg\\EXE\\a", "A"}, {"pkg\\newdir\\", ""}},
     true,
     {}},
    {"BD that cannot make its folder stops the replay",
     "BD{P}x\\y\r\nF{P}n\r\n",
     {{"pkg\\n", "N"}},
     {{"pkg\\n", "N"}},
     false,
     {}},
    {"a read-only target is restored",
     "BF{P}ro.txt|{B}ro.txt\r\n",
     {{"pkg\\ro.txt", "changed"}, {"pkg\\~BACKUP.~UP\\ro.txt", "R"}},
     {{"pkg\\ro.txt", "R"}},
     true,
     {COPY("{B}ro.txt", "{P}ro.txt"), DEL("{B}ro.txt"), DEL("{B}")},
     {"pkg\\ro.txt"}},
    {"malformed lines are logged and the replay goes on",
     "D\r\nF\r\nL\r\nBF{P}a|\r\nBL{P}a|\r\nBF|{B}a\r\nF{P}n\r\n",
     {{"pkg\\n", "N"}, {"pkg\\a", "A"}, {"pkg\\~BACKUP.~UP\\a", "A0"}},
     {{"pkg\\a", "A"}, {"pkg\\~BACKUP.~UP\\a", "A0"}},
     false,
     {CRASH(DAMAGED "D"), CRASH(DAMAGED "F"), CRASH(DAMAGED "L"), CRASH(DAMAGED "BF{P}a|"),
      CRASH(DAMAGED "BL{P}a|"), CRASH(DAMAGED "BF|{B}a"), DEL("{P}n")}},
    {"lines of other kinds are skipped without a line",
     "B\r\nBF\r\nBD\r\nBX{P}a\r\nX{P}a\r\nbf{P}a|{B}a\r\nf{P}a\r\n\r\nCX\r\n",
     {{"pkg\\a", "A"}},
     {{"pkg\\a", "A"}},
     true,
     {}},
    {"paths outside the allowed folders are refused with a line each",
     "D{R}\r\n"
     "D{P}\r\n"
     "DQ:\\\r\n"
     "BDQ:\\\r\n"
     "F{R}outside.txt\r\n"
     "F{R}pkg2\\x.txt\r\n"
     "F{P}..\\outside.txt\r\n"
     "F{P}sub\\.\\x\r\n"
     "F{P}sub\\\\x\r\n"
     "F{P}a/b\r\n"
     "Fpkg\\x\r\n"
     "F\\\\?\\{P}x\r\n"
     "BF{P}x|{P}a.bak\r\n"
     "BF{R}outside.txt|{B}x\r\n"
     "L..\\evil\r\n"
     "Lsub\\x\r\n"
     "F{U}ok.txt\r\n",
     {{"outside.txt", "O"}, {"pkg2\\x.txt", "X"}, {"pkg\\a.bak", "K"}, {"pkg\\x", "x"}, {"pkg\\sub\\x", "s"},
      {"pkg\\ok.txt", "ok"}, {"pkg\\~BACKUP.~UP\\x", "b"}},
     {{"outside.txt", "O"}, {"pkg2\\x.txt", "X"}, {"pkg\\a.bak", "K"}, {"pkg\\x", "x"}, {"pkg\\sub\\x", "s"},
      {"pkg\\~BACKUP.~UP\\x", "b"}},
     false,
     {REFUSED("D{R}"), REFUSED("D{P}"), REFUSED("DQ:\\"), REFUSED("BDQ:\\"), REFUSED("F{R}outside.txt"),
      REFUSED("F{R}pkg2\\x.txt"), REFUSED("F{P}..\\outside.txt"), REFUSED("F{P}sub\\.\\x"),
      REFUSED("F{P}sub\\\\x"), REFUSED("F{P}a/b"), REFUSED("Fpkg\\x"), REFUSED("F\\\\?\\{P}x"),
      REFUSED("BF{P}x|{P}a.bak"), REFUSED("BF{R}outside.txt|{B}x"), REFUSED("L..\\evil"), REFUSED("Lsub\\x"),
      DEL("{U}ok.txt")}},
    {"only the first line's folder is the destination",
     "D{R}new\\\r\nD{R}other\\\r\n",
     {{"new\\a", "A"}, {"other\\b", "B"}},
     {{"other\\b", "B"}},
     false,
     {DEL("{R}new\\a"), DEL("{R}new\\"), REFUSED("D{R}other\\")}},
    {"a destination that is the package folder's parent is refused",
     "D{R}\r\nF{R}x\r\n",
     {{"x", "X"}, {"pkg\\a", "A"}},
     {{"x", "X"}, {"pkg\\a", "A"}},
     false,
     {REFUSED("D{R}"), REFUSED("F{R}x")}},
    {"a last line cut while it was written is skipped",
     "F{P}n\r\nF{P}m",
     {{"pkg\\n", "N"}, {"pkg\\m", "M"}},
     {{"pkg\\m", "M"}},
     true,
     {DEL("{P}n")}},
    // A power loss keeps a file's new size without its data, or a later
    // sector without an earlier one: zeros are lines never written.
    {"zeros at the end are no line",
     "F{P}n\r\n{0}{0}{0}{0}",
     {{"pkg\\n", "N"}},
     {},
     true,
     {DEL("{P}n")}},
    {"zeros in the middle make no line, nor does the kept line they run into",
     "F{P}n\r\n{0}{0}{0}{0}\r\n{0}{0}F{P}m\r\nF{P}k\r\n",
     {{"pkg\\n", "N"}, {"pkg\\m", "M"}, {"pkg\\k", "K"}},
     {{"pkg\\m", "M"}},
     true,
     {DEL("{P}n"), DEL("{P}k")}},
    {"a line with zeros inside is no line",
     "BF{P}a|{B}{0}{0}a\r\nF{P}{0}{0}\r\nBF{P}{0}|{B}a\r\nF{P}n\r\n",
     {{"pkg\\a", "new"}, {"pkg\\n", "N"}, {"pkg\\~BACKUP.~UP\\a", "old"}},
     {{"pkg\\a", "new"}},
     true,
     {DEL("{P}n"), DEL("{B}a"), DEL("{B}")}},
    {"a new file of lines left beside the recovery file is removed",
     "C\r\n",
     {{"pkg\\qir_3.10.3.txt$", "C\r\nR\r\n"}},
     {},
     true,
     {DEL("{P}qir_3.10.3.txt$")}},
};

} // namespace

TEST(RecoverFromBackup, EachCaseGivesItsTreeResultAndLines)
{
    for (const ReplayCase& c : Cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        WriteFileTree(b.root, c.before);
        for (const char* name : c.readOnly)
            SetReadOnly(b.root + name);
        AnsiString content = b.Fill(c.file);
        WriteBytes(b.file, content);
        int levelBefore = FLog->StepLevel;

        bool runFinished = false;
        bool result = RecoverFromBackup(&runFinished);

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(b.Tree(), c.after);
        EXPECT_EQ(b.log.Lines(), b.Fill(c.lines));
        EXPECT_EQ(FLog->StepLevel, levelBefore) << "the replay's log level is closed";
        // A rollback that succeeded is marked as done; anything else leaves
        // the file as it was. Only the run's own commit line says that the
        // run had finished.
        AnsiString after = ReadBytes(b.file);
        auto holds = [&](const char* line) {
            return content.find(AnsiString("\n") + line + "\r\n") != AnsiString::npos ||
                   content.rfind(AnsiString(line) + "\r\n", 0) == 0;
        };
        bool wasCommitted = holds("C");
        EXPECT_EQ(runFinished, wasCommitted);
        if (c.result && !wasCommitted && !holds("R")) {
            AnsiString closed = content.empty() || content.back() == '\n' ? content : content + "\r\n";
            EXPECT_EQ(after, closed + "R\r\n");
        } else {
            EXPECT_EQ(after, content);
        }
    }
}

TEST(RecoverFromBackup, RestoredReadOnlyTargetIsWritable)
{
    Bench b;
    WriteFileTree(b.root, {{"pkg\\ro.txt", "changed"}, {"pkg\\~BACKUP.~UP\\ro.txt", "R"}});
    SetReadOnly(b.pkg + "ro.txt");
    WriteBytes(b.file, b.Fill("BF{P}ro.txt|{B}ro.txt\r\n"));
    EXPECT_TRUE(RecoverFromBackup());
    EXPECT_EQ(ReadBytes(b.pkg + "ro.txt"), "R");
    EXPECT_FALSE(IsReadOnly(b.pkg + "ro.txt"));
}

TEST(RecoverFromBackup, AMissingFileRaisesBeforeAnythingIsDone)
{
    Bench b;
    WriteFileTree(b.root, {{"pkg\\~BACKUP.~UP\\a", "A"}});
    int levelBefore = FLog->StepLevel;
    EXPECT_TRUE(Raised([] { RecoverFromBackup(); }).has_value());
    EXPECT_EQ(b.Tree(), (FileTree{{"pkg\\~BACKUP.~UP\\a", "A"}}));
    EXPECT_EQ(FLog->StepLevel, levelBefore);
}

TEST(RecoverFromBackup, ShortcutLineDeletesTheDesktopShortcut)
{
    Bench b;
    bool failed = true;
    AnsiString desktop;
    GetDesktopFolder(failed, desktop);
    if (failed || desktop.empty())
        GTEST_SKIP() << "no desktop folder";
    const AnsiString name = "QIR5_recovery_" + UIntToStr(GetCurrentProcessId());
    WriteBytes(desktop + name + ".lnk", "link");
    WriteBytes(b.file, "L" + name + "\r\nLQIR5_none_" + name + "\r\n");

    EXPECT_TRUE(RecoverFromBackup());
    EXPECT_FALSE(FileExists(desktop + name + ".lnk"));
    std::vector<AnsiString> want = {"Удаление \"" + name + ".lnk\"", "Удаление \"QIR5_none_" + name + ".lnk\""};
    EXPECT_EQ(b.log.Lines(), want);
}

// A replay broken off after any number of its lines (the state a kill
// leaves) and started again ends exactly like one that was never broken.
TEST(RecoverFromBackup, AReplayBrokenOffAtAnyLineCanBeRepeated)
{
    std::vector<AnsiString> lines = SplitLines(SupplementFile);
    for (size_t cut = 0; cut <= lines.size(); ++cut) {
        SCOPED_TRACE("broken off after " + std::to_string(cut) + " lines");
        Bench b;
        WriteFileTree(b.root, BrokenSupplement());
        AnsiString head;
        for (size_t i = 0; i < cut; ++i)
            head += b.Fill(lines[i]) + "\r\n";
        // A line that stops the replay where the kill was.
        WriteBytes(b.file, head + b.Fill("BF{P}stop\r\n"));
        EXPECT_FALSE(RecoverFromBackup());

        WriteBytes(b.file, b.Fill(SupplementFile));
        EXPECT_TRUE(RecoverFromBackup());
        EXPECT_EQ(b.Tree(), Original);
    }
}

// Backups made as hard links: the replay never copies a backup onto its
// own other name (that would truncate both), puts the others back by a
// rename, and can be broken off and repeated.
TEST(RecoverFromBackup, ALinkedBackupIsRestoredByRenameNeverCopiedOntoItself)
{
    struct Case {
        const char* name;
        std::function<void(Bench&)> brokenRun; // from Original, backups linked
        bool brokenOffOnce;                    // a first replay stopped after the restores
    };
    auto linkBackups = [](Bench& b) {
        ASSERT_TRUE(MakeHardLink(b.bak + "EXE\\qir.exe", b.pkg + "EXE\\qir.exe"));
        ASSERT_TRUE(MakeHardLink(b.bak + "DB\\base.qir", b.pkg + "DB\\base.qir"));
    };
    const Case cases[] = {
        {"targets still under their own names", linkBackups, false},
        {"a patch source aside, the result cut, a whole file cut while it was unpacked",
         [&](Bench& b) {
             linkBackups(b);
             ASSERT_TRUE(RenameFile(b.pkg + "EXE\\qir.exe", b.pkg + "EXE\\qir.exe$S$"));
             WriteBytes(b.pkg + "EXE\\qir.exe", "exe-ne");
             ASSERT_TRUE(DeleteFile(b.pkg + "DB\\base.qir"));
             WriteBytes(b.pkg + "DB\\base.qir", "db-n");
         },
         false},
        {"the same, the replay broken off once and repeated",
         [&](Bench& b) {
             linkBackups(b);
             ASSERT_TRUE(RenameFile(b.pkg + "EXE\\qir.exe", b.pkg + "EXE\\qir.exe$S$"));
             ASSERT_TRUE(DeleteFile(b.pkg + "DB\\base.qir"));
             WriteBytes(b.pkg + "DB\\base.qir", "db-n");
         },
         true},
    };
    const char* file = "BF{P}EXE\\qir.exe|{B}EXE\\qir.exe\r\nBF{P}DB\\base.qir|{B}DB\\base.qir\r\nD{B}\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        WriteFileTree(b.root, Original);
        c.brokenRun(b);
        if (c.brokenOffOnce) {
            WriteBytes(b.file, b.Fill(file) + b.Fill("BF{P}stop\r\n"));
            EXPECT_FALSE(RecoverFromBackup());
            EXPECT_TRUE(SameFile(b.pkg + "DB\\base.qir", b.bak + "DB\\base.qir"));
            b.log.Clear();
        }
        WriteBytes(b.file, b.Fill(file));
        EXPECT_TRUE(RecoverFromBackup());
        EXPECT_EQ(b.Tree(), Original);
        EXPECT_EQ(FileLinkCount(b.pkg + "EXE\\qir.exe"), 1u);
        EXPECT_EQ(FileLinkCount(b.pkg + "DB\\base.qir"), 1u);
        const std::vector<const char*> lines = {COPY("{B}EXE\\qir.exe", "{P}EXE\\qir.exe"),
                                                COPY("{B}DB\\base.qir", "{P}DB\\base.qir")};
        // The same line as for a copy, for each.
        const std::vector<AnsiString> logged = b.log.Lines();
        for (const char* line : lines)
            EXPECT_NE(std::find(logged.begin(), logged.end(), b.Fill(line)), logged.end()) << line;
    }
}

// A backup that shares its data with a file besides its target (not one
// the run made) is copied back, so the package never shares a file with it.
TEST(RecoverFromBackup, ABackupWithAStrangeSecondNameIsCopiedBack)
{
    Bench b;
    WriteFileTree(b.root, {{"pkg\\a", "changed"}, {"other", "A"}});
    ASSERT_TRUE(MakeHardLink(b.bak + "a", b.root + "other"));
    WriteBytes(b.file, b.Fill("BF{P}a|{B}a\r\n"));
    EXPECT_TRUE(RecoverFromBackup());
    EXPECT_EQ(b.Tree(), (FileTree{{"pkg\\a", "A"}, {"other", "A"}}));
    EXPECT_FALSE(SameFile(b.pkg + "a", b.root + "other"));
}

TEST(RecoverFromBackup, ACleanUpBrokenOffIsFinishedWithoutRestoring)
{
    Bench b;
    FileTree broken = BrokenSupplement();
    WriteFileTree(b.root, broken);
    WriteBytes(b.file, b.Fill(SupplementFile));
    ASSERT_TRUE(RecoverFromBackup());
    ASSERT_EQ(b.Tree(), Original);

    // The package is whole and the file marked; the next start found part
    // of the backup folder again (a clean-up broken off) and a package that
    // the user has changed since.
    WriteFileTree(b.root, {{"pkg\\~BACKUP.~UP\\EXE\\qir.exe", "exe-old"}, {"pkg\\CFG\\cfg.qir", "user"}});
    b.log.Clear();
    bool runFinished = true;
    EXPECT_TRUE(RecoverFromBackup(&runFinished));
    EXPECT_FALSE(runFinished) << "the mark says the run was undone, not that it finished";
    FileTree want = Original;
    want["pkg\\CFG\\cfg.qir"] = "user";
    EXPECT_EQ(b.Tree(), want);
    EXPECT_EQ(b.log.Lines(), b.Fill({DEL("{B}EXE\\qir.exe"), DEL("{B}EXE\\"), DEL("{B}")}));
}

// ---- whole runs broken off at every step ----

namespace {

// One step of a run as the backup, copy and execution steps make it, in
// their order, with the recovery lines written through the writer calls.
struct RunStep {
    const char* what;
    std::function<void(Bench&, std::unique_ptr<TFileStream>&)> action;
};

void Write(Bench& b, const char* rel, const char* bytes) { WriteBytes(b.root + rel, bytes); }

// The commit, the removal of the backup folder and of the recovery file:
// the end of every run.
void AppendEndOfRun(std::vector<RunStep>& steps)
{
    steps.push_back({"commit", [](Bench&, auto& s) { RecordCommit(*s); }});
    steps.push_back({"remove backup folder", [](Bench& b, auto&) {
                         TStringList list;
                         DeleteFolderTree(list, b.bak);
                     }});
    steps.push_back({"close and delete the file", [](Bench& b, auto& s) {
                         s.reset();
                         DeleteFile(b.file);
                     }});
}

std::vector<RunStep> SupplementRun()
{
    std::vector<RunStep> steps = {
        {"create the file", [](Bench& b, auto& s) { s = CreateRecoveryFile(b.file); }},
        {"back up cfg", [](Bench& b, auto&) { CopyFileStream(b.pkg + "CFG\\cfg.qir", b.bak + "CFG\\cfg.qir"); }},
        {"line of cfg", [](Bench& b, auto& s) { RecordBackupCopy(*s, b.pkg + "CFG\\cfg.qir", b.bak + "CFG\\cfg.qir"); }},
        {"back up exe", [](Bench& b, auto&) { CopyFileStream(b.pkg + "EXE\\qir.exe", b.bak + "EXE\\qir.exe"); }},
        {"line of exe", [](Bench& b, auto& s) { RecordBackupCopy(*s, b.pkg + "EXE\\qir.exe", b.bak + "EXE\\qir.exe"); }},
        {"exe aside", [](Bench& b, auto&) { RenameFile(b.pkg + "EXE\\qir.exe", b.pkg + "EXE\\qir.exe$S$"); }},
        {"line of new", [](Bench& b, auto& s) { RecordNewFile(*s, b.pkg + "INF\\new.dat"); }},
        {"line of backup folder", [](Bench& b, auto& s) { RecordNewFolderTree(*s, b.bak); }},
        {"unpack diff", [](Bench& b, auto&) { Write(b, "pkg\\EXE\\qir.exe$D$", "diff"); }},
        {"patch half", [](Bench& b, auto&) { Write(b, "pkg\\EXE\\qir.exe", "exe-n"); }},
        {"patch whole", [](Bench& b, auto&) { Write(b, "pkg\\EXE\\qir.exe", "exe-new"); }},
        {"drop work files", [](Bench& b, auto&) {
             DeleteFile(b.pkg + "EXE\\qir.exe$S$");
             DeleteFile(b.pkg + "EXE\\qir.exe$D$");
         }},
        {"line of new folder", [](Bench& b, auto& s) { RecordNewFolderTree(*s, b.pkg + "INF\\"); }},
        {"unpack new", [](Bench& b, auto&) {
             ForceDirectories(b.pkg + "INF");
             Write(b, "pkg\\INF\\new.dat", "N");
         }},
        {"write cfg", [](Bench& b, auto&) { Write(b, "pkg\\CFG\\cfg.qir", "cfg-new"); }},
    };
    AppendEndOfRun(steps);
    return steps;
}

const FileTree SupplementResult = {
    {"pkg\\CFG\\cfg.qir", "cfg-new"},
    {"pkg\\EXE\\qir.exe", "exe-new"},
    {"pkg\\DB\\base.qir", "db-old"},
    {"pkg\\INF\\new.dat", "N"},
};

// The next start as the preparation phase makes it: with a backup folder
// the recovery file must be there; replay it and delete it.
void NextStart(Bench& b)
{
    bool backupFolder = DirectoryExists(b.pkg + "~BACKUP.~UP");
    if (!FileExists(b.file)) {
        EXPECT_FALSE(backupFolder) << "a backup folder without its recovery file cannot be repaired";
        return;
    }
    EXPECT_TRUE(RecoverFromBackup());
    EXPECT_TRUE(DeleteFile(b.file));
}

// Each run broken off before each of its steps in turn, and the next
// start: the package is as it was, or as the run leaves it once its commit
// line is written; no package file shares its data with another name.
void ProveBrokenOffAtEveryStep(const std::vector<RunStep>& steps, const FileTree& result)
{
    size_t commit = 0;
    while (AnsiString(steps[commit].what) != "commit")
        ++commit;
    for (size_t cut = 0; cut <= steps.size(); ++cut) {
        SCOPED_TRACE("broken off before step " + std::to_string(cut) +
                     (cut < steps.size() ? AnsiString(" (") + steps[cut].what + ")" : AnsiString()));
        Bench b;
        WriteFileTree(b.root, Original);
        {
            std::unique_ptr<TFileStream> stream;
            for (size_t i = 0; i < cut; ++i)
                steps[i].action(b, stream);
        } // the kill closes the file
        NextStart(b);
        EXPECT_EQ(ReadFileTree(b.root), cut > commit ? result : Original);
        for (const auto& [name, bytes] : ReadFileTree(b.root))
            EXPECT_EQ(FileLinkCount(b.root + name), 1u) << name;
    }
}

} // namespace

TEST(RecoveryProtocol, ASupplementBrokenOffAtAnyStepIsRepairedAtTheNextStart)
{
    std::vector<RunStep> steps = SupplementRun();
    ProveBrokenOffAtEveryStep(steps, SupplementResult);
}

// The same with backups made as hard links and their lines put in once, as
// a run on a drive with links makes them: broken off between the links and
// their lines, and at every later step.
TEST(RecoveryProtocol, ASupplementWithLinkedBackupsBrokenOffAtAnyStepIsRepaired)
{
    std::vector<RunStep> steps = {
        {"create the file", [](Bench& b, auto& s) { s = CreateRecoveryFile(b.file); }},
        {"back up cfg", [](Bench& b, auto&) { CopyFileStream(b.pkg + "CFG\\cfg.qir", b.bak + "CFG\\cfg.qir"); }},
        {"link exe", [](Bench& b, auto&) { MakeHardLink(b.bak + "EXE\\qir.exe", b.pkg + "EXE\\qir.exe"); }},
        {"link db", [](Bench& b, auto&) { MakeHardLink(b.bak + "DB\\base.qir", b.pkg + "DB\\base.qir"); }},
        {"lines of the backup", [](Bench& b, auto& s) {
             RecoveryBatch lines;
             lines.BackupCopy(b.pkg + "CFG\\cfg.qir", b.bak + "CFG\\cfg.qir");
             lines.BackupLink(b.pkg + "EXE\\qir.exe", b.bak + "EXE\\qir.exe");
             lines.BackupLink(b.pkg + "DB\\base.qir", b.bak + "DB\\base.qir");
             lines.NewFolderTree(b.bak);
             lines.WriteThrough(*s);
         }},
        {"exe aside", [](Bench& b, auto&) { RenameFile(b.pkg + "EXE\\qir.exe", b.pkg + "EXE\\qir.exe$S$"); }},
        {"patch half", [](Bench& b, auto&) { Write(b, "pkg\\EXE\\qir.exe", "exe-n"); }},
        {"patch whole", [](Bench& b, auto&) { Write(b, "pkg\\EXE\\qir.exe", "exe-new"); }},
        {"drop work file", [](Bench& b, auto&) { DeleteFile(b.pkg + "EXE\\qir.exe$S$"); }},
        {"delete db", [](Bench& b, auto&) { DeleteFile(b.pkg + "DB\\base.qir"); }},
        {"unpack db half", [](Bench& b, auto&) { Write(b, "pkg\\DB\\base.qir", "db-n"); }},
        {"unpack db whole", [](Bench& b, auto&) { Write(b, "pkg\\DB\\base.qir", "db-new"); }},
        {"write cfg", [](Bench& b, auto&) { Write(b, "pkg\\CFG\\cfg.qir", "cfg-new"); }},
    };
    AppendEndOfRun(steps);
    const FileTree result = {
        {"pkg\\CFG\\cfg.qir", "cfg-new"},
        {"pkg\\EXE\\qir.exe", "exe-new"},
        {"pkg\\DB\\base.qir", "db-new"},
    };
    ProveBrokenOffAtEveryStep(steps, result);
}

TEST(RecoveryProtocol, AnUpdateBrokenOffAtAnyStepLeavesThePackageAndNoCopy)
{
    bool failed = true;
    AnsiString desktop;
    GetDesktopFolder(failed, desktop);
    const bool withShortcut = !failed && !desktop.empty();
    const AnsiString link = "QIR5_protocol_" + UIntToStr(GetCurrentProcessId());
    std::vector<RunStep> steps = {
        {"create the file", [](Bench& b, auto& s) { s = CreateRecoveryFile(b.file); }},
        {"line of new folder", [](Bench& b, auto& s) { RecordNewFolderTree(*s, b.root + "new\\"); }},
        {"make new folder", [](Bench& b, auto&) { ForceDirectories(b.root + "new"); }},
        {"copy", [](Bench& b, auto&) { CopyFileStream(b.pkg + "EXE\\qir.exe", b.root + "new\\EXE\\qir.exe$S$"); }},
        {"patch", [](Bench& b, auto&) { Write(b, "new\\EXE\\qir.exe", "exe-new"); }},
        {"drop work file", [](Bench& b, auto&) { DeleteFile(b.root + "new\\EXE\\qir.exe$S$"); }},
        {"line of shortcut", [link](Bench&, auto& s) { RecordShortcut(*s, link); }},
        {"make shortcut", [=](Bench&, auto&) {
             if (withShortcut)
                 WriteBytes(desktop + link + ".lnk", "link");
         }},
        {"commit", [](Bench&, auto& s) { RecordCommit(*s); }},
        {"close and delete the file", [](Bench& b, auto& s) {
             s.reset();
             DeleteFile(b.file);
         }},
    };
    for (size_t cut = 0; cut <= steps.size(); ++cut) {
        SCOPED_TRACE("broken off before step " + std::to_string(cut));
        Bench b;
        WriteFileTree(b.root, Original);
        {
            std::unique_ptr<TFileStream> stream;
            for (size_t i = 0; i < cut; ++i)
                steps[i].action(b, stream);
        }
        NextStart(b);
        FileTree want = Original;
        if (cut > 8)
            want["new\\EXE\\qir.exe"] = "exe-new";
        EXPECT_EQ(ReadFileTree(b.root), want);
        if (withShortcut) {
            EXPECT_EQ(FileExists(desktop + link + ".lnk"), cut > 8);
            DeleteFile(desktop + link + ".lnk");
        }
    }
}

TEST(RecoveryWriter, LinesAreExactBytesAndUnwritableOnesRaise)
{
    Bench b;
    WriteFileTree(b.root, {{"pkg\\~BACKUP.~UP\\a", "A"}});
    {
        auto s = CreateRecoveryFile(b.file);
        RecordBackupCopy(*s, b.pkg + "a", b.bak + "a");
        RecordNewFile(*s, b.pkg + "Новый.dat");
        RecordNewFolderTree(*s, b.bak);
        RecordShortcut(*s, "QIR5");
        RecordCommit(*s);
        EXPECT_TRUE(Raised([&] { RecordNewFile(*s, b.pkg + "a\r\nD" + b.root); }).has_value());
        EXPECT_TRUE(Raised([&] { RecordBackupCopy(*s, b.pkg + "a|b", b.bak + "a"); }).has_value());
        EXPECT_TRUE(Raised([&] { RecordBackupCopy(*s, b.pkg + "b", b.bak + "missing"); }).has_value());
    }
    EXPECT_EQ(ReadBytes(b.file), b.Fill("BF{P}a|{B}a\r\nF{P}Новый.dat\r\nD{B}\r\nLQIR5\r\nC\r\n"));
    // A new run's file replaces the old one.
    CreateRecoveryFile(b.file).reset();
    EXPECT_EQ(ReadBytes(b.file), "");
}
