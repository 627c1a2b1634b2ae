#pragma once
// The real updater program on a hostile container, started as its own
// process in a sandbox folder that holds the package, another package
// beside it and files around them, so that a write anywhere but the package
// and the chosen destination shows. The run is driven as a person would
// drive it: the destination chosen in the dialog by clicks and keys, every
// question answered, the end button pressed; and what a run leaves is
// judged against what the program promises.
#include "FileTree.h"
#include "HostileDamages.h"
#include "TempFolder.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace hostile {

enum class RunMode { Supplement, Update };

// The installed version of a mode's package ("3.10.3" for a supplement,
// "3.10.2" for an update), and its sound container with the built program
// in front, the target always 3.10.3.
AnsiString InstalledVersion(RunMode mode);
ContainerWriter ProgramSound(RunMode mode);

// A fresh folder at the root of the system drive, removed with everything
// in it: the destination dialog starts at the root, and every level it has
// to open costs a run time.
class SandboxFolder {
public:
    SandboxFolder();
    ~SandboxFolder() { RemoveTree(path_); }
    SandboxFolder(const SandboxFolder&) = delete;
    SandboxFolder& operator=(const SandboxFolder&) = delete;

    const AnsiString& Path() const { return path_; } // ends with "\"
    AnsiString operator/(const AnsiString& name) const { return path_ + name; }
    // The names at the root of the drive, other sandboxes left out.
    static std::vector<AnsiString> DriveRootEntries();

private:
    AnsiString path_;
};

struct Sandbox {
    // The container is named after this process and the sandbox, or given
    // its name (which must be as unique).
    Sandbox(RunMode mode, const AnsiString& containerBytes, const AnsiString& containerName = "");
    ~Sandbox(); // removes the run's desktop shortcut, if one was made

    RunMode mode;
    SandboxFolder root;
    AnsiString pkg = root / "pkg\\";
    // What the person types in the destination dialog: the new folder
    // (made beside the package) and the desktop shortcut.
    AnsiString dest = root / "dest\\";
    AnsiString link;
    AnsiString name;      // the container's file name, unique among the runs at the same time
    AnsiString container; // its full path, in the package folder
    FileTree before;      // the whole sandbox before the first start
    // The entries at the root of the drive besides the sandboxes: the
    // destination dialog makes the root the program's current folder.
    std::vector<AnsiString> driveRootBefore;

    FileTree Now() const { return ReadFileTree(root.Path()); }
    // The line of a table case as this run must show it.
    AnsiString Line(const AnsiString& line) const;
};

struct Answers {
    bool ChooseDestination = true;   // false: the destination dialog is cancelled and the run given up
    bool GoOnAfterRecovery = false;  // the question after the replay of a failed run
    // The built program started with the container's path as its argument:
    // for a damaged image, which Windows itself would refuse to start.
    bool ContainerAsArgument = false;
};

struct ProgramRun {
    std::vector<AnsiString> Lines;   // the log window's lines at the end
    AnsiString End;                  // the end button's caption
    std::vector<SeenDialog> Dialogs; // the message dialogs met, in order
    AnsiString Trouble;              // a hang, a crash or a dialog nobody expected
    double Seconds = 0;
};

// One start of the program, driven to its end button and closed.
ProgramRun RunProgram(const Sandbox& s, const Answers& answers = {});

// A run that fails: the error end button, the wanted line (a filled one;
// empty: any detail line), the protocol, no dialog but the ones the run
// must show, nothing written outside the package and the destination, and
// what stays is what the program promises: an update leaves the package as
// it was and the new folder with a recovery file that names it, which the
// next start replays before it asks anything; a supplement leaves the
// package as it was, or changed with its backup and recovery file, which
// the next start replays, put back byte for byte.
::testing::AssertionResult FailedCleanly(const Sandbox& s, const ProgramRun& r, const AnsiString& line,
                                         const Answers& answers = {});
// A run that succeeds (a mutation the program could not tell from a sound
// container): the OK end button, the protocol, no recovery file, backup
// folder or work file left; an update leaves the package as it was and the
// new package in the destination, a supplement the package changed.
::testing::AssertionResult SucceededCleanly(const Sandbox& s, const ProgramRun& r);

// The outcome of one table case or mutation, judged on the thread that ran it.
struct CaseReport {
    AnsiString name;
    bool ok = true;
    AnsiString message;
    double seconds = 0;
};

// Runs count jobs on a few threads at once (QIR_HOSTILE_JOBS, else 4): each
// start mostly waits on Wine and on its windows.
std::vector<CaseReport> RunJobs(size_t count, const std::function<CaseReport(size_t)>& job);

// Runs every case of a table in a sandbox of the mode, the damage applied
// to the mode's sound container, and judges each as FailedCleanly.
std::vector<CaseReport> RunFailingCases(RunMode mode, const std::vector<Case>& cases,
                                        const Answers& answers = {});

// Expects every report to be good; prints the slowest with QIR_HOSTILE_TRACE.
void ExpectAllGood(const std::vector<CaseReport>& reports);

} // namespace hostile
