// The keys of a Windows dialog that a form handles itself, ahead of the
// system's dialog manager, and the default look that follows the focus.
#include "ui/Form.h"

#include "ui/Button.h"
#include "ui/TabWalk.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool IsPushButton(HWND hwnd) { return DialogCode(hwnd) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON); }

// Gives the default look to the push button in `marked` and takes it from
// every other one.
BOOL CALLBACK SetDefaultLook(HWND child, LPARAM marked)
{
    const LRESULT code = DialogCode(child);
    const bool isDefault = code & DLGC_DEFPUSHBUTTON;
    if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && isDefault != (child == HWND(marked)))
        SendMessageW(child, BM_SETSTYLE, child == HWND(marked) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    return TRUE;
}

wchar_t UpperChar(wchar_t c)
{
    CharUpperBuffW(&c, 1);
    return c;
}

// The access letter of a control's caption, the character after a single
// "&", in capitals; 0 for none.
wchar_t AccessLetterOf(HWND control)
{
    std::wstring text(size_t(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(control, text.data(), int(text.size()))));
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] != L'&')
            return UpperChar(text[i + 1]);
        ++i; // "&&" writes an "&"
    }
    return 0;
}

struct LetterSearch {
    wchar_t Letter;
    std::vector<HWND> Found;
};

// The buttons, check boxes and radio buttons a person can reach whose
// access letter is the one typed, in window order.
BOOL CALLBACK CollectLetter(HWND child, LPARAM lParam)
{
    auto& search = *reinterpret_cast<LetterSearch*>(lParam);
    if (IsWindowVisible(child) && IsWindowEnabled(child) && (DialogCode(child) & DLGC_BUTTON) &&
        AccessLetterOf(child) == search.Letter)
        search.Found.push_back(child);
    return TRUE;
}

} // namespace

bool TForm::DialogKey(const MSG& msg)
{
    if (!HandleAllocated() || (msg.hwnd != Handle() && !IsChild(Handle(), msg.hwnd)))
        return false;
    if (msg.message == WM_SYSCHAR || msg.message == WM_CHAR)
        return AccessLetter(msg);
    if (msg.message != WM_KEYDOWN)
        return false;
    const LRESULT code = DialogCode(msg.hwnd, &msg);
    if (code & DLGC_WANTMESSAGE)
        return false;
    switch (msg.wParam) {
    case VK_TAB:
        // Through WM_NEXTDLGCTL, as a dialog moves it: the system's dialog
        // keys move it themselves in a window that is no dialog, with a
        // default look of their own.
        if (code & DLGC_WANTTAB)
            return false;
        SendMessageW(Handle(), WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) != 0, FALSE);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS)
            return false;
        const HWND next = NextInGroup(Handle(), msg.hwnd, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
        if (!next)
            return true;
        SendMessageW(Handle(), WM_NEXTDLGCTL, WPARAM(next), TRUE);
        // An arrow that reaches a radio button chooses it.
        if ((GetWindowLongW(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
            (DialogCode(next) & DLGC_RADIOBUTTON) && SendMessageW(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
            SendMessageW(next, BM_CLICK, 0, 0);
        return true;
    }
    default:
        return false;
    }
}

bool TForm::AccessLetter(const MSG& msg)
{
    // The letter alone is a letter typed wherever the control takes
    // characters (an edit); Alt with it is always an access key.
    if (msg.message == WM_CHAR && (DialogCode(msg.hwnd, &msg) & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)))
        return false;
    LetterSearch search{UpperChar(wchar_t(msg.wParam)), {}};
    if (search.Letter <= L' ')
        return false;
    EnumChildWindows(Handle(), CollectLetter, LPARAM(&search));
    if (search.Found.empty())
        return false;
    if (search.Found.size() == 1) {
        SendMessageW(search.Found.front(), BM_CLICK, 0, 0);
        return true;
    }
    // Several controls share the letter: it takes the focus to the next of
    // them and presses none, as in a Windows dialog.
    const HWND focus = GetFocus();
    auto next = std::find(search.Found.begin(), search.Found.end(), focus);
    next = next == search.Found.end() || next + 1 == search.Found.end() ? search.Found.begin() : next + 1;
    SendMessageW(Handle(), WM_NEXTDLGCTL, WPARAM(*next), TRUE);
    return true;
}

void TForm::ControlFocused(HWND control)
{
    if (!HandleAllocated() || !IsChild(Handle(), control))
        return;
    lastFocus_ = control;
    MarkDefaultButton(control);
}

void TForm::MarkDefaultButton(HWND focus)
{
    HWND marked = nullptr;
    if (focus && IsPushButton(focus))
        marked = focus;
    else if (DefaultButton && DefaultButton->HandleAllocated())
        marked = DefaultButton->Handle();
    EnumChildWindows(Handle(), SetDefaultLook, LPARAM(marked));
}
