// Whole runs of the engine, in this process, over damaged and hostile
// containers: the tables of damages of HostileDamages.h (the program's own
// runs take the same tables) and a bounded random-mutation loop. Every run
// either fails with a line that says why, leaving the package as the next
// start puts it back byte for byte, or (for bytes nothing reads) succeeds
// exactly as the sound container does; nothing is ever written beside the
// package, nothing crashes, nothing hangs.
//
// QIR_MUTATIONS=n runs n random mutations instead of 200; QIR_HOSTILE_TRACE=1
// prints each table case's outcome and last lines.
#include "FileTree.h"
#include "HostileDamages.h"
#include "LogCapture.h"
#include "TempFolder.h"
#include "WindowDriver.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "updater/engine/uExecutor.h"
#include "updater/engine/uPrepare.h"
#include "updater/engine/uRecovery.h"
#include "updater/logwindow/uMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

using namespace hostile;

namespace {

const AnsiString RecoveryName = "qir_3.10.3.txt";
const AnsiString Failed = "Ошибка";

// Ends the test program when a run does not come back in time: a hang
// shows as the case's name, not as a suite timeout.
class Watchdog {
public:
    Watchdog(AnsiString what, int seconds) : what_(std::move(what))
    {
        thread_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                std::fprintf(stderr, "HANG: the run did not end: %s\n", what_.c_str());
                std::fflush(stderr);
                std::_Exit(3);
            }
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    AnsiString what_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};

struct RunResult {
    bool Ok = false;
    bool Cancelled = false;
    AnsiString Escaped; // the message of an exception that left the run
    std::vector<AnsiString> Lines;
    int UnexpectedDialogs = 0;
    AnsiString RecoveryFile; // as the run named it
};

// A package folder "pkg\" with the container inside it, under a root that
// holds nothing else: the root's snapshot shows every write of a run.
struct Rig {
    TempFolder root;
    AnsiString pkg = root / "pkg\\";
    AnsiString bak = pkg + BackupFolderName;
    // Test programs run side by side, and the updater's mutex is named
    // after the container: each program has a name of its own.
    AnsiString name = "upd" + UIntToStr(GetCurrentProcessId()) + ".exe";
    LogCapture& log;
    FileTree before;

    // The log window is made once for many rigs: making one costs more than
    // a short run.
    Rig(const AnsiString& container, LogCapture& sharedLog) : log(sharedLog)
    {
        Package().Write(pkg);
        WriteBytes(pkg + name, container);
        before = ReadFileTree(root.Path());
        PrepareSystem().Wait = [](DWORD) {};
    }
    ~Rig()
    {
        RestorePrepareSystemCalls();
        RecoveryFileName = "qir_0.0.0.txt";
        ProtocolFileName = "Протокол_qir_0.0.0.txt";
    }

    // One start of the updater on the container; answers are given to the
    // dialogs in order, any further one is closed with Escape.
    RunResult Run(const AnsiString& what, std::vector<AnsiString> answers = {})
    {
        log.Clear();
        RunResult r;
        DialogAnswerer dialogs;
        for (const AnsiString& a : answers)
            dialogs.ThenClick(a);
        UpdateJob job;
        InitUpdateJob(job);
        {
            Watchdog watchdog(what, 60);
            try {
                r.Ok = RunUpdate(job, pkg + name);
            } catch (const std::exception& e) {
                r.Escaped = e.what();
            }
        }
        r.Cancelled = job.RunCancelled;
        job.RecoveryStream.reset();
        FreeUpdateJob(job);
        UpdateMutex.Close();
        ProductMutex.Close();
        r.Lines = log.Lines();
        r.UnexpectedDialogs = dialogs.Unexpected;
        r.RecoveryFile = RecoveryFileName;
        return r;
    }

