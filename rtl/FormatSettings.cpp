/*
 * Holds the process-wide decimal separator in one function-local static: read from the user's
 * locale on first use, then replaceable by SetDecimalSeparator.
 */
#include "rtl/FormatSettings.h"

#include <windows.h>

namespace {

char LocaleDecimalSeparator()
{
    wchar_t text[8] = {};
    // A count of 2 is one character plus the terminator; only an ASCII one is taken, anything else
    // gives '.'.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, 8) == 2 && text[0] > 0 && text[0] < 0x80)
        return char(text[0]);
    return '.';
}

char& Separator()
{
    static char separator = LocaleDecimalSeparator();
    return separator;
}

} // namespace

char DecimalSeparator() { return Separator(); }

void SetDecimalSeparator(char separator) { Separator() = separator; }
