// The preparation phase over packages and containers made by the writers:
// the self-check, where the container may lie, the two mutexes with the
// waits for the main program, the leftovers of a failed run, the
// downloaded-file mark, the languages, and the mode's last step.
#include "ContainerWriter.h"
#include "FileTree.h"
#include "LogCapture.h"
#include "PackageWriter.h"
#include "Scopes.h"
#include "TempFolder.h"
#include "WindowDriver.h"
#include "messages/Utslang.h"
#include "rtl/FileUtils.h"
#include "rtl/LittleEndian.h"
#include "rtl/StrUtils.h"
#include "updater/destination/Useldstqir.h"
#include "updater/destination/uSelFolderEx.h"
#include "updater/engine/Uroutines.h"
#include "updater/engine/Usum32.h"
#include "updater/engine/uPrepare.h"
#include "updater/engine/uRecovery.h"
#include "updater/logwindow/uMain.h"
#include "updater/uTexts.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A package folder "pkg\" under a temporary root with a container beside
// its main program; the phase's waits are recorded, not slept.
struct Bench {
    // Every path of a bench hangs off this temporary root, so the several benches a single test
    // makes in turn never share files.
    TempFolder temp;
    AnsiString pkg = temp / "pkg\\";
    // The phase's backup folder inside the package folder; tests look in it for backup copies and
    // plant the leftovers of a broken run there. Fill writes it as "{B}".
    AnsiString bak = pkg + "~BACKUP.~UP\\";
    // Test programs run side by side, and the updater's mutex is named
    // after the container: each program has a name of its own.
    AnsiString name = "upd" + UIntToStr(GetCurrentProcessId()) + ".exe";
    // Collects the lines the phase logs; every log assertion below reads from this capture.
    LogCapture log;
    UpdateJob job;
    PackageWriter package;
    ContainerWriter container;
    // Each millisecond value the phase handed to PrepareSystem().Wait, in call order. A run that
    // finds the main program closed at once records exactly {0}.
    std::vector<DWORD> waits;
    // Called after each recorded wait with the number of waits so far (1 for the first). This lets
    // a test change the world between two tries, for example by releasing a held mutex.
    std::function<void(size_t attempt)> onWait;

    Bench()
    {
        package.Version = "5-3.10.3"; // a supplement unless a test says otherwise
        package.Files = {{"DOC\\a.txt", "a-old"}};
        // The executable part of the container. Its data and trailer follow the image, and
        // ImageOnlyFile builds the case where nothing follows it.
        container.Image = BuildPeImage(SimplePe({0x200}));
        container.SourceVersion = "3.10.3";
        container.TargetVersion = "3.10.3";
        container.Builds = {package.Build, 1};
        // The container's single item replaces the whole of a.txt. The package holds "a-old", so a
        // supplement run leaves "a-old" in the backup folder.
        container.Items = {WholeFileItem("DOC\\a.txt", "a-new")};
        // Replaces the phase's sleep with a recorder, so retries cost no time.
        // RestorePrepareSystemCalls in the destructor undoes this and any other stub a test
        // installs, such as StreamExists.
        PrepareSystem().Wait = [this](DWORD ms) {
            waits.push_back(ms);
            if (onWait)
                onWait(waits.size());
        };
        // Pairs with FreeUpdateJob in the destructor. The job's streams and mode flags start from
        // their initial state for each bench.
        InitUpdateJob(job);
        // These globals survive from one bench to the next, so they are reset to default names.
        // The phase renames RecoveryFileName into the package folder, and the no-recovery-file
        // case relies on ProtocolFileName keeping this default.
        RecoveryFileName = "qir_0.0.0.txt";
        ProtocolFileName = "Протокол_qir_0.0.0.txt";
    }
    ~Bench()
    {
        // The recovery stream is dropped before the job is freed and before the temporary folder
        // goes, so no handle stays open on the recovery file.
        job.RecoveryStream.reset();
        FreeUpdateJob(job);
        // The mutexes are process-wide globals. Closing them lets the next bench in a loop, or the
        // next test, take them afresh, rather than finding this run's handles still open.
        UpdateMutex.Close();
        ProductMutex.Close();
        RestorePrepareSystemCalls();
    }

