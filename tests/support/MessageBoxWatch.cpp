/*
 * Answers message boxes on behalf of the thread that creates the watcher. A background thread
 * polls that thread's top-level windows for a visible dialog-class window. For each one it reads
 * the dialog, saves a screenshot named after the count of boxes seen so far, records both under a
 * mutex, and posts OK. Seen and Pictures return copies under the same lock. The destructor stops
 * the polling thread and joins it.
 */
#include "MessageBoxWatch.h"

#include "Screenshot.h"
#include "rtl/StrUtils.h"

namespace {

HWND FindBox(DWORD thread)
{
    HWND found = nullptr;
    // Only the given thread's top-level windows are visited. The first visible match ends the
    // walk, so only one box is handled per pass.
    EnumThreadWindows(
        thread,
        [](HWND h, LPARAM p) {
            wchar_t cls[16] = {};
            GetClassNameW(h, cls, 16);
            if (IsWindowVisible(h) && std::wstring(cls) == L"#32770") {
                *reinterpret_cast<HWND*>(p) = h;
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&found));
    return found;
}

} // namespace

// The thread id is taken here, so the watched thread is the one that constructs the watcher.
// watcher_ is declared last, so the thread starts only after the other members are built.
MessageBoxWatch::MessageBoxWatch(const AnsiString& pictureName)
    : thread_(GetCurrentThreadId()), name_(pictureName), watcher_([this] { Watch(); })
{
}

MessageBoxWatch::~MessageBoxWatch()
{
    // The loop sees the flag at its next pass. A box being waited on can hold the join for up to
    // about five seconds.
    stop_ = true;
    watcher_.join();
}

void MessageBoxWatch::Watch()
{
    while (!stop_) {
        HWND box = FindBox(thread_);
        if (!box) {
            Sleep(20);
            continue;
        }
        Sleep(200); // let it paint as a person would see it
        SeenDialog seen = ReadDialog(box);
        AnsiString picture;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The first box is named "<name>-0", the second "<name>-1", and so on.
            picture = name_ + "-" + IntToStr(int64_t(seen_.size()));
        }
        picture = SaveScreenshot(CaptureWindow(box), picture);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back(seen);
            pictures_.push_back(picture);
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        // Waits up to 250 × 20 ms = 5 s for the box to close, so the same box is not read twice.
        for (int i = 0; i < 250 && IsWindow(box) && IsWindowVisible(box); ++i)
            Sleep(20);
    }
}

std::vector<SeenDialog> MessageBoxWatch::Seen() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

std::vector<AnsiString> MessageBoxWatch::Pictures() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_;
}

bool TakeQuitMessage()
{
    MSG msg;
    // Only WM_QUIT is removed from this thread's queue; other messages stay.
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}
