#include "rtl/ChangeHook.h"

#ifdef QIR_CHANGE_HOOK

#include <cwchar>
#include <windows.h>

namespace {

struct HookSettings {
    long KillAt = 0;
    WideString Log;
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

} // namespace

void BeforeFileChange(const char* kind, const AnsiString& path)
{
    const HookSettings& s = Settings();
    if (s.KillAt <= 0 && s.Log.empty())
        return;
    const LONG n = InterlockedIncrement(&g_changes);
    if (!s.Log.empty())
        AppendToLog(s.Log, std::to_string(n) + " " + kind + " " + path + "\r\n");
    if (n == s.KillAt)
        TerminateProcess(GetCurrentProcess(), KilledAtChangeExitCode);
}

void BeforeFileChange(const char* kind, const AnsiString& path, const AnsiString& other)
{
    BeforeFileChange(kind, path + " -> " + other);
}

#endif