    // Writes the package and the container (relative to the package folder).
    AnsiString Write(const AnsiString& folder = "")
    {
        package.Write(pkg);
        // The folder argument is relative to the package folder: "UPDATE\\" places the container
        // one level down. The package itself is always written to pkg.
        AnsiString path = pkg + folder + name;
        // A nested folder such as "UPDATE\\DEEP\\" does not exist yet, so it is made before the
        // container is written.
        ForceDirectories(ExtractFileDir(path));
        container.Write(path);
        return path;
    }
    // False when the phase ended with an error. A run the user cancelled still returns true and is
    // told apart by job.RunCancelled.
    bool Prepare(const AnsiString& path) { return PrepareUpdate(job, path); }

    AnsiString Fill(std::string_view text) const
    {
        // Expands the placeholders: {P} becomes the package folder, {B} the backup folder, and {C}
        // the container's file name. For example, "\"{P}{C}\"" becomes the quoted full path that
        // Write returned for the default folder.
        AnsiString s = StringReplaceAll(StringReplaceAll(text, "{P}", pkg), "{B}", bak);
        return StringReplaceAll(s, "{C}", name);
    }
    bool Logged(const AnsiString& line) const
    {
        // Exact comparison, with no placeholders filled. Callers pass lines already filled or
        // plain.
        auto lines = log.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The lines appear in this order, others between them.
    ::testing::AssertionResult LoggedInOrder(const std::vector<AnsiString>& wanted) const
    {
        auto lines = log.Lines();
        auto at = lines.begin();
        for (const AnsiString& w : wanted) {
            // Each search starts one past the previous match, so the wanted lines must appear in
            // this order. A line wanted twice needs two occurrences. With log lines x, z, y, the
            // list {x, y} passes and {y, x} fails; an empty list always passes.
            at = std::find(at, lines.end(), Fill(w));
            if (at == lines.end())
                return ::testing::AssertionFailure() << "missing or out of order: " << Fill(w);
            ++at;
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<AnsiString> LastLines(size_t n) const
    {
        auto lines = log.Lines();
        // The min keeps the start from going before begin: asking for 2 lines of a 1-line log
        // gives that one line.
        return std::vector<AnsiString>(lines.end() - std::min(n, lines.size()), lines.end());
    }
};

// Stands for another process holding a named mutex. The mutex is created without initial
// ownership, so only the named object's existence is held for as long as the handle stays open.
class HeldMutex {
public:
    explicit HeldMutex(const AnsiString& name) : handle_(CreateMutexW(nullptr, FALSE, ToWide(name).c_str())) {}
    ~HeldMutex() { Release(); }
    // Closing the handle mid-test simulates the other program ending. Release clears the handle,
    // so calling it again, as the destructor does, does nothing.
    void Release()
    {
        if (handle_)
            CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_;
};

TEST(Prepare, SupplementRunMakesThePackageReady)
{
    Bench r;
    AnsiString path = r.Write();
    ASSERT_TRUE(r.Prepare(path));
    EXPECT_FALSE(r.job.RunCancelled);
    EXPECT_TRUE(r.job.SupplementMode);
    EXPECT_EQ(r.job.ContainerPath, path);
    EXPECT_EQ(r.job.ProductDir, r.pkg);
    EXPECT_EQ(r.job.DestDir, r.pkg);
    EXPECT_EQ(r.job.MainExePath, r.pkg + "EXE\\qir.exe");
    EXPECT_EQ(r.job.InstalledBuild, r.package.Build);
    // The phase moves the recovery file into the package folder under the container's target
    // version.
    EXPECT_EQ(RecoveryFileName, r.pkg + "qir_3.10.3.txt");
    EXPECT_TRUE(r.job.RecoveryStream);
    EXPECT_TRUE(r.job.ContainerStream);
    EXPECT_NE(UpdateMutex, nullptr);
    EXPECT_NE(ProductMutex, nullptr);
    // The backup copy was taken before the container changed a.txt, so it holds the package's old
    // content.
    EXPECT_EQ(ReadBytes(r.bak + "DOC\\a.txt"), "a-old");
    // A single wait of 0 ms: the main program was found not running at the first try.
    EXPECT_EQ(r.waits, std::vector<DWORD>{0});
    EXPECT_TRUE(r.LoggedInOrder({
        "Открытие \"{P}{C}\"",
        "Самопроверка",
        "Проверка отсутствия экземпляров выполняющихся обновлений",
        "Поиск файла \"qir.exe\"",
        "Файл обнаружен: \"{P}EXE\\qir.exe\"",
        "Проверка того, что qir.exe не выполняется в данный момент",
        "Проверка \"{P}EXE\\qir.exe\"",
        "Язык интерфейса QIR-5: Русский",
        "Подготовка списка обновлений и исправлений",
        "Обнаружение проблем предыдущего запуска",
        "Подсчет дискового пространства, которое занимает ПК QIR-5",
        "Выполнение резервного копирования перед внесением изменений",
    }));
    // Wine keeps no downloaded-file marks: an absent one is no error.
    for (const AnsiString& line : r.log.Lines())
        EXPECT_EQ(line.find("Zone.Identifier"), AnsiString::npos) << line;
    // The phase closes its own level: the next top-level line is numbered 2.
    EXPECT_EQ(r.log.Log().StepLevel, 1);
}

// A file whose trailer is right and whose image covers all of it.
AnsiString ImageOnlyFile()
{
    // The trailer takes the image's last 8 bytes: the file length at size-8 and, at size-4, the
    // Sum32 of every byte before the trailer plus that length. For an image of N bytes the length
    // field is N and the sum is Sum32Bytes(first N-8 bytes) + N. The trailer thus checks out, yet
    // it says the image is the entire file.
    AnsiString bytes = BuildPeImage(SimplePe({0x200}));
    const uint32_t size = uint32_t(bytes.size());
    const uint32_t sum = Sum32Bytes(bytes.data(), size - 8) + size;
    SetLeU32(&bytes[size - 8], size);
    SetLeU32(&bytes[size - 4], sum);
    return bytes;
}

TEST(Prepare, AContainerThatIsNotWholeEndsTheRunAtTheSelfCheck)
{
    struct Case {
        const char* name;
        std::function<void(Bench&, const AnsiString& path)> spoil;
        const char* line;
    } cases[] = {
        {"the checksum fails", [](Bench&, const AnsiString& path) {
             AnsiString b = ReadBytes(path);
             // Flipping one bit 20 bytes from the end changes data that the sum covers, while the
             // 8-byte trailer stays intact. Only the checksum fails.
             b[b.size() - 20] ^= 1;
             WriteBytes(path, b);
         },
         "...Файл \"{C}\" поврежден либо заблокирован сторонним ПО"},
        {"nothing lies behind the image", [](Bench&, const AnsiString& path) { WriteBytes(path, ImageOnlyFile()); },
         "...Файл \"{C}\" не содержит информации или блокируется сторонним ПО"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench r;
        AnsiString path = r.Write();
        c.spoil(r, path);
        EXPECT_FALSE(r.Prepare(path));
        // The reason is the next-to-last line, and "Ошибка" closes the log.
        EXPECT_EQ(r.LastLines(2), (std::vector<AnsiString>{r.Fill(c.line), "Ошибка"}));
        // The self-check comes before the update mutex is taken, so a failed check leaves it
        // unset.
        EXPECT_EQ(UpdateMutex, nullptr);
    }
    // A container that cannot be opened at all.
    Bench r;
    r.Write();
    // The file cannot be opened at all. The phase reports the raised exception as a generic
    // failure line, and no container stream is kept.
    EXPECT_FALSE(r.Prepare(r.pkg + "missing.exe"));
    auto last = r.LastLines(2);
    EXPECT_EQ(last[0].rfind("...Произошел программный сбой (исключение) \"", 0), 0u) << last[0];
    EXPECT_EQ(last[1], "Ошибка");
    EXPECT_FALSE(r.job.ContainerStream);
}

TEST(Prepare, TheContainerLiesInThePackageFolderOrInAFolderDirectlyInsideIt)
{
    struct Case {
        const char* container;
        bool ok;
    } cases[] = {
        {"", true},
        {"UPDATE\\", true},
        {"UPDATE\\DEEP\\", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.container);
        Bench r;
        // The container may sit at most one folder below the package folder. In both accepted
        // cases ProductDir still resolves to the package folder itself.
        EXPECT_EQ(r.Prepare(r.Write(c.container)), c.ok);
        if (c.ok) {
            EXPECT_EQ(r.job.ProductDir, r.pkg);
        } else {
            EXPECT_EQ(r.LastLines(2), (std::vector<AnsiString>{
                                          r.Fill("...Программа \"{C}\" должна выполняться из папки QIR-5"), "Ошибка"}));
        }
    }
}

TEST(Prepare, ASecondUpdaterOfTheSameNameIsRefused)
{
    Bench r;
    AnsiString path = r.Write();
    // The mutex name derives from the container's file name. Holding it stands for a running
    // updater of the same name.
    HeldMutex running(UpdateMutexName(r.name));
    EXPECT_FALSE(r.Prepare(path));
    EXPECT_EQ(r.LastLines(2), (std::vector<AnsiString>{r.Fill("...Программа \"{C}\" уже выполняется"), "Ошибка"}));
    // The refusal comes before any backup is made.
    EXPECT_FALSE(DirectoryExists(r.bak));

    // A copy under another name is not held back by it.
    UpdateMutex.Close();
    Bench other;
    // The name is changed before Write, so the container is written and its mutex named under the
    // new name.
    other.name = "2" + other.name;
    EXPECT_TRUE(other.Prepare(other.Write()));
}

TEST(Prepare, WaitsForTheMainProgramThenAsksBeforeEveryFurtherTry)
{
    struct Case {
        const char* name;
        size_t closedAtAttempt; // 0: never
        std::vector<bool> answers;
        bool ok;
        std::vector<DWORD> waits;
    } cases[] = {
        {"closed before the third try", 3, {}, true, {0, 1000, 2000}},
        {"still running, No", 0, {false}, false, {0, 1000, 2000, 3000}},
        {"closed after Yes", 5, {true}, true, {0, 1000, 2000, 3000, 500}},
        {"Yes twice, then closed", 6, {true, true}, true, {0, 1000, 2000, 3000, 500, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench r;
        AnsiString path = r.Write();
        // The product mutex name derives from the main program's path, which is found under the
        // package's EXE folder.
        HeldMutex qir(ProductMutexName(r.pkg + "EXE\\qir.exe"));
        // Releasing at a chosen wait count makes the program "close" just before the next check.
        // For "closed before the third try", waits 0, 1000 and 2000 are recorded, the release
        // comes at the third, and the next check succeeds.
        r.onWait = [&](size_t attempt) {
            if (attempt == c.closedAtAttempt)
                qir.Release();
        };
        DialogAnswerer answers;
        for (bool yes : c.answers)
            answers.ThenClick(yes ? "Да" : "Нет");
        EXPECT_EQ(r.Prepare(path), c.ok);
        EXPECT_EQ(r.waits, c.waits);
        EXPECT_EQ(answers.Unexpected, 0);
        ASSERT_EQ(answers.Seen.size(), c.answers.size());
        for (const SeenDialog& seen : answers.Seen)
            EXPECT_EQ(seen.Text.rfind("Программа \"QIR-5\" еще выполняется.", 0), 0u) << seen.Text;
        std::vector<AnsiString> retries;
        // The phase waits 1, 2 and 3 seconds and logs a retry line before each wait after the
        // first. After the 3000 ms wait it asks the user instead. Each Yes buys a 500 ms wait, so
        // retry lines are expected only for i from 1 to 3.
        for (size_t i = 1; i < std::min<size_t>(c.waits.size(), 4); ++i)
            retries.push_back("...Повтор через " + IntToStr(int(i)) + " сек.");
        EXPECT_TRUE(r.LoggedInOrder(retries));
        // No fourth automatic retry: once 3 seconds have passed, the question replaces it.
        EXPECT_EQ(r.Logged("...Повтор через 4 сек."), false);
        if (c.ok) {
            EXPECT_NE(ProductMutex, nullptr);
        } else {
            EXPECT_EQ(ProductMutex, nullptr);
            EXPECT_EQ(r.LastLines(2), (std::vector<AnsiString>{
                                          "...Невозможно выполнить обновление, qir.exe уже выполняется", "Ошибка"}));
        }
    }
}

// A supplement that broke off: the configuration file and DOC\a.txt had
// been changed, a new file made.
void BreakARun(Bench& r, bool writeRecoveryFile = true)
{
    // The backup copy of cfg.qir is taken from its current bytes, so restoring it changes nothing
    // visible. The a.txt copy holds the package's content.
    WriteFileTree(r.bak, {{"CFG\\cfg.qir", ReadBytes(r.pkg + "CFG\\cfg.qir")}, {"DOC\\a.txt", "a-old"}});
    // The working a.txt is left with content matching neither the old nor the new version.
    WriteBytes(r.pkg + "DOC\\a.txt", "a-ne");
    WriteFileTree(r.pkg, {{"NEW\\n.dat", "n"}});
    // The recovery file pairs each changed file with its backup copy on "BF" lines, then names the
    // made folder and file on "D" and "F" lines. The Fill call turns the placeholders into real
    // paths.
    if (writeRecoveryFile)
        WriteBytes(r.pkg + "qir_3.10.3.txt", r.Fill("BF{P}CFG\\cfg.qir|{B}CFG\\cfg.qir\r\n"
                                                     "BF{P}DOC\\a.txt|{B}DOC\\a.txt\r\n"
                                                     "D{P}NEW\\\r\n"
                                                     "F{P}NEW\\n.dat\r\n"));
}

TEST(Prepare, LeftoversOfAFailedRunAreRecoveredThenTheUserChooses)
{
    for (bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "Yes" : "No");
        Bench r;
        AnsiString path = r.Write();
        // Snapshot taken before the break, so the No case can demand a byte-for-byte restore.
        const FileTree before = ReadFileTree(r.pkg);
        BreakARun(r);
        DialogAnswerer answers;
        answers.ThenClick(goOn ? "Да" : "Нет");
        ASSERT_TRUE(r.Prepare(path));
        EXPECT_EQ(r.job.RunCancelled, !goOn);
        ASSERT_EQ(answers.Seen.size(), 1u);
        EXPECT_EQ(answers.Seen[0].Text.rfind("Восстановление завершено успешно.", 0), 0u);
        EXPECT_TRUE(r.LoggedInOrder({
            "Предыдущее выполнение программы {C} было завершено некорректно",
            "...Выполнение очистки и восстановления после неудачного запуска",
            "Копирование \"{B}CFG\\cfg.qir\" в \"{P}CFG\\cfg.qir\"",
            "OK",
        }));
        if (!goOn) {
            // Byte for byte as before the broken run, and nothing else done.
            EXPECT_EQ(ReadFileTree(r.pkg), before);
            EXPECT_EQ(r.log.Lines().back(), "...Отменено по желанию Пользователя");
            EXPECT_EQ(ProductMutex, nullptr);
        } else {
            // The run went on and made its own backup of the restored files.
            EXPECT_EQ(ReadBytes(r.pkg + "DOC\\a.txt"), "a-old");
            EXPECT_EQ(ReadBytes(r.bak + "DOC\\a.txt"), "a-old");
            EXPECT_FALSE(FileExists(r.pkg + "NEW\\n.dat"));
            EXPECT_TRUE(r.job.RecoveryStream);
        }
    }
}

// A run broken off after its commit line had made every change: the next
// start only cleans up and ends, without the question and without running
// the container over the result once more, and says so as its last line.
TEST(Prepare, AFinishedRunIsOnlyCleanedUpAndTheStartEnds)
{
    for (bool backupFolder : {true, false}) {
        SCOPED_TRACE(backupFolder ? "clean-up broken off" : "backup folder gone");
        Bench r;
        AnsiString path = r.Write();
        WriteBytes(r.pkg + "DOC\\a.txt", "a-new");
        if (backupFolder)
            WriteFileTree(r.bak, {{"DOC\\a.txt", "a-old"}});
        // The recovery file ends with a "C" line after the backup folder's "D" line. That ending
        // makes the phase only clean up, keeping a.txt as "a-new".
        WriteBytes(r.pkg + "qir_3.10.3.txt", r.Fill("BF{P}DOC\\a.txt|{B}DOC\\a.txt\r\nD{B}\r\nC\r\n"));
        // The expected result is the package tree as it stands, minus the recovery file and
        // everything under the backup folder.
        const FileTree done = [&] {
            FileTree t = ReadFileTree(r.pkg);
            t.erase("qir_3.10.3.txt");
            for (auto it = t.begin(); it != t.end();)
                it = it->first.rfind("~BACKUP.~UP\\", 0) == 0 ? t.erase(it) : std::next(it);
            return t;
        }();
        DialogAnswerer answers;
        ASSERT_TRUE(r.Prepare(path));
        EXPECT_TRUE(r.job.RunCancelled);
        // Gtest builds the message only when the check fails, which is exactly when Seen has a
        // front element.
        EXPECT_TRUE(answers.Seen.empty()) << answers.Seen.front().Text;
        EXPECT_EQ(ReadFileTree(r.pkg), done);
        EXPECT_FALSE(r.job.RecoveryStream);
        EXPECT_TRUE(r.LoggedInOrder({"...Выполнение очистки и восстановления после неудачного запуска"}));
        EXPECT_EQ(r.LastLines(1), std::vector<AnsiString>{r.Fill(
                                      "...Предыдущее выполнение программы {C} было завершено, выполнена только "
                                      "очистка после него")});
        EXPECT_FALSE(r.Logged("Подсчет дискового пространства, которое занимает ПК QIR-5"));
    }
}

TEST(Prepare, LeftoversThatCannotBeRecoveredEndTheRunWithInstructions)
{
    const AnsiString manual = "...Невозможно выполнить восстановление данных в автоматическом режиме.";
    {
        SCOPED_TRACE("no recovery file");
        Bench r;
        AnsiString path = r.Write();
        BreakARun(r, false);
        EXPECT_FALSE(r.Prepare(path));
        // The phase ended before renaming the protocol file.
        EXPECT_EQ(ProtocolFileName, "Протокол_qir_0.0.0.txt");
        EXPECT_TRUE(r.LoggedInOrder({"...Файл отсутствует \"{P}qir_3.10.3.txt\"", manual}));
        EXPECT_EQ(r.log.Lines().back(), "Ошибка");
        // The backup folder is left in place for recovery by hand.
        EXPECT_TRUE(DirectoryExists(r.bak));
    }
    {
        SCOPED_TRACE("a recovery file that cannot be read");
        Bench r;
        AnsiString path = r.Write();
        BreakARun(r);
        // The exclusive share mode keeps the phase from opening the recovery file while this
        // stream lives.
        TFileStream held(r.pkg + "qir_3.10.3.txt", fmOpenRead | fmShareExclusive);
        EXPECT_FALSE(r.Prepare(path));
        auto lines = r.log.Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const AnsiString& l) {
            return l.rfind("...Произошел программный сбой (исключение) \"", 0) == 0;
        }));
        EXPECT_TRUE(r.Logged(manual));
        EXPECT_EQ(lines.back(), "Ошибка");
        // Nothing was restored: a.txt still holds the broken run's content.
        EXPECT_EQ(ReadBytes(r.pkg + "DOC\\a.txt"), "a-ne");
    }
    {
        SCOPED_TRACE("a backup copy is missing");
        Bench r;
        AnsiString path = r.Write();
        BreakARun(r);
        // With one backup copy gone, recovery by hand is required and both leftovers are listed.
        DeleteFile(r.bak + "DOC\\a.txt");
        EXPECT_FALSE(r.Prepare(path));
        // Both leftovers are named, each on a line of its own.
        EXPECT_TRUE(r.LoggedInOrder({manual, "\"{P}qir_3.10.3.txt\"", "\"{P}~BACKUP.~UP\""}));
        EXPECT_EQ(r.log.Lines().back(), "Ошибка");
    }
}

TEST(Prepare, ARecoveryFileWithoutABackupFolderIsReplayedBeforeTheBackup)
{
    // An update that broke off leaves its new folder and the recovery file.
    Bench r;
    AnsiString path = r.Write();
    const AnsiString dest = r.temp / "QIR5_3103\\";
    WriteFileTree(dest, {{"EXE\\qir.exe$S$", "x"}});
    // A recovery file holding only a "D" line for the new folder, with no backup folder beside it.
    WriteBytes(r.pkg + "qir_3.10.3.txt", "D" + dest + "\r\n");
    ASSERT_TRUE(r.Prepare(path));
    EXPECT_FALSE(DirectoryExists(dest));
    EXPECT_TRUE(r.LoggedInOrder({"Обнаружение проблем предыдущего запуска",
                                 "...Предыдущее выполнение программы {C} было завершено некорректно",
                                 "...Выполнение очистки и восстановления после неудачного запуска",
                                 "Подсчет дискового пространства, которое занимает ПК QIR-5"}));
    // The expected waits record one further wait of 5 ms after the first check.
    EXPECT_EQ(r.waits, (std::vector<DWORD>{0, 5}));
    // The backup made its own recovery file in place of the old one.
    r.job.RecoveryStream.reset();
    EXPECT_EQ(ReadBytes(r.pkg + "qir_3.10.3.txt").rfind("BF", 0), 0u);
}

TEST(Prepare, TextsFollowWindowsUntilThePackagesConfigurationIsRead)
{
    struct Case {
        int windowsLang;
        uint8_t packageLang;
        const char* first;
        const char* later;
    } cases[] = {
        {0, 1, "Відкриття \"{P}{C}\"", "Подсчет дискового пространства, которое занимает ПК QIR-5"},
        {1, 0, "Открытие \"{P}{C}\"", "Підрахунок дискового простору, який займає ПК QIR-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Bench r;
        r.package.Lang = c.packageLang;
        AnsiString path = r.Write();
        // The interface language is set only after Write, so only the phase's own lines are
        // affected. Judging by the expected lines, 0 yields the Ukrainian texts and 1 the Russian.
        SetInterfaceLanguage(c.windowsLang);
        EXPECT_TRUE(r.Prepare(path));
        // The very first line follows the Windows language. Lines logged after the package's
        // configuration is read follow package.Lang, and LangIF ends as 1 for any nonzero
        // package.Lang.
        EXPECT_EQ(r.log.Lines().front(), r.Fill(c.first));
        EXPECT_TRUE(r.LoggedInOrder({c.first, c.later}));
        EXPECT_EQ(LangIF, c.packageLang ? 1 : 0);
    }
}

TEST(Prepare, TheDownloadedFileMarkIsRemovedAndAFailureOnlyReported)
{
    struct Case {
        const char* name;
        bool removed;
        std::vector<const char*> lines;
    } cases[] = {
        {"removed", true, {"Файл обнаружен: \"{C}:Zone.Identifier:$DATA\""}},
        {"cannot be removed",
         false,
         {"Файл обнаружен: \"{C}:Zone.Identifier:$DATA\"",
          "...Невозможно удалить \"{C}:Zone.Identifier:$DATA\" или работа программы блокируется сторонним ПО",
          "...Разблокируйте файл \"{C}:Zone.Identifier:$DATA\" (через его свойства в Проводнике) и "
          "перезапустите программу",
          "Ошибка", "Проверка отсутствия экземпляров выполняющихся обновлений"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench r;
        AnsiString path = r.Write();
        AnsiString asked;
        // The stub reports a downloaded-file mark on every query and records the stream name the
        // phase asked about.
        PrepareSystem().StreamExists = [&](const AnsiString& stream) {
            asked = stream;
            return true;
        };
        PrepareSystem().DeleteStream = [&](const AnsiString&, DWORD& error) {
            // The error code is set in both cases. Only a failed removal may put "...Ошибка: 5 "
            // in the log, where 5 is the value of ERROR_ACCESS_DENIED.
            error = ERROR_ACCESS_DENIED;
            return c.removed;
        };
        EXPECT_TRUE(r.Prepare(path)); // the run goes on either way
        EXPECT_EQ(asked, path + ":Zone.Identifier:$DATA");
        std::vector<AnsiString> wanted(c.lines.begin(), c.lines.end());
        // After the error block, the next check's line follows, because a failed removal is only
        // reported and the run goes on.
        EXPECT_TRUE(r.LoggedInOrder(wanted));
        auto lines = r.log.Lines();
        bool errorCode = std::any_of(lines.begin(), lines.end(),
                                     [](const AnsiString& l) { return l.rfind("...Ошибка: 5 ", 0) == 0; });
        EXPECT_EQ(errorCode, !c.removed);
    }
}

} // namespace

namespace {

TEST(Prepare, UpdateModeAsksForTheDestinationThenCopiesThePackage)
{
    enum Answer { Cancel, Plain, CleanButNoAtTheQuestion };
    for (Answer answer : {Cancel, Plain, CleanButNoAtTheQuestion}) {
        SCOPED_TRACE(int(answer));
        CurrentDirScope dir;
        Bench r;
        // With the installed version 3.10.2 behind the target 3.10.3, the run is an update into a
        // new folder, not a supplement.
        r.package.Version = "5-3.10.2";
        r.container.SourceVersion = "3.10.2";
        r.container.BackupSpace = 10;
        r.container.GrowthSpace = 5;
        AnsiString path = r.Write();
        TStringList listed;
        // The space asked for is the package folder's size plus BackupSpace and GrowthSpace: 10 +
        // 5 gives the added 15.
        const uint64_t need = FolderSize(r.pkg, listed) + 15;
        // The temporary root without its trailing backslash. The default folder name is appended
        // to it, giving dest.
        const AnsiString place = r.temp.Path().substr(0, r.temp.Path().size() - 1);
        const AnsiString dest = r.temp / "QIR5_3103\\";

        DialogAnswerer answers;
        answers.Then([&](TForm& form, const SeenDialog& seen) {
            auto& dialog = dynamic_cast<TFrm_SelDst&>(form);
            EXPECT_EQ(seen.Caption, "Выбор места для установки обновленной QIR-5 3.10.3");
            EXPECT_EQ(dialog.NeedSize, int64_t(need));
            EXPECT_EQ(dialog.DefFldrName, "QIR5_3103");
            // The dialog is shown with the current directory on the package's drive.
            // CurrentDirScope puts the test's directory back afterwards.
            EXPECT_EQ(GetCurrentDir().substr(0, 3), r.pkg.substr(0, 3)); // the lists start on the package's drive
            if (answer == Cancel) {
                ClickButton(form.Handle(), "Отмена");
                return;
            }
            dialog.FolderList->SetFolder(place);
            if (answer == CleanButNoAtTheQuestion) {
                // The click is posted, not sent, so PumpFor lets the checkbox process it before
                // "Дальше" is pressed.
                PostMessageW(dialog.ChkBx_CleanCopy->Handle(), BM_CLICK, 0, 0);
                PumpFor(50);
            }
            ClickButton(form.Handle(), "Дальше");
        });
        // A second dialog follows the destination dialog. After Cancel, Yes at it ends the run as
        // cancelled. After a plain choice, Yes lets the run go on. With the clean-copy box ticked,
        // No cancels the run before anything is copied.
        answers.ThenClick(answer == Plain ? "Да" : answer == Cancel ? "Да" : "Нет");

        ASSERT_TRUE(r.Prepare(path));
        EXPECT_FALSE(r.job.SupplementMode);
        EXPECT_EQ(answers.Unexpected, 0);
        EXPECT_EQ(answers.Seen.size(), 2u);
        if (answer == Cancel) {
            EXPECT_TRUE(r.job.RunCancelled);
            EXPECT_EQ(r.log.Lines().back(), "...Отменено по желанию Пользователя");
            EXPECT_FALSE(r.job.RecoveryStream);
            EXPECT_FALSE(FileExists(RecoveryFileName));
            continue;
        }
        EXPECT_EQ(r.job.DestDir, dest);
        EXPECT_FALSE(r.job.LinkName.empty());
        EXPECT_EQ(r.job.CleanCopy, answer == CleanButNoAtTheQuestion);
        EXPECT_FALSE(r.job.NoAutoSave);
        std::vector<AnsiString> wanted = {
            "Выбор места для установки обновленной QIR-5 3.10.3",
            "Необходимый размер свободного места: " + SizeToText(need) + " (" +
                FormatBytesGrouped(' ', int64_t(need)) + " байт)",
        };
        if (r.job.CleanCopy)
            wanted.push_back("Без копирования строек и оперативной информации (чистая установка)");
        for (const AnsiString& line : {LoadLangStr(1164), "\"" + dest + "\"", AnsiString("Название ярлыка на Рабочем столе:"),
                                       "\"" + r.job.LinkName + "\"", r.Fill("Копирование \"{P}\" в \"") + dest + "\""})
            wanted.push_back(line);
        if (answer == Plain) {
            EXPECT_FALSE(r.job.RunCancelled);
            wanted.push_back(r.Fill("...Копирование \"{P}\" в \"") + dest + "\" завершено");
            EXPECT_TRUE(r.LoggedInOrder(wanted));
            FileTree copied = ReadFileTree(dest);
            EXPECT_EQ(copied["CFG\\cfg.qir"], ReadBytes(r.pkg + "CFG\\cfg.qir"));
            // The container stays behind.
            EXPECT_EQ(copied.count("DOC\\a.txt"), 0u); // unpacked whole later
            EXPECT_EQ(copied.count(r.name), 0u);       // the container stays behind
            EXPECT_TRUE(r.job.RecoveryStream);
        } else {
            // A cancelled clean copy leaves neither the destination folder nor a recovery file.
            EXPECT_TRUE(r.job.RunCancelled);
            EXPECT_TRUE(r.LoggedInOrder(wanted));
            EXPECT_FALSE(DirectoryExists(dest));
            EXPECT_FALSE(FileExists(RecoveryFileName));
        }
    }
}

} // namespace
