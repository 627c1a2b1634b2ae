/*
 * Wraps the buffer-level conversions in two kinds of function. The readers take a char** cursor,
 * read from it and move it past what they took. The writers size a string for the longest text,
 * let the conversion fill it, then cut the string to the length the conversion reports.
 */
#include "messages/Ureducer_bs.h"

#include "messages/Ubs_alength.h"
#include "messages/Ubs_dbl.h"
#include "messages/Ubs_dword.h"
#include "messages/Ubs_int.h"

#include <cstring>

// The texts are made in strings sized for the longest text a conversion
// can write, so that no number overruns them.

AnsiString Txt_Ansi(char** cursor, char d1, char d2)
{
    // A null cursor, or a null text behind it, reads nothing and leaves the cursor where it was.
    if (!cursor || !*cursor)
        return {};
    int n = fstLenDelimiter(*cursor, 0, d1, d2);
    AnsiString text(*cursor, size_t(n));
    *cursor += n;
    return text;
}

int Txt_Substr(char* dst, const char* text, const char* delims)
{
    if (!dst || !text || !*text || !delims || !*delims)
        return 0;
    // The count from fstLenDelimiter is copied as it stands, so dst must hold at least that many
    // bytes.
    int p = fstLenDelimiter(text, 0, delims);
    std::memcpy(dst, text, size_t(p));
    return p;
}

int CharToInt(char** cursor)
{
    if (!cursor || !*cursor)
        return 0;
    int consumed = 0;
    // consumed comes back as the number of bytes the conversion read, and that is exactly how far
    // the cursor moves.
    int value = bsCharToInt(*cursor, &consumed, 0, 0, nullptr);
    *cursor += consumed;
    return value;
}

AnsiString IntToAnsi(int value, bool zeroDigit)
{
    AnsiString text(size_t(IntTextSize), '\0');
    // The conversion returns how many characters it wrote; that count trims the oversized string
    // to the text alone.
    text.resize(size_t(bsIntToChar(value, text.data(), zeroDigit ? '0' : 0)));
    return text;
}

AnsiString DWORDToAnsi(unsigned long value, bool zeroDigit)
{
    AnsiString text(size_t(DWORDTextSize), '\0');
    text.resize(size_t(DWORDToChar(value, reinterpret_cast<unsigned char*>(text.data()), zeroDigit ? '0' : 0)));
    return text;
}

AnsiString IntToAnsiAlign(int value, int width, char fill)
{
    if (width < 0)
        return {};
    AnsiString text(size_t(width), '\0');
    AlignIntToChar(value, text.data(), width, fill);
    return text;
}

AnsiString Double_Txt(double value, int decimals) { return DoubleToText(value, decimals, 0, dtb_ZeroDigit); }

AnsiString DoubleToAnsi(double value, int decimals, char separator)
{
    AnsiString text = DoubleToText(value, decimals, 0, dtb_ZeroDigit);
    // With dtb_ZeroDigit a zero value comes back as "0", and this form turns that into an empty
    // text.
    if (text == "0")
        return {};
    // Only the first comma found is replaced; a text without a comma is returned unchanged.
    size_t comma = text.find(',');
    if (separator != ',' && comma != AnsiString::npos)
        text[comma] = separator;
    return text;
}

AnsiString DoubleToAnsi(double value, int decimals, int minDecimals, bool zeroDigit)
{
    return DoubleToText(value, decimals, minDecimals, zeroDigit ? dtb_ZeroDigit : 0);
}
