#include "ui/RichEdit.h"

#include <richedit.h>

void TRichEdit::FillCreateParams(CreateParamsW& p)
{
    // The window class lives in its library, loaded once for the process.
    static const HMODULE library = LoadLibraryW(L"riched20.dll");
    (void)library;
    TCustomMemo::FillCreateParams(p);
    p.ClassName = RICHEDIT_CLASSW;
}

void TRichEdit::CreateWnd()
{
    TCustomMemo::CreateWnd();
    // A rich edit tells of changes only when asked to.
    SendMessageW(Handle(), EM_SETEVENTMASK, 0, ENM_CHANGE);
    SendMessageW(Handle(), EM_SETBKGNDCOLOR, 0, LPARAM(ColorToRGB(Color())));
}
