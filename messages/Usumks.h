#pragma once
// The library's running checksum of a buffer. Stored sums were made with
// it, so its 32-bit wrap and its odd handling of the last bytes stay.
#include <cstdint>

// Adds count bytes of buf to sum: 32-bit little-endian words while four or
// more bytes remain, then a 16-bit word when exactly three remain, else
// single bytes (two remaining bytes are two single bytes). After each
// addition (32-bit, wrapping) every 0x40000000 above 0x40000000 is taken
// off the sum and counted in overflow. A count of 0 or less adds nothing.
void SumKs(int count, const char* buf, uint32_t& sum, uint32_t& overflow);
