#pragma once
// What the run's engine tells the person watching it: numbered lines at
// nested levels, the progress of a step-by-step phase and the name of the
// file in work. The log window implements it; the engine reaches the
// window through nothing else (besides the question and error boxes).
#include "rtl/AnsiString.h"

#include <cstdint>

// Flag word of a log line: prefix, colour, weight.
using LogFlags = uint16_t;
constexpr LogFlags lfPlain = 0x0000;
constexpr LogFlags lfCancel = 0x0008;
constexpr LogFlags lfDone = 0x0020;
constexpr LogFlags lfInfo = 0x0040;
constexpr LogFlags lfEcho = 0x0048;
constexpr LogFlags lfSuccess = 0x0050;
constexpr LogFlags lfOption = 0x0068;
constexpr LogFlags lfRecovery = 0x0080;
constexpr LogFlags lfFail = 0x0100;
constexpr LogFlags lfError = 0x0200;
constexpr LogFlags lfStep = 0x0800;
constexpr LogFlags lfPhase = 0x0802;
constexpr LogFlags lfStepNote = 0x0808;
constexpr LogFlags lfContinue = 0x1000;

class IRunLog {
public:
    virtual void AddLogLine(const AnsiString& text, LogFlags flags) = 0;
    // Each non-empty line of the text; the lines after the first continue
    // it (no prefix).
    void AddLogLines(const AnsiString& text, LogFlags flags);
    // Numbered lines from here on count one level deeper, until LogLevelUp.
    virtual void LogLevelDown() = 0;
    virtual void LogLevelUp() = 0;

    // The progress of a phase of max steps starts at none.
    virtual void SetProgressMax(int max) = 0;
    virtual void StepProgress() = 0;
    virtual void FillProgress() = 0;
    // The file (or entry) in work, under the log.
    virtual void SetFileLabel(const AnsiString& text) = 0;
    // The window's title: the mode and the version the run brings.
    virtual void SetRunTitle(const AnsiString& text) = 0;

protected:
    ~IRunLog() = default;
};

// The log the run writes to: the one installed by SetRunLog, else the main
// window's (FLog).
IRunLog& RunLog();
// A test's own log in place of the window (nullptr: the window again).
void SetRunLog(IRunLog* log);
// The main window's log; defined with the window.
IRunLog* MainWindowLog();

// One log level below the caller while a step runs, closed on every way
// out, an exception's too.
class LogLevelScope {
public:
    LogLevelScope() { RunLog().LogLevelDown(); }
    ~LogLevelScope() { RunLog().LogLevelUp(); }
    LogLevelScope(const LogLevelScope&) = delete;
    LogLevelScope& operator=(const LogLevelScope&) = delete;
};

// Logs the text of the id line by line, each trimmed, skipping empty lines,
// all with the same flags.
void LogText(int id, LogFlags flags);
