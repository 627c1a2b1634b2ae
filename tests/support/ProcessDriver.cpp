/*
 * Starts the updater as a separate process and inspects it from outside through window messages
 * and window enumeration. The constructor starts the process, retrying refused starts, and can
 * pass a merged environment. Window lookups all go through TopWindows, the visible top-level
 * windows with the process id. LogWindow, LogLines, Dialog, Button and EndButton build on it, and
 * WaitUntil-based helpers poll them until a window appears or goes. The destructor and Kill
 * terminate a process that is still running.
 */
#include "ProcessDriver.h"

#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <commctrl.h>
#include <cstdlib>
#include <cwchar>
#include <iterator>

AnsiString WindowTextOf(HWND hwnd)
{
    // Asked of the window itself: another process's edit keeps its text
    // where GetWindowText does not look.
    wchar_t buf[1024] = {};
    DWORD_PTR copied = 0;
    // On a time-out or a hung window the buffer stays zeroed, so the result is empty. Texts longer
    // than 1023 characters are cut short.
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, LPARAM(buf), SMTO_ABORTIFHUNG, 5000, &copied);
    return ToAnsi(buf);
}

AnsiString CaptionOf(HWND hwnd)
{
    wchar_t text[256];
    int n = GetWindowTextW(hwnd, text, int(std::size(text)));
    // GetWindowTextW returns 0 on failure, so a failed read gives an empty text.
    return ToAnsi(std::wstring_view(text, size_t(n > 0 ? n : 0)));
}

std::vector<HWND> ChildWindowsOfClass(HWND parent, const wchar_t* cls)
{
    struct Search {
        const wchar_t* cls;
        std::vector<HWND> found;
    } search{cls, {}};
    // All descendants are visited, not just direct children. The class comparison ignores case.
    EnumChildWindows(
        parent,
        [](HWND h, LPARAM p) {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t name[32] = {};
            GetClassNameW(h, name, 32);
            if (lstrcmpiW(name, s->cls) == 0)
                s->found.push_back(h);
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    // The predicate is checked before any sleep, so a condition that already holds returns at
    // once. The unsigned tick difference stays right across a counter wrap.
    for (DWORD start = GetTickCount(); !pred(); Sleep(50))
        if (int(GetTickCount() - start) > timeoutMs)
            return false;
    return true;
}

// The path is relative to the folder of the running test module.
AnsiString BuiltProgramFile() { return ExtractFilePath(ModuleFileName()) + "..\\app\\qirupd.exe"; }

AnsiString BuiltReleaseFile()
{
    // Any value of the variable, even an empty one, skips the release program.
    if (std::getenv("QIR_SKIP_I686"))
        return "";
    return ExtractFilePath(ModuleFileName()) + "..\\..\\i686\\app\\qirupd.exe";
}

namespace {

// This process's environment block with the variables set (replaced when
// present), sorted by name as Windows keeps it.
std::vector<wchar_t> EnvironmentBlock(const EnvironmentVars& variables)
{
    std::vector<WideString> entries;
    if (wchar_t* own = GetEnvironmentStringsW()) {
        for (const wchar_t* p = own; *p; p += wcslen(p) + 1)
            entries.emplace_back(p);
        FreeEnvironmentStringsW(own);
    }
    for (const auto& [name, value] : variables) {
        const WideString prefix = ToWide(name) + L"=";
        // Any existing entry with the same name in any case is removed: setting "Path" drops
        // "PATH=…".
        std::erase_if(entries, [&](const WideString& e) {
            return e.size() >= prefix.size() && _wcsnicmp(e.c_str(), prefix.c_str(), prefix.size()) == 0;
        });
        entries.push_back(prefix + ToWide(value));
    }
    std::sort(entries.begin(), entries.end(),
              [](const WideString& a, const WideString& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
    std::vector<wchar_t> block;
    for (const WideString& e : entries)
        block.insert(block.end(), e.c_str(), e.c_str() + e.size() + 1);
    block.push_back(L'\0');
    return block;
}

} // namespace

ProcessDriver::ProcessDriver(const AnsiString& program, const AnsiString& arguments, const AnsiString& workDir,
                             const EnvironmentVars& variables)
{
    // The program is quoted so that a path with spaces stays one argument.
    WideString commandLine = L"\"" + ToWide(program) + L"\"";
    if (!arguments.empty())
        commandLine += L" " + ToWide(arguments);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    WideString dir = ToWide(workDir);
    std::vector<wchar_t> environment;
    // With no variables the environment stays empty, and the child inherits this process's
    // environment unchanged.
    if (!variables.empty())
        environment = EnvironmentBlock(variables);
    // Wine now and then refuses a start while many programs start and end
    // side by side; a refused start is tried again a few times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0)
            Sleep(500);
        // The command line is passed through data() because CreateProcessW may write into that
        // buffer.
        if (CreateProcessW(ToWide(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                           environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT,
                           environment.empty() ? nullptr : environment.data(), dir.c_str(), &si, &pi)) {
            // The thread handle is not needed, so it is closed at once; only the process handle is
            // kept.
            CloseHandle(pi.hThread);
            process_ = pi.hProcess;
            pid_ = pi.dwProcessId;
            return;
        }
        // Only the last failure is kept. After five failures process_ stays null and Started
        // reports false.
        startError_ = GetLastError();
    }
}

ProcessDriver::~ProcessDriver()
{
    if (process_) {
        // A zero wait tells whether the process still runs. The process is only terminated in that
        // case, and up to 5 s is allowed for it to go.
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 5000);
        }
        CloseHandle(process_);
    }
}

std::vector<HWND> ProcessDriver::TopWindows() const
{
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{pid_, {}};
    EnumWindows(
        [](HWND h, LPARAM p) {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            // Hidden windows are skipped, so a dialog that is closing stops counting as soon as it
            // is hidden.
            if (pid == s->pid && IsWindowVisible(h))
                s->found.push_back(h);
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

HWND ProcessDriver::LogWindow() const
{
    // Its caption changes with the run's mode; its progress bar stays.
    for (HWND h : TopWindows())
        if (!ChildWindowsOfClass(h, PROGRESS_CLASSW).empty() && !ChildWindowsOfClass(h, L"ListBox").empty())
            return h;
    return nullptr;
}

std::vector<AnsiString> ProcessDriver::LogLines() const
{
    std::vector<AnsiString> lines;
    HWND log = LogWindow();
    if (!log)
        return lines;
    auto lists = ChildWindowsOfClass(log, L"ListBox");
    if (lists.empty())
        return lines;
    HWND list = lists.front();
    int count = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int n = int(SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0));
        // LB_GETTEXTLEN excludes the terminator, hence the extra slot. The resize trims the string
        // back to the characters actually copied.
        std::wstring text(size_t(n > 0 ? n : 0) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text.data()));
        text.resize(wcslen(text.c_str()));
        lines.push_back(ToAnsi(text));
    }
    return lines;
}

HWND ProcessDriver::Dialog(const AnsiString& caption) const
{
    for (HWND h : TopWindows())
        if (WindowTextOf(h) == caption)
            return h;
    return nullptr;
}

HWND ProcessDriver::Button(const AnsiString& caption) const
{
    for (HWND top : TopWindows())
        for (HWND button : ChildWindowsOfClass(top, L"Button"))
            if (IsWindowVisible(button) && CaptionOf(button) == caption)
                return button;
    return nullptr;
}

HWND ProcessDriver::WaitForDialog(const AnsiString& caption, int timeoutMs) const
{
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = Dialog(caption)) != nullptr; }, timeoutMs);
    return dialog;
}

