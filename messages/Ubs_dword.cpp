/*
 * Converts unsigned 32-bit values between decimal text and numbers. The reader has no overflow
 * check, and the writer copies the digits of UIntToStr without a terminator, so a caller's buffer
 * needs DWORDTextSize bytes.
 */
#include "messages/Ubs_dword.h"

#include "rtl/StrUtils.h"

#include <cstdint>
#include <cstring>

unsigned long CharToDWORD(const char* text, int* consumed, int maxDigits)
{
    int i = 0;
    uint32_t value = 0;
    if (text) {
        while (text[i] == ' ')
            ++i;
        int digits = 0;
        // The uint32_t arithmetic wraps, so "4294967296" reads as 0.
        for (int limit = maxDigits > 0 ? maxDigits : 10; digits < limit && IsDigit(text[i]); ++digits)
            value = value * 10 + uint32_t(text[i++] - '0');
    }
    if (consumed)
        *consumed = i;
    return value;
}

int DWORDToChar(unsigned long value, unsigned char* buffer, unsigned char zeroFlag)
{
    if (!buffer || (value == 0 && !zeroFlag))
        return 0;
    AnsiString text = UIntToStr(uint32_t(value));
    std::memcpy(buffer, text.data(), text.size());
    return int(text.size());
}
