#pragma once
// The system's visual styles for push buttons, reached at run time so the
// program still starts where they are missing. Active only when the system
// and the program both use visual styles.
#include <windows.h>

enum TThemedButton {
    tbPushButtonNormal,
    tbPushButtonHot,
    tbPushButtonPressed,
    tbPushButtonDisabled,
    tbPushButtonDefaulted
};

class TStyleServices {
public:
    static TStyleServices& Instance();
    bool Enabled() const;
    // Draws the push button in `state` over `rect`; `content` gets the
    // rectangle inside its border. False when styles are not available.
    bool DrawButton(HWND hwnd, HDC dc, TThemedButton state, const RECT& rect, RECT& content) const;
    // The extent of a text drawn with `flags` in the button's style.
    bool TextExtent(HWND hwnd, HDC dc, TThemedButton state, const wchar_t* text, int length, DWORD flags,
                    RECT& extent) const;

private:
    TStyleServices();
    using OpenFn = HANDLE(WINAPI*)(HWND, LPCWSTR);
    using CloseFn = HRESULT(WINAPI*)(HANDLE);
    using DrawBgFn = HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, const RECT*);
    using ContentFn = HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, RECT*);
    using ExtentFn = HRESULT(WINAPI*)(HANDLE, HDC, int, int, LPCWSTR, int, DWORD, const RECT*, RECT*);
    using BoolFn = BOOL(WINAPI*)();
    HMODULE module_ = nullptr;
    OpenFn open_ = nullptr;
    CloseFn close_ = nullptr;
    DrawBgFn drawBackground_ = nullptr;
    ContentFn contentRect_ = nullptr;
    ExtentFn textExtent_ = nullptr;
    BoolFn isThemeActive_ = nullptr;
    BoolFn isAppThemed_ = nullptr;
};
