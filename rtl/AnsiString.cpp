/*
 * Converts between code-page-1251 texts and UTF-16 with two Windows calls each: the first measures
 * the output length, and the second fills a buffer of exactly that size.
 */
#include "rtl/AnsiString.h"

#include <windows.h>

WideString ToWide(std::string_view text)
{
    // Empty input returns at once, because the Windows call rejects a zero length.
    if (text.empty())
        return {};
    // Explicit lengths let NUL bytes convert like any other character and keep a terminator out of
    // the count.
    int n = MultiByteToWideChar(CP_CYRILLIC, 0, text.data(), int(text.size()), nullptr, 0);
    WideString out(size_t(n), L'\0');
    MultiByteToWideChar(CP_CYRILLIC, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

AnsiString ToAnsi(std::wstring_view text)
{
    if (text.empty())
        return {};
    int n = WideCharToMultiByte(CP_CYRILLIC, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    AnsiString out(size_t(n), '\0');
    WideCharToMultiByte(CP_CYRILLIC, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}
