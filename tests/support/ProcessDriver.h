#pragma once
// Runs the real updater program as a process of its own and drives it as a
// person would: waits for its windows, reads the log list and the dialogs,
// answers with clicks, and closes it with the end button.
#include "WindowDriver.h"
#include "rtl/AnsiString.h"

#include <functional>
#include <utility>
#include <vector>
#include <windows.h>

// The 64-bit program file built beside the test programs.
AnsiString BuiltProgramFile();
// The 32-bit release program of the same build root, built before the tests;
// empty when the test command was told to skip it (QIR_SKIP_I686).
AnsiString BuiltReleaseFile();

// A window's text (asked with WM_GETTEXT), and its descendants of a window class (any process).
AnsiString WindowTextOf(HWND hwnd);
// A window's caption as the system keeps it, read without a message: a
// program busy with its work cannot hold the reading up.
AnsiString CaptionOf(HWND hwnd);
std::vector<HWND> ChildWindowsOfClass(HWND parent, const wchar_t* cls);
// Polls pred until it holds; false when the time ran out.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs);

// Environment variables given to a started program besides this process's own.
using EnvironmentVars = std::vector<std::pair<AnsiString, AnsiString>>;

class ProcessDriver {
public:
    // Starts program (arguments may be empty) with workDir as its current
    // folder, and this process's environment with the variables set.
    ProcessDriver(const AnsiString& program, const AnsiString& arguments, const AnsiString& workDir,
                  const EnvironmentVars& variables = {});
    ~ProcessDriver(); // ends the process if it still runs
    ProcessDriver(const ProcessDriver&) = delete;
    ProcessDriver& operator=(const ProcessDriver&) = delete;

    bool Started() const { return process_ != nullptr; }
    // The system's error code of the last refused start.
    DWORD StartError() const { return startError_; }
    // The log window (the one with the progress bar) once it is on screen.
    HWND LogWindow() const;
    // Every visible top-level window of the process: the log window and the
    // dialogs it shows, whatever their captions.
    std::vector<HWND> Windows() const { return TopWindows(); }
    std::vector<AnsiString> LogLines() const;
    // A visible dialog of the process with this caption, or null.
    HWND Dialog(const AnsiString& caption) const;
    // A visible button with this caption in any window of the process, or null.
    HWND Button(const AnsiString& caption) const;
    // Waits for such a dialog; null on time-out.
    HWND WaitForDialog(const AnsiString& caption, int timeoutMs = 30000) const;
    // Waits for such a dialog, reads it, clicks the button; false on time-out.
    bool Answer(const AnsiString& caption, const AnsiString& button, SeenDialog* seen = nullptr,
                int timeoutMs = 30000);
    // Waits until the log window shows its end button; its caption.
    bool WaitForEnd(AnsiString* endCaption = nullptr, int timeoutMs = 60000);
    // Clicks the end button and waits for the process to end.
    bool Close(int timeoutMs = 10000);
    // Waits for the process to end by itself; its exit code or -1.
    int WaitForExit(int timeoutMs = 10000);
    // Ends the process at once, as a crash or a power cut would end it.
    void Kill();

private:
    std::vector<HWND> TopWindows() const;
    HWND EndButton() const;
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    DWORD startError_ = 0;
};