bool ProcessDriver::Answer(const AnsiString& caption, const AnsiString& button, SeenDialog* seen, int timeoutMs)
{
    HWND dialog = nullptr;
    if (!WaitUntil([&] { return (dialog = Dialog(caption)) != nullptr; }, timeoutMs))
        return false;
    // The pause comes before ReadDialog, so the read sees the finished layout.
    Sleep(100); // let it finish laying itself out
    if (seen)
        *seen = ReadDialog(dialog);
    if (!ClickButton(dialog, button))
        return false;
    // The answer counts as given only once the dialog is destroyed or hidden within 5 s.
    return WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 5000);
}

HWND ProcessDriver::EndButton() const
{
    HWND log = LogWindow();
    if (!log)
        return nullptr;
    // The first visible button of the log window is taken as the end button.
    for (HWND b : ChildWindowsOfClass(log, L"Button"))
        if (IsWindowVisible(b))
            return b;
    return nullptr;
}

bool ProcessDriver::WaitForEnd(AnsiString* endCaption, int timeoutMs)
{
    HWND end = nullptr;
    if (!WaitUntil([&] { return (end = EndButton()) != nullptr; }, timeoutMs))
        return false;
    if (endCaption)
        *endCaption = WindowTextOf(end);
    return true;
}

bool ProcessDriver::Close(int timeoutMs)
{
    HWND end = EndButton();
    if (!end)
        return false;
    // The click is posted rather than sent, so this thread is not held up while the program
    // handles it.
    PostMessageW(end, BM_CLICK, 0, 0);
    return WaitForExit(timeoutMs) >= 0;
}

int ProcessDriver::WaitForExit(int timeoutMs)
{
    // -1 covers both a process that never started and one still running at the time-out.
    if (!process_ || WaitForSingleObject(process_, DWORD(timeoutMs)) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return int(code);
}

void ProcessDriver::Kill()
{
    if (process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 1);
        // A process that has already ended is left alone. Otherwise up to 10 s is allowed for it
        // to go.
        WaitForSingleObject(process_, 10000);
    }
}
