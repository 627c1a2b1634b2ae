#pragma once
// Runs of the real program broken off half-way, as a crash or a power cut
// would break them: at the N-th change it makes to the file system (the test
// build's change hook, rtl/ChangeHook.h) or at a random moment. The next
// start must bring the package back byte for byte when the person stops
// there, or complete the run when they go on, and leave no work file,
// backup folder or recovery file behind.
#include "WholeRun.h"
#include "rtl/ChangeHook.h"

#include <optional>

enum class RunMode { Supplement, Update };

// A package and the container of its update: the files besides the
// configuration and the main program, the items, and what the items leave.
struct Sample {
    FileTree Files;
    std::vector<ContainerItem> Items;
    FileTree Changed;
};

// Small, so that a run makes a few dozen changes: a placeholder, a file
// replaced whole, a new file in a new folder, a variant and a patched file.
Sample SmallSample();
// The small sample and five new files, each in a new folder of a long name
// of its own: a supplement's recovery file spans several sectors, and the
// lines of the new folders, written one after another as they are made,
// cross their boundaries (five lines of 200 to 255 bytes hold more than
// 1024 bytes, so at least one of them has a sector's boundary inside it,
// wherever the first begins, for a package path of 40 to 85 characters).
Sample SectorSample();
// Larger files and more of them, so that a run lasts long enough to be
// ended at random moments.
Sample LargeSample();

// Everything a run can touch: the test's folder (the package with its
// update program), the new folder of an update and the desktop shortcut.
struct DiskState {
    FileTree Files;
    std::optional<FileTree> NewFolder;
    std::optional<AnsiString> Shortcut; // the shortcut file's bytes
};

// How one start of the program ended.
struct StartOutcome {
    int ExitCode = -1;
    bool KilledByTest = false;
    AnsiString End; // the end button's caption
    std::vector<AnsiString> Lines;
    bool AskedToGoOn = false; // the question after a recovery
    bool ChoseFolder = false; // the destination dialog was shown
    int ChangingMs = -1;      // from the first change to the closing question
    std::vector<AnsiString> Unexpected;

    bool KilledAtChange() const { return ExitCode == int(KilledAtChangeExitCode); }
};

// The root of a second drive ("Q:\\"), which the test script maps to a
// folder of its own (QIR_SECOND_DRIVE); empty when there is none.
AnsiString SecondDrive();

class CrashBench {
public:
    // An update's new folder lies beside the test's folder, or in the root
    // of newFolderDrive ("Q:\\") when one is given.
    CrashBench(RunMode mode, const Sample& sample, const AnsiString& newFolderDrive = "");
    ~CrashBench();
    CrashBench(const CrashBench&) = delete;
    CrashBench& operator=(const CrashBench&) = delete;

    const RunMode Mode;
    Bench B;
    // An update's new folder lies outside the test's folder, so that the
    // test's folder holds the package alone.
    const AnsiString DestName;
    const AnsiString Dest;
    const AnsiString Link;  // an update's desktop shortcut
    FileTree WantPackage;   // the package after the run
    FileTree WantDest;      // the new folder after an update
    DiskState Pristine;     // before the run

    // A file or folder beside the test's folder, named after it.
    AnsiString FileBeside(const AnsiString& name) const;
    // The desktop shortcut's file (empty when the desktop is unknown).
    AnsiString LinkFile() const;

    DiskState Take() const;
    void Restore(const DiskState& state) const;

    // Starts the program and answers it until it ends: at the question
    // after a recovery (and, in an update, at the destination dialog) it
    // goes on or stops as told; it confirms the new folder, does not start
    // the package at the end, and ends the process killAfterMs after its
    // first change (the recovery file made).
    StartOutcome Start(bool goOn, const EnvironmentVars& variables = {}, int killAfterMs = -1) const;

    // The changes of a whole run, as the change hook lists them.
    std::vector<AnsiString> ChangesOfCleanRun() const;

    // Faults of the state after a start that ended: work files, the backup
    // folder, the recovery file, anything beside the package. Empty when
    // there are none.
    AnsiString Traces() const;
    // Compared with the package as it was, and no new folder or shortcut.
    testing::AssertionResult RolledBack() const;
    // Compared with the run's result.
    testing::AssertionResult Completed() const;
};

// The recovery file of the state holds the commit line of a finished run.
bool CommittedIn(const CrashBench& c, const DiskState& state);

// The proof for one broken-off state: started again without the hook, once
// stopped at the question and once going on. Each start must end with the
// OK button and no traces; stopping gives back the package as it was
// (unless the broken run had already committed, or the start never asked
// and simply ran the update), going on completes the run. finished: the
// broken run had returned from its commit, so the next start must complete
// it whatever the state holds (a state that lost the commit line is a
// fault, not a run to undo).
void ProveNextStart(const CrashBench& c, const DiskState& broken, bool finished = false);

// A run from the state before it, killed just before its commit line, when
// the recovery file holds the most to undo: the state it left (a fatal
// failure when it could not be made).
void KillBeforeCommit(const CrashBench& c, DiskState& broken);

// The changes listed by the hook: "N kind path".
std::vector<AnsiString> ChangeLines(const AnsiString& logFile);
