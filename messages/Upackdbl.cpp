/*
 * Packs a double as the lead byte followed by the low and then the high 32-bit half of its bits.
 * Together those halves are the 64-bit little-endian value that StrToDbl loads in one read.
 */
#include "messages/Upackdbl.h"

#include "messages/Ubtype.h"
#include "rtl/LittleEndian.h"

#include <bit>
#include <cstdint>

int DblToStr(double value, char* buf)
{
    uint64_t bits = std::bit_cast<uint64_t>(value);
    buf[0] = WDelim3;
    SetLeU32(buf + 1, uint32_t(bits));
    SetLeU32(buf + 5, uint32_t(bits >> 32));
    return PackedDblSize;
}

AnsiString DblToStr(double value)
{
    char buf[PackedDblSize];
    DblToStr(value, buf);
    // Sp3 takes the place of the lead byte in the text form.
    return Sp3 + AnsiString(buf + 1, PackedDblSize - 1);
}

double StrToDbl(const char** cursor)
{
    double value = std::bit_cast<double>(LeU64(*cursor + 1));
    *cursor += PackedDblSize;
    return value;
}