    FileTree Now() const { return ReadFileTree(root.Path()); }
};

AnsiString Dump(const std::vector<AnsiString>& lines)
{
    AnsiString s;
    for (const AnsiString& l : lines)
        s += "  | " + l + "\n";
    return s;
}

// A package after a successful run, without what differs from one
// container or folder to another: the recovery file (the main window
// deletes it after a success), the container, and the configuration,
// which holds the folder's path.
FileTree Comparable(FileTree tree, const Rig& rig)
{
    for (const AnsiString& name : {RecoveryName, rig.name, AnsiString("CFG\\cfg.qir")})
        tree.erase("pkg\\" + name);
    return tree;
}

// The package a sound run leaves (its recovery file aside, which the main
// window deletes after a success).
const FileTree& SoundResult()
{
    static const FileTree tree = [] {
        LogCapture log;
        Rig rig(Sound().Bytes(), log);
        RunResult r = rig.Run("the sound container");
        EXPECT_TRUE(r.Ok) << Dump(r.Lines);
        return Comparable(rig.Now(), rig);
    }();
    return tree;
}

// A failed run leaves either nothing changed, or the package with its
// backup folder and recovery file; then the next start, answered No at its
// question, puts back every byte.
::testing::AssertionResult FailedAndRestored(Rig& rig, const RunResult& r, const AnsiString& what)
{
    if (!r.Escaped.empty())
        return ::testing::AssertionFailure() << "an exception left the run: " << r.Escaped << "\n" << Dump(r.Lines);
    if (r.Ok || r.Cancelled)
        return ::testing::AssertionFailure() << "the run did not fail\n" << Dump(r.Lines);
    if (r.Lines.empty() || r.Lines.back() != Failed)
        return ::testing::AssertionFailure() << "the log does not end in the failure line\n" << Dump(r.Lines);
    FileTree after = rig.Now();
    if (after == rig.before)
        return ::testing::AssertionSuccess();
    for (const auto& [path, bytes] : after)
        if (path.rfind("pkg\\", 0) != 0)
            return ::testing::AssertionFailure() << "written beside the package: " << path;
    for (const auto& [path, bytes] : rig.before)
        if (path.rfind("pkg\\", 0) != 0 && after.count(path) == 0)
            return ::testing::AssertionFailure() << "removed beside the package: " << path;
    if (!DirectoryExists(rig.bak) || !FileExists(r.RecoveryFile))
        return ::testing::AssertionFailure() << "the package was changed without a backup and recovery file\n"
                                             << Dump(r.Lines);
    RunResult next = rig.Run(what + " (next start)", {"Нет"});
    if (!next.Ok || !next.Cancelled || next.UnexpectedDialogs != 0)
        return ::testing::AssertionFailure() << "the next start did not recover and stop\n" << Dump(next.Lines);
    if (rig.Now() != rig.before)
        return ::testing::AssertionFailure() << "the next start did not put the package back\n" << Dump(next.Lines);
    return ::testing::AssertionSuccess();
}

// A run over bytes that nothing reads: the same package as the sound one.
::testing::AssertionResult SucceededAsSound(Rig& rig, const RunResult& r)
{
    if (!r.Ok || r.Cancelled || !r.Escaped.empty())
        return ::testing::AssertionFailure() << "the run did not succeed " << r.Escaped << "\n" << Dump(r.Lines);
    if (Comparable(rig.Now(), rig) != SoundResult())
        return ::testing::AssertionFailure() << "the package differs from the sound run's\n" << Dump(r.Lines);
    return ::testing::AssertionSuccess();
}

bool HasLine(const std::vector<AnsiString>& lines, const AnsiString& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// ---- the table of damages ------------------------------------------------

AnsiString Fill(const AnsiString& text, const Rig& rig)
{
    return hostile::Fill(text, LineWords{rig.name, rig.pkg, "3.10.3"});
}

void RunTable(const std::vector<Case>& cases)
{
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerWriter w = Sound();
        c.damage(w);
        Rig rig(w.Bytes(), log);
        RunResult r = rig.Run(c.name);
        if (std::getenv("QIR_HOSTILE_TRACE")) {
            std::printf("CASE %s ok=%d\n", c.name.c_str(), int(r.Ok));
            for (size_t i = r.Lines.size() > 4 ? r.Lines.size() - 4 : 0; i < r.Lines.size(); ++i)
                std::printf("    %s\n", r.Lines[i].c_str());
        }
        EXPECT_EQ(r.UnexpectedDialogs, 0);
        EXPECT_TRUE(EveryLineWhole(r.Lines)) << Dump(r.Lines);
        if (c.line == AsSound) {
            EXPECT_TRUE(SucceededAsSound(rig, r));
            continue;
        }
        if (c.line == OnlyCfg) {
            EXPECT_TRUE(r.Ok && !r.Cancelled) << Dump(r.Lines);
            FileTree after = rig.Now(), before = rig.before;
            after.erase("pkg\\" + RecoveryName);
            after.erase("pkg\\CFG\\cfg.qir");
            before.erase("pkg\\CFG\\cfg.qir");
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_TRUE(HasLine(r.Lines, Fill(c.line, rig))) << "wanted: " << Fill(c.line, rig) << "\n" << Dump(r.Lines);
        EXPECT_TRUE(FailedAndRestored(rig, r, c.name));
    }
}

TEST(HostileContainer, TheSoundContainerUpdatesThePackage)
{
    const FileTree& t = SoundResult();
    EXPECT_EQ(t.at("pkg\\DOC\\a.txt"), "a-new");
    EXPECT_EQ(t.at("pkg\\BIN\\lib.dll"), LibNew);
    EXPECT_EQ(t.at("pkg\\DB\\base.qir"), Db("3.10.4", 4));
    EXPECT_EQ(t.at("pkg\\NEW\\SUB\\n.dat"), "новый файл");
    EXPECT_EQ(t.at("pkg\\DOC\\var.txt"), "первый вариант");
    EXPECT_EQ(t.count("pkg\\~BACKUP.~UP\\"), 0u);
}

// The container cut at each place where one structure ends and the next
// begins: the file's own sum refuses it.
TEST(HostileContainer, ACutAtEveryStructureBoundaryFailsCleanly) { RunTable(CutCases(Sound())); }

// Fields of the synthetic image (a 32-bit optional header of 224 bytes at
// e_lfanew 0x80): where the container's start comes from.
std::vector<Field> PeFields()
{
    const AnsiString D = Damaged, E = NoContainer, S = AsSound;
    const PeFieldsAt at = PeFieldsOf(SyntheticImage());
    return {
        {"e_lfanew", false, [at](ContainerWriter& w, uint32_t v) { PutLe(w.Image, at.LfaNew, v, 4); }, {E, E, E}},
        // Headers behind the real ones are empty: they end the image.
        {"NumberOfSections", true,
         [at](ContainerWriter& w, uint32_t v) { PutLe(w.Image, at.SectionCount, v, 2); }, {E, S, S}},
        // 0: the second section's offset is taken, a start inside the items.
        {"PointerToRawData", false, [at](ContainerWriter& w, uint32_t v) { PutLe(w.Image, at.FirstRaw, v, 4); },
         {D, E, E}},
        {"SizeOfRawData", false, [at](ContainerWriter& w, uint32_t v) { PutLe(w.Image, at.SecondSize, v, 4); },
         {D, E, E}},
    };
}

// Each field that a length, count, size or sum comes from, set to 0, to
// its largest value and to one past the end of the file.
TEST(HostileContainer, EveryFieldAtZeroItsMaximumAndPastTheFile)
{
    std::vector<Field> fields = TrailerFields();
    for (std::vector<Field> more : {PeFields(), ItemFields()})
        fields.insert(fields.end(), more.begin(), more.end());
    RunTable(FieldCases(fields, Sound()));
}

TEST(HostileContainer, ACutWithARightSumIsRefusedByTheIndexOrTheItem) { RunTable(RightSumCutCases(Sound())); }

TEST(HostileContainer, UnsafeAndRepeatedNamesAreRefusedBeforeAnyChange) { RunTable(UnsafeNameCases()); }

TEST(HostileContainer, TextsThatWouldBreakALogLineAreRefusedAndShownWhole) { RunTable(BrokenTextCases()); }

// The container read to its last item, and what a replay could not put
// back while the program runs from it.
TEST(HostileContainer, AnItemInThePlaceOfTheContainerIsRefusedBeforeAnyChange)
{
    const AnsiString self = "upd" + UIntToStr(GetCurrentProcessId()) + ".exe";
    RunTable({{"an item of the container's own name",
               [self](ContainerWriter& w) { w.Items[ItNewFolder].Name = self; },
               "...Недопустимое имя файла в обновлении: \"{C}\""}});
}

TEST(HostileContainer, UnknownKindsAndHugeCountsFailBeforeAnyChange) { RunTable(KindAndCountCases()); }

TEST(HostileContainer, ACorruptZlibStreamFailsItsItemAndIsUndone) { RunTable(CorruptStreamCases()); }

TEST(HostileContainer, EveryBrokenInvariantOfADifferenceFailsThePatch) { RunTable(BrokenDiffCases()); }

// ---- random mutations ------------------------------------------------------

// After a success that the changed bytes allowed: no backup folder, no work
// file, nothing beside the package.
::testing::AssertionResult CleanSuccess(Rig& rig, const RunResult& r)
{
    FileTree after = rig.Now();
    for (const auto& [path, bytes] : after) {
        if (path.rfind("pkg\\", 0) != 0 && rig.before.count(path) == 0)
            return ::testing::AssertionFailure() << "written beside the package: " << path;
        if (path.rfind("pkg\\~BACKUP.~UP\\", 0) == 0 || path.find("$S$") != AnsiString::npos ||
            path.find("$D$") != AnsiString::npos)
            return ::testing::AssertionFailure() << "left behind: " << path << "\n" << Dump(r.Lines);
    }
    return ::testing::AssertionSuccess();
}

TEST(HostileContainer, RandomMutationsFailCleanlyOrSucceedCleanly)
{
    const ContainerWriter sound = Sound();
    std::mt19937 rng(20240611);
    int failed = 0, succeeded = 0, cancelled = 0;
    LogCapture log;
    const int count = MutationCount(200);
    for (int i = 0; i < count; ++i) {
        const uint32_t seed = rng();
        const AnsiString what = "mutation " + IntToStr(i) + " (seed " + UIntToStr(seed) + ")";
        SCOPED_TRACE(what);
        Rig rig(Mutated(sound, seed), log);
        RunResult r = rig.Run(what);
        ASSERT_TRUE(r.Escaped.empty()) << r.Escaped << "\n" << Dump(r.Lines);
        if (r.Ok && r.Cancelled) {
            ++cancelled;
            EXPECT_EQ(rig.Now(), rig.before) << Dump(r.Lines);
        } else if (r.Ok) {
            ++succeeded;
            EXPECT_TRUE(CleanSuccess(rig, r));
        } else {
            ++failed;
            EXPECT_TRUE(HasReason(r.Lines)) << Dump(r.Lines);
            EXPECT_TRUE(FailedAndRestored(rig, r, what));
        }
        if (HasFailure())
            break; // one seed to look at is enough
    }
    std::printf("%d mutations: %d failed, %d succeeded, %d cancelled\n", count, failed, succeeded, cancelled);
}

} // namespace
