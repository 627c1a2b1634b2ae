#include "ui/ShowMessage.h"

#include "ui/Application.h"

#include <windows.h>

void ShowMessage(const AnsiString& text)
{
    MessageBoxW(GetActiveWindow(), ToWide(text).c_str(), ToWide(Application->Title).c_str(), MB_OK | MB_TASKMODAL);
}
