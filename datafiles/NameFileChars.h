#pragma once
// The one table of the characters that a text made into a file name may
// not keep (code page 1251): the data-file names of Dutilfile's
// CheckNameFile and the message layer's cleaning of file-name stems take
// it from here. Each character of NameFileBadChars becomes "-", each
// Ukrainian letter of NameFileLatinLetters its Latin look-alike; nothing
// else changes, so the result is as long as the text.
#include "rtl/AnsiString.h"

#include <cstddef>

// Backslash, double quote, comma, colon, semicolon, tilde, at sign,
// vertical bar, dollar, percent, circumflex, ampersand, asterisk, equals,
// plus, braces, brackets, angle brackets, slash, full stop, question sign,
// number sign.
inline constexpr char NameFileBadChars[] = "\\\",:;~@|$%^&*=+{}[]<>/.?#";
inline constexpr size_t NameFileBadCount = sizeof(NameFileBadChars) - 1;
static_assert(NameFileBadCount == 25);
inline constexpr char NameFileDash = '-';

struct NameFileLetter {
    char Ukr;
    char Latin;
};
inline constexpr NameFileLetter NameFileLatinLetters[] = {
    {char(0xB3), 'i'}, // і
    {char(0xB2), 'I'}, // І
    {char(0xBA), 'e'}, // є
    {char(0xAA), 'E'}, // Є
    {char(0xBF), 'i'}, // ї
    {char(0xAF), 'I'}, // Ї
};

// What the character c of a text becomes in a file name.
constexpr char NameFileChar(char c)
{
    for (size_t i = 0; i < NameFileBadCount; ++i)
        if (NameFileBadChars[i] == c)
            return NameFileDash;
    for (const NameFileLetter& l : NameFileLatinLetters)
        if (l.Ukr == c)
            return l.Latin;
    return c;
}

// The text with every character replaced as above.
inline AnsiString NameFileText(AnsiString text)
{
    for (char& c : text)
        c = NameFileChar(c);
    return text;
}
