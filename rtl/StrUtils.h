#pragma once
// Small text routines over 8-bit (code page 1251) texts.
#include "rtl/AnsiString.h"

#include <vector>

// Case by the rules of code page 1251, whatever the process's code page.
char UpCase1251(char c);
char LoCase1251(char c);
AnsiString AnsiUpperCase(std::string_view s);
AnsiString AnsiLowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Trim removes blanks and control characters (every byte up to 0x20).
AnsiString Trim(std::string_view s);
AnsiString TrimLeft(std::string_view s);
AnsiString TrimRight(std::string_view s);

AnsiString IntToStr(int64_t value);
AnsiString UIntToStr(uint64_t value);
AnsiString IntToHex(uint64_t value, int digits);
int64_t StrToInt64Def(std::string_view s, int64_t def);
int StrToIntDef(std::string_view s, int def);

// Quoting as the framework does it: the text enclosed in the quote character
// with every quote inside doubled; and back: what stands between an opening
// quote and its closing one (or the end of the text), doubled quotes made
// single, whatever follows dropped. A text that does not begin with the
// quote comes back unchanged.
AnsiString AnsiQuotedStr(std::string_view s, char quote);
AnsiString AnsiDequotedStr(std::string_view s, char quote);

AnsiString StringReplaceAll(std::string_view s, std::string_view from, std::string_view to);
// Splits at CR LF, CR or LF; a break at the very end gives no empty last line.
std::vector<AnsiString> SplitLines(std::string_view text);
