#pragma once
// Text types of the program: 8-bit texts in code page 1251 (they may hold
// NUL bytes) and UTF-16 texts for Windows. Conversions always name code
// page 1251, never the process's ANSI code page.
#include <cstdint>
#include <string>
#include <string_view>

using AnsiString = std::string;
using WideString = std::wstring;

constexpr unsigned CP_CYRILLIC = 1251;

WideString ToWide(std::string_view text);
AnsiString ToAnsi(std::wstring_view text);
