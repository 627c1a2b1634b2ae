#include "messages/Zmsg.h"

#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <windows.h>

void SetError(const AnsiString& args, int number) { throw Exception(args, number); }

void OutSystemError(const AnsiString& text)
{
    DWORD code = GetLastError();
    AnsiString sys = SysErrorMessage(code);
    SetLastError(code);
    AnsiString hex = IntToHex(code, 8);
    if (text.empty())
        throw Exception(sys + "[Win=" + hex + "]", 99);
    throw Exception(text + "#(" + sys + "[Win=" + hex + "])", 99);
}
