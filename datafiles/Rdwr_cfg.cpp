/*
 * Implements the byte-cursor readers: little-endian numbers of fixed width through LeU16, LeU32
 * and LeU64, length-prefixed texts, texts up to a stop character, and decimal numbers parsed from
 * text. Each reader moves *cursor past exactly what it consumed, so callers chain calls on one
 * cursor to walk a record.
 */
#include "datafiles/Rdwr_cfg.h"

#include "rtl/LittleEndian.h"
#include "rtl/StrUtils.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace {

// The working text of the number readers holds at most this many characters.
constexpr size_t MaxNumberText = 29;

// std::from_chars takes no leading '+', so it is skipped here; a failed parse leaves value 0. The
// callers always pass a sign or nothing, then "0", so "+0123" reads as 123.
double TextToDouble(const AnsiString& text)
{
    double value = 0;
    const char* first = text.data();
    if (*first == '+')
        ++first;
    std::from_chars(first, text.data() + text.size(), value);
    return value;
}

} // namespace

uint8_t LoadByte(char** cursor) { return uint8_t(*(*cursor)++); }

uint16_t LoadWord(char** cursor)
{
    uint16_t v = uint16_t(LeU16(*cursor));
    *cursor += 2;
    return v;
}

uint32_t LoadDword(char** cursor)
{
    uint32_t v = LeU32(*cursor);
    *cursor += 4;
    return v;
}

int32_t LoadInt(char** cursor) { return int32_t(LoadDword(cursor)); }

float LoadFloat(char** cursor)
{
    uint32_t bits = LoadDword(cursor);
    float v;
    // memcpy reinterprets the four bytes as a float without reading them through a pointer of
    // another type.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double LoadDouble(char** cursor)
{
    uint64_t bits = LeU64(*cursor);
    *cursor += 8;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

AnsiString LoadText(char** cursor)
{
    uint16_t n = LoadWord(cursor);
    AnsiString text(*cursor, n);
    *cursor += n;
    return text;
}

void LoadText(char** cursor, AnsiString* text) { *text = LoadText(cursor); }

AnsiString LoadText(char** cursor, const char* end)
{
    // Fewer than two bytes leave no whole length: the cursor goes to end, or stays where it is if
    // already past it, and the text is empty.
    if (end - *cursor < 2) {
        *cursor = const_cast<char*>(end > *cursor ? end : *cursor);
        return {};
    }
    size_t n = LoadWord(cursor);
    size_t left = size_t(end - *cursor);
    // A length of 10 with 6 bytes left gives a 6-byte text, and the cursor lands on end.
    if (n > left)
        n = left;
    AnsiString text(*cursor, n);
    *cursor += n;
    return text;
}

AnsiString LoadSubString(char** cursor, char stop1, char stop2, bool skip)
{
    const char* start = *cursor;
    char* p = *cursor;
    while (*p && *p != stop1 && (stop2 == 0 || *p != stop2))
        ++p;
    AnsiString text(start, size_t(p - start));
    // Only a stop1 is stepped over; a stop2 or the NUL stays under the cursor, so the caller can
    // tell which ended the text.
    if (*p && *p == stop1 && skip)
        ++p;
    *cursor = p;
    return text;
}

int LoadIntNumeric(char** cursor)
{
    char* p = *cursor;
    size_t taken = 0;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
        ++taken;
    }
    int64_t value = 0;
    // The sign counts toward the 29 characters. Accumulation stops once value passes INT_MAX + 1,
    // so int64 cannot overflow while INT_MIN's magnitude is still reached; later digits are
    // consumed but ignored. "-2147483648" gives exactly INT_MIN.
    for (; IsDigit(*p) && taken < MaxNumberText; ++p, ++taken)
        if (value <= int64_t(INT_MAX) + 1)
            value = value * 10 + (*p - '0');
    *cursor = p;
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

double LoadDoubleNumeric(char** cursor, char separator, int* decimals)
{
    char* p = *cursor;
    // work starts with "0" after any sign, so a bare sign or a leading separator still parses:
    // ",5" with separator ',' becomes "0.5", and 0.5 results. The limit counts the sign and that
    // "0".
    AnsiString work = "0";
    if (*p == '-' || *p == '+') {
        work = AnsiString(1, *p) + "0";
        ++p;
    }
    bool separated = false;
    int after = 0;
    while (*p && work.size() < MaxNumberText) {
        if (IsDigit(*p)) {
            work += *p;
            if (separated)
                ++after;
        } else if (*p == separator && !separated) {
            work += '.';
            separated = true;
        } else {
            break;
        }
        ++p;
    }
    *cursor = p;
    // Without a separator *decimals is left untouched, so the caller's own value remains.
    if (decimals && separated)
        *decimals = after;
    return TextToDouble(work);
}

double LoadDoubleNumeric(char** cursor, int& count)
{
    char* p = *cursor;
    AnsiString work = "0";
    if (*p == '-' || *p == '+') {
        work = AnsiString(1, *p) + "0";
        ++p;
    }
    // Only digits grow count; a sign does not.
    while (IsDigit(*p) && work.size() < MaxNumberText) {
        work += *p++;
        ++count;
    }
    *cursor = p;
    return TextToDouble(work);
}
