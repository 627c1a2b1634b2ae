#include "rtl/ChangeHook.h"

#ifdef QIR_CHANGE_HOOK

#include <algorithm>
#include <cwchar>
#include <vector>
#include <windows.h>

namespace {

struct HookSettings {
    long KillAt = 0;
    WideString Log;
    std::vector<long> PauseAt;
    WideString PauseFile;
};

WideString EnvironmentValue(const wchar_t* name)
{
    wchar_t buffer[1024];
    DWORD n = GetEnvironmentVariableW(name, buffer, DWORD(std::size(buffer)));
    return n > 0 && n < std::size(buffer) ? WideString(buffer, n) : WideString();
}

const HookSettings& Settings()
{
    static const HookSettings settings = [] {
        HookSettings s;
        s.KillAt = wcstol(EnvironmentValue(L"QIR_KILL_AT_CHANGE").c_str(), nullptr, 10);
        s.Log = EnvironmentValue(L"QIR_CHANGE_LOG");
        s.PauseFile = EnvironmentValue(L"QIR_PAUSE_FILE");
        if (!s.PauseFile.empty()) {
            const WideString at = EnvironmentValue(L"QIR_PAUSE_AT_CHANGE");
            for (const wchar_t* p = at.c_str(); *p;) {
                wchar_t* end = nullptr;
                const long n = wcstol(p, &end, 10);
                if (end == p)
                    break;
                if (n > 0)
                    s.PauseAt.push_back(n);
                p = *end == L',' ? end + 1 : end;
            }
        }
        return s;
    }();
    return settings;
}

volatile LONG g_changes = 0;

// Straight Win32 calls: the log's own writes are no changes of the program.
void AppendToLog(const WideString& log, const AnsiString& line)
{
    HANDLE h = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD put = 0;
    WriteFile(h, line.data(), DWORD(line.size()), &put, nullptr);
    CloseHandle(h);
}

// Processes the thread's messages until the pause file is gone.
void PauseWhileFileExists(const WideString& file)
{
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(h);
    bool quit = false;
    WPARAM quitCode = 0;
    while (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
        MSG msg;
        while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true; // for the program's own loop, after the pause
                quitCode = msg.wParam;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    if (quit)
        PostQuitMessage(int(quitCode));
}

} // namespace

void BeforeFileChange(const char* kind, const AnsiString& path)
{
    const HookSettings& s = Settings();
    if (s.KillAt <= 0 && s.Log.empty() && s.PauseAt.empty())
        return;
    const LONG n = InterlockedIncrement(&g_changes);
    if (!s.Log.empty())
        AppendToLog(s.Log, std::to_string(n) + " " + kind + " " + path + "\r\n");
    if (n == s.KillAt)
        TerminateProcess(GetCurrentProcess(), KilledAtChangeExitCode);
    if (std::find(s.PauseAt.begin(), s.PauseAt.end(), n) != s.PauseAt.end())
        PauseWhileFileExists(s.PauseFile);
}

void BeforeFileChange(const char* kind, const AnsiString& path, const AnsiString& other)
{
    BeforeFileChange(kind, path + " -> " + other);
}

#endif
