#include "ui/ShowMessage.h"

#include "ui/Application.h"

#include <windows.h>

namespace {

// Where the next message box of this thread goes; read by the hook below.
thread_local POINT g_at{-1, -1};
thread_local HHOOK g_hook = nullptr;

LRESULT CALLBACK PlaceBox(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        HWND box = HWND(wParam);
        RECT r{};
        GetWindowRect(box, &r);
        const int x = g_at.x >= 0 ? g_at.x : r.left;
        const int y = g_at.y >= 0 ? g_at.y : r.top;
        SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Only the box itself is placed, not what it opens.
        UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
        return 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

void ShowMessage(const AnsiString& text) { ShowMessagePos(text, -1, -1); }

void ShowMessagePos(const AnsiString& text, int x, int y)
{
    if (x >= 0 || y >= 0) {
        g_at = POINT{x, y};
        g_hook = SetWindowsHookExW(WH_CBT, PlaceBox, nullptr, GetCurrentThreadId());
    }
    MessageBoxW(GetActiveWindow(), ToWide(text).c_str(), ToWide(Application->Title).c_str(), MB_OK | MB_TASKMODAL);
    if (g_hook) {
        UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
    }
}
