#pragma once
// Numbered messages of the library: raising them as exceptions.
#include "rtl/AnsiString.h"

// Raises the library's Exception with the argument text and the message
// number in its help context. Never returns.
[[noreturn]] void SetError(const AnsiString& args, int number);
// Raises message 99 with the text and the thread's last Windows error.
[[noreturn]] void OutSystemError(const AnsiString& text);
