#pragma once
// The system's text for a Windows error code, and the exception raised
// where a Windows call the program cannot go on without fails.
#include "rtl/AnsiString.h"
#include "rtl/Exception.h"

#include <windows.h>

// The text FormatMessageW gives for the code, without its closing line
// break; empty when the system has none.
AnsiString SysErrorMessage(DWORD code);

class EOSError : public Exception {
public:
    // The message: what failed, a point, and the system's text for the code
    // ("Windows gave no reason" for 0).
    EOSError(const AnsiString& what, DWORD code);
    DWORD ErrorCode;
};

// Raises EOSError for the thread's last error.
[[noreturn]] void RaiseLastOSError(const AnsiString& what);
