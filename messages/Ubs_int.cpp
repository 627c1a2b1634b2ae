/*
 * Parses and formats signed 32-bit decimal text in raw character buffers. bsCharToInt adds up the
 * digits in 64 bits so that the range check can wait until after the loop, and it reports failure
 * through an optional byte. The two writers format through IntToStr and copy the bytes without a
 * terminator, either at their natural length or padded to a fixed width.
 */
#include "messages/Ubs_int.h"

#include "rtl/AnsiString.h"
#include "rtl/StrUtils.h"

#include <climits>
#include <cstdint>
#include <cstring>

int bsCharToInt(const char* text, int* consumed, char stop, int radix, unsigned char* error)
{
    int i = 0;
    int value = 0;
    bool failed = false;
    if (text) {
        if (stop != ' ')
            while (text[i] == ' ')
                ++i;
        // A text that opens with stop yields 0 with no error, and consumed points at the stop
        // byte.
        if (text[i] != stop) {
            int start = i;
            bool negative = text[i] == '-';
            if (negative)
                ++i;
            int64_t magnitude = 0;
            int digits = 0;
            // The 30-character cap counts the sign too. Once magnitude passes INT_MAX + 1 it stops
            // growing, so later digits are still consumed but cannot overflow int64_t.
            for (; IsDigit(text[i]) && text[i] != stop && i - start < 30; ++i, ++digits)
                if (magnitude <= int64_t(INT_MAX) + 1)
                    magnitude = magnitude * 10 + (text[i] - '0');
            int64_t signedValue = negative ? -magnitude : magnitude;
            // For example, "-2147483648" gives magnitude 2147483648, which becomes INT_MIN and is
            // accepted, while "2147483648" exceeds INT_MAX and fails.
            failed = digits == 0 || signedValue > INT_MAX || signedValue < INT_MIN;
            value = failed ? 0 : int(signedValue);
        }
    }
    if (consumed)
        *consumed = i;
    if (error)
        *error = failed ? 1 : 0;
    return value;
}

int bsIntToChar(int value, char* buffer, char zeroFlag)
{
    if (!buffer || (value == 0 && !zeroFlag))
        return 0;
    AnsiString text = IntToStr(value);
    std::memcpy(buffer, text.data(), text.size());
    return int(text.size());
}

int AlignIntToChar(int value, char* buffer, int width, char fill)
{
    if (!buffer || width < 0)
        return 0;
    AnsiString text = IntToStr(value);
    size_t w = size_t(width);
    if (text.size() > w) {
        // Text that is too long is replaced by asterisks: -12345 in width 4 becomes "****".
        std::memset(buffer, '*', w);
    } else {
        std::memset(buffer, fill, w - text.size());
        std::memcpy(buffer + (w - text.size()), text.data(), text.size());
    }
    return width;
}
