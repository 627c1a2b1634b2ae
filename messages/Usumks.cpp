/*
 * Adds a buffer into a running checksum one word at a time. The sum is kept at or below 0x40000000
 * by moving each excess into the overflow count.
 */
#include "messages/Usumks.h"

#include "rtl/LittleEndian.h"

void SumKs(int count, const char* buf, uint32_t& sum, uint32_t& overflow)
{
    constexpr uint32_t kLimit = 0x40000000;
    while (count > 0) {
        uint32_t value;
        if (count >= 4) {
            value = LeU32(buf);
            buf += 4, count -= 4;
        } else if (count == 3) {
            value = LeU16(buf);
            buf += 2, count -= 2;
        } else {
            value = (unsigned char)*buf;
            buf += 1, count -= 1;
        }
        sum += value;
        // For example, a sum of 0x40000001 becomes 1 and overflow rises by one.
        while (sum > kLimit) {
            sum -= kLimit;
            ++overflow;
        }
    }
}
