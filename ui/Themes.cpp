/*
 * Push buttons are drawn and measured through uxtheme functions, looked up at run time and held in
 * one shared instance. The constructor loads the library and fills one pointer for each function.
 * Enabled needs every pointer to be set, and needs themes to be active for both the system and the
 * program. DrawButton and TextExtent each open the BUTTON theme data for the given window, use it
 * for one call and close it again. Both return false whenever styles cannot be used.
 */
#include "ui/Themes.h"

namespace {

// The push-button part of the BUTTON class, passed together with every state id below.
constexpr int kPushButtonPart = 1;

// Maps the enum to the push-button state numbers of the visual styles; tbPushButtonNormal and any
// value not listed give 1.
int StateId(TThemedButton state)
{
    switch (state) {
    case tbPushButtonHot: return 2;
    case tbPushButtonPressed: return 3;
    case tbPushButtonDisabled: return 4;
    case tbPushButtonDefaulted: return 5;
    default: return 1;
    }
}

// Looks up an export and casts it to the pointer type F; a null module or a missing export gives
// null, which Enabled then counts as styles being unavailable.
template <class F>
F Proc(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

} // namespace

TStyleServices& TStyleServices::Instance()
{
    static TStyleServices services; // lives as long as the program
    return services;
}

TStyleServices::TStyleServices()
{
    // A failed load leaves module_ null, so every pointer stays null and Enabled is always false.
    module_ = LoadLibraryW(L"uxtheme.dll");
    open_ = Proc<OpenFn>(module_, "OpenThemeData");
    close_ = Proc<CloseFn>(module_, "CloseThemeData");
    drawBackground_ = Proc<DrawBgFn>(module_, "DrawThemeBackground");
    contentRect_ = Proc<ContentFn>(module_, "GetThemeBackgroundContentRect");
    textExtent_ = Proc<ExtentFn>(module_, "GetThemeTextExtent");
    isThemeActive_ = Proc<BoolFn>(module_, "IsThemeActive");
    isAppThemed_ = Proc<BoolFn>(module_, "IsAppThemed");
}

bool TStyleServices::Enabled() const
{
    return open_ && close_ && drawBackground_ && contentRect_ && textExtent_ && isThemeActive_ && isAppThemed_ &&
           isThemeActive_() && isAppThemed_();
}

bool TStyleServices::DrawButton(HWND hwnd, HDC dc, TThemedButton state, const RECT& rect, RECT& content) const
{
    if (!Enabled())
        return false;
    HANDLE theme = open_(hwnd, L"BUTTON");
    if (!theme)
        return false;
    drawBackground_(theme, dc, kPushButtonPart, StateId(state), &rect, nullptr);
    // When the content rectangle cannot be had, content becomes the whole rectangle, so it is set
    // whenever true is returned.
    if (contentRect_(theme, dc, kPushButtonPart, StateId(state), &rect, &content) != S_OK)
        content = rect;
    close_(theme);
    return true;
}

bool TStyleServices::TextExtent(HWND hwnd, HDC dc, TThemedButton state, const wchar_t* text, int length, DWORD flags,
                                RECT& extent) const
{
    if (!Enabled())
        return false;
    HANDLE theme = open_(hwnd, L"BUTTON");
    if (!theme)
        return false;
    HRESULT hr = textExtent_(theme, dc, kPushButtonPart, StateId(state), text, length, flags, nullptr, &extent);
    close_(theme);
    // Only S_OK counts as success; on any other result the caller gets false.
    return hr == S_OK;
}
