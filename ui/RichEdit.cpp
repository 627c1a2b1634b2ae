#include "ui/RichEdit.h"

#include <richedit.h>

void TRichEdit::FillCreateParams(CreateParamsW& p)
{
    // The window class lives in its library, loaded once for the process.
    static const HMODULE library = LoadLibraryW(L"riched20.dll");
    (void)library;
    TCustomMemo::FillCreateParams(p);
    p.ClassName = RICHEDIT_CLASSW;
    p.Style |= ES_NOHIDESEL | ES_SAVESEL;
}

void TRichEdit::CreateWnd()
{
    // Plain text can only be chosen while the window is empty.
    if (GetWindowTextLengthW(Handle()) == 0)
        SendMessageW(Handle(), EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE, 0);
    TCustomMemo::CreateWnd();
    if (!WordWrap())
        SendMessageW(Handle(), EM_SETTARGETDEVICE, 0, 1); // the lines stay as they are
    if (MaxLength <= 0)
        SendMessageW(Handle(), EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
    // A rich edit tells of changes only when asked to.
    SendMessageW(Handle(), EM_SETEVENTMASK, 0, ENM_CHANGE);
    ApplyColour();
}

void TRichEdit::ApplyColour()
{
    if (HandleAllocated())
        SendMessageW(Handle(), EM_SETBKGNDCOLOR, 0, LPARAM(ColorToRGB(Color())));
}

LRESULT TRichEdit::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SHOWWINDOW || msg == WM_SYSCOLORCHANGE)
        ApplyColour();
    return TCustomMemo::WndProc(msg, wParam, lParam);
}
