#pragma once
// The preparation phase of a run (PrepareUpdate, declared with the run in
// uExecutor.h): the container checked, the package found and repaired after
// a failed run, the main program waited for, the container's index read and
// the package made ready by the backup or the copy.
//
// The few things it asks of the system that a test must answer itself: the
// waits for the main program, and the downloaded-file mark, an alternate
// data stream that not every file system keeps.
#include "rtl/AnsiString.h"

#include <functional>
#include <windows.h>

// The name of the mark's stream behind the container file's path.
inline constexpr const char* ZoneStreamSuffix = ":Zone.Identifier:$DATA";

struct PrepareSystemCalls {
    std::function<void(DWORD ms)> Wait;
    // Whether the mark's stream is there.
    std::function<bool(const AnsiString& stream)> StreamExists;
    // Removes the stream; true when it is gone (also when it was never there).
    std::function<bool(const AnsiString& stream, DWORD& error)> DeleteStream;
};

// The calls in force; a test sets its own and puts the system's back with
// RestorePrepareSystemCalls.
PrepareSystemCalls& PrepareSystem();
void RestorePrepareSystemCalls();

// The attempts to create the main program's mutex: at once, then after waits
// of 1, 2 and 3 seconds; then one per Yes at the question, this far apart.
inline constexpr int ProductMutexTries = 4;
inline constexpr DWORD ProductRetryStepMs = 1000;
inline constexpr DWORD ProductAskedRetryMs = 500;

// The mutex names: the updater's own, after the container file's name, and
// the one that the package's main program holds while it runs.
AnsiString UpdateMutexName(const AnsiString& containerName);
AnsiString ProductMutexName(const AnsiString& mainExePath);
