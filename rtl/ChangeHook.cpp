/*
 * Implements the test hook. Its settings are read from the environment once, on first use, and
 * every change passes through CountChange, which numbers it, logs it, and can end or pause the
 * process at chosen numbers. Changes that reach the disk are also written as records to a journal
 * held open by one Journal object, which SetDiskJournal can point elsewhere. Only BeforeFileWrite
 * can make a call fail, and it counts writes apart from changes.
 */
#include "rtl/ChangeHook.h"

#ifdef QIR_CHANGE_HOOK

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>
#include <windows.h>

namespace {

struct HookSettings {
    long KillAt = 0;
    WideString Log;
    std::vector<long> PauseAt;
    WideString PauseFile;
    WideString Journal;
    long FailWriteAt = 0;
};

WideString EnvironmentValue(const wchar_t* name)
{
    wchar_t buffer[1024];
    DWORD n = GetEnvironmentVariableW(name, buffer, DWORD(std::size(buffer)));
    // An absent variable, or one of 1024 characters or more (which returns a count larger than the
    // buffer), reads as unset.
    return n > 0 && n < std::size(buffer) ? WideString(buffer, n) : WideString();
}

const HookSettings& Settings()
{
    static const HookSettings settings = [] {
        HookSettings s;
        // wcstol of an empty text gives 0, so an unset variable turns the feature off.
        s.KillAt = wcstol(EnvironmentValue(L"QIR_KILL_AT_CHANGE").c_str(), nullptr, 10);
        s.Log = EnvironmentValue(L"QIR_CHANGE_LOG");
        s.PauseFile = EnvironmentValue(L"QIR_PAUSE_FILE");
        s.Journal = EnvironmentValue(L"QIR_DISK_JOURNAL");
        s.FailWriteAt = wcstol(EnvironmentValue(L"QIR_FAIL_WRITE_AT").c_str(), nullptr, 10);
        if (!s.PauseFile.empty()) {
            const WideString at = EnvironmentValue(L"QIR_PAUSE_AT_CHANGE");
            for (const wchar_t* p = at.c_str(); *p;) {
                wchar_t* end = nullptr;
                // A list such as "3,7,12" gives 3, 7 and 12. Numbers below 1 are skipped, and the
                // first piece that is not a number ends the list, so "3,x,7" keeps only 3.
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

// This counter is shared between threads, so it changes only through InterlockedIncrement; the
// first change gets number 1.
volatile LONG g_changes = 0;

// Straight Win32 calls: the log's own writes are no changes of the program.
void AppendToLog(const WideString& log, const AnsiString& line)
{
    // The log is opened and closed for each line, so every line is on disk before the change it
    // announces.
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
    // The file is made first so that the test can see the pause has begun; if it cannot be made,
    // there is no pause at all.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(h);
    bool quit = false;
    WPARAM quitCode = 0;
    while (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
        MSG msg;
        // WM_QUIT is held back rather than dispatched: reading stops, and it is posted again after
        // the pause so that the program's own loop still receives it.
        while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true; // for the program's own loop, after the pause
                quitCode = msg.wParam;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Each wait lasts up to 20 ms or until input arrives, so the file is checked often without
        // a busy loop.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    if (quit)
        PostQuitMessage(int(quitCode));
}

// The journal stays open for the process's life; its records go out whole,
// one at a time, so that a process ended between two of them leaves whole
// records.
class Journal {
public:
    static Journal& Instance()
    {
        // A function-local static is built once, on first use, with the journal name from the
        // environment.
        static Journal journal(Settings().Journal);
        return journal;
    }

    bool Active() const { return file_ != INVALID_HANDLE_VALUE; }

    void Reopen(const WideString& name)
    {
        // The old handle is closed and replaced under the lock, so a Record on another thread does
        // not write through a closed handle.
        EnterCriticalSection(&lock_);
        if (Active())
            CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        if (!name.empty())
            file_ = CreateFileW(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        LeaveCriticalSection(&lock_);
    }

    void Record(const char* kind, const AnsiString& path, const AnsiString& other, int64_t offset,
                const void* data = nullptr, unsigned long count = 0)
    {
        if (!Active())
            return;
        // E.g. a write of the 3 bytes "abc" at offset 10 to file p gives
        // "write\tp\t\t10\t3\nabc\n".
        AnsiString record = AnsiString(kind) + "\t" + path + "\t" + other + "\t" + std::to_string(offset) + "\t" +
                            std::to_string(count) + "\n";
        record.append(static_cast<const char*>(data), count);
        record += "\n";
        // The whole record is built first and then written by a single WriteFile under the lock,
        // so records from two threads never interleave.
        EnterCriticalSection(&lock_);
        DWORD put = 0;
        WriteFile(file_, record.data(), DWORD(record.size()), &put, nullptr);
        LeaveCriticalSection(&lock_);
    }

private:
    explicit Journal(const WideString& name)
    {
        InitializeCriticalSection(&lock_);
        Reopen(name);
    }

    HANDLE file_ = INVALID_HANDLE_VALUE;
    CRITICAL_SECTION lock_;
};

int64_t PositionOf(void* file)
{
    LARGE_INTEGER zero{}, pos{};
    // Moving by zero from the current position reports the position without changing it; -1 when
    // the call fails.
    return SetFilePointerEx(file, zero, &pos, FILE_CURRENT) ? pos.QuadPart : -1;
}

volatile LONG g_writes = 0;

void CountChange(const char* kind, const AnsiString& path)
{
    const HookSettings& s = Settings();
    // Without a kill number, a log or a pause list, nothing is counted; the write counter for
    // failing writes is kept apart from this one.
    if (s.KillAt <= 0 && s.Log.empty() && s.PauseAt.empty())
        return;
    const LONG n = InterlockedIncrement(&g_changes);
    // The log line for change n is written before the process may end at n, so the log shows the
    // change that was never made.
    if (!s.Log.empty())
        AppendToLog(s.Log, std::to_string(n) + " " + kind + " " + path + "\r\n");
    if (n == s.KillAt)
        TerminateProcess(GetCurrentProcess(), KilledAtChangeExitCode);
    if (std::find(s.PauseAt.begin(), s.PauseAt.end(), n) != s.PauseAt.end())
        PauseWhileFileExists(s.PauseFile);
}

// An open for writing changes no name (writes and sizes have entry points
// and records of their own).
bool ChangesAName(const char* kind) { return strcmp(kind, "open") != 0; }

} // namespace

void BeforeFileChange(const char* kind, const AnsiString& path)
{
    CountChange(kind, path);
    if (ChangesAName(kind))
        Journal::Instance().Record(kind, path, "", 0);
}

void BeforeFileChange(const char* kind, const AnsiString& path, const AnsiString& other)
{
    // The log shows both paths as "path -> other", while the journal keeps them in separate
    // fields.
    CountChange(kind, path + " -> " + other);
    if (ChangesAName(kind))
        Journal::Instance().Record(kind, path, other, 0);
}

bool BeforeFileWrite(const AnsiString& path, void* file, const void* data, unsigned long count)
{
    CountChange("write", path);
    const long failAt = Settings().FailWriteAt;
    // Writes are counted only when a failing write is asked for. The failed write still counts as
    // a change, but it gets no journal record.
    if (failAt > 0 && InterlockedIncrement(&g_writes) == failAt) {
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    Journal& journal = Journal::Instance();
    // The offset recorded is the file's current position, where the write is about to land.
    if (journal.Active())
        journal.Record("write", path, "", PositionOf(file), data, count);
    return true;
}

void BeforeFileSize(const AnsiString& path, void* file)
{
    CountChange("size", path);
    Journal& journal = Journal::Instance();
    // For a size change, the current position is the new end of the file.
    if (journal.Active())
        journal.Record("size", path, "", PositionOf(file));
}

// Flushes are recorded in the journal but never counted as changes.
void AfterFileFlush(const AnsiString& path) { Journal::Instance().Record("flush", path, "", 0); }

void AfterFileChangeRefused()
{
    // The error is saved and restored around the journal's own WriteFile, which may change it.
    const DWORD error = GetLastError();
    Journal::Instance().Record("refused", "", "", 0);
    SetLastError(error);
}

void SetDiskJournal(const AnsiString& file) { Journal::Instance().Reopen(ToWide(file)); }

void MarkDiskJournal(const AnsiString& text) { Journal::Instance().Record("mark", text, "", 0); }

#endif
