/*
 * Implements byte access to S_DW32 by shifting the whole word built from its two halves. It also
 * implements the CheckTextIsDigital scan, which packs its verdict, the length, the decimal count
 * and the sign into one S_DW32. The result starts as not-a-number with the length already stored,
 * and only a complete pass over the text upgrades it.
 */
#include "messages/Ubsdw32.h"

uint8_t S_DW32::GbDW(int i) const
{
    if (i < 0 || i > 3)
        return 0;
    return uint8_t(GDW() >> (8 * i));
}

void S_DW32::SbDW(int i, unsigned char value)
{
    if (i < 0 || i > 3)
        return;
    // Only the chosen byte is replaced: for i = 2 the mask is 0x00FF0000, and the other three
    // bytes survive.
    uint32_t mask = uint32_t(0xFF) << (8 * i);
    SDW((GDW() & ~mask) | uint32_t(value) << (8 * i));
}

S_DW32 CheckTextIsDigital(const char* text, int len)
{
    S_DW32 r;
    r.SB1(uint8_t(len));
    r.SB0(dgt_NotNumber);
    if (!text || len <= 0)
        return r;
    int n = len;
    if (n > 1 && text[n - 1] == '\n')
        --n; // a closing line feed is not part of the number
    if (n == 1 && (text[0] == '-' || text[0] == ',' || text[0] == '+'))
        return r;

    int plus = 0, minus = 0, commas = 0, digits = 0, afterComma = 0;
    for (int i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '+' || c == '-') {
            if (i != 0)
                return r;
            (c == '+' ? plus : minus)++;
        } else if (c == ',') {
            if (commas > 1)
                return r; // a second comma passes, a third does not
            ++commas;
        } else if (c >= '0' && c <= '9') {
            ++digits;
            if (commas)
                ++afterComma;
        } else {
            return r;
        }
    }
    // A text made only of signs and commas, such as "+,", has no digit and is rejected.
    if (digits == 0 && (plus || minus || commas))
        return r;
    if (commas) {
        r.SB0(dgt_Decimal);
        // For "-12,50", byte 0 becomes dgt_Decimal, byte 2 receives 2 and byte 3 receives 1.
        r.SB2(uint8_t(afterComma));
    } else {
        r.SB0(dgt_Integer);
    }
    if (minus)
        r.SB3(1);
    return r;
}
