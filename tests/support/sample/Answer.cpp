// Answers the updater's dialogs as a person would, for the README's run
// command when no one watches: qir_answer <seconds> <caption>=<button>...
// clicks <button> in every dialog captioned <caption> until the log window
// shows its end button, then returns 0 (1 when the time ran out).
// qir_answer --close clicks the log window's end button.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

namespace {

std::wstring TextOf(HWND hwnd)
{
    wchar_t buf[512] = {};
    GetWindowTextW(hwnd, buf, 512);
    return buf;
}

std::wstring ClassOf(HWND hwnd)
{
    wchar_t buf[64] = {};
    GetClassNameW(hwnd, buf, 64);
    return buf;
}

std::vector<HWND> TopWindows()
{
    std::vector<HWND> list;
    EnumWindows(
        [](HWND h, LPARAM p) {
            if (IsWindowVisible(h))
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        LPARAM(&list));
    return list;
}

std::vector<HWND> Buttons(HWND parent)
{
    std::vector<HWND> list;
    EnumChildWindows(
        parent,
        [](HWND h, LPARAM p) {
            wchar_t cls[16] = {};
            GetClassNameW(h, cls, 16);
            if (lstrcmpiW(cls, L"Button") == 0 && IsWindowVisible(h))
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        LPARAM(&list));
    return list;
}

bool HasProgressBar(HWND top)
{
    bool found = false;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM p) {
            wchar_t cls[32] = {};
            GetClassNameW(h, cls, 32);
            if (lstrcmpiW(cls, L"msctls_progress32") == 0)
                *reinterpret_cast<bool*>(p) = true;
            return TRUE;
        },
        LPARAM(&found));
    return found;
}

// The updater's log window is the one with the progress bar (its caption
// names the mode once it is known); its only button is the end button.
HWND EndButton()
{
    for (HWND top : TopWindows())
        if (ClassOf(top) == L"QirWindow" && HasProgressBar(top))
            for (HWND b : Buttons(top))
                return b;
    return nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 2 && std::wstring(argv[1]) == L"--close") {
        HWND end = EndButton();
        if (!end)
            return 1;
        PostMessageW(end, BM_CLICK, 0, 0);
        return 0;
    }
    if (argc < 2)
        return 2;
    int seconds = _wtoi(argv[1]);
    std::vector<std::pair<std::wstring, std::wstring>> answers;
    for (int i = 2; i < argc; ++i) {
        std::wstring pair = argv[i];
        size_t eq = pair.find(L'=');
        if (eq != std::wstring::npos)
            answers.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    }
    for (DWORD start = GetTickCount(); GetTickCount() - start < DWORD(seconds) * 1000; Sleep(250)) {
        if (EndButton())
            return 0;
        for (HWND top : TopWindows())
            for (auto& [caption, button] : answers)
                if (TextOf(top) == caption)
                    for (HWND b : Buttons(top))
                        if (TextOf(b) == button) {
                            PostMessageW(b, BM_CLICK, 0, 0);
                            Sleep(500);
                        }
    }
    return 1;
}
