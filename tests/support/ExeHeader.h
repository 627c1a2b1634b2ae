#pragma once
// The start of a program file as far as its link time goes: a DOS header
// whose byte 60 holds the offset of the PE headers, and at that offset the
// headers with the link time stamp at their byte 8 (the signature and the
// file header's machine and section count before it). size bytes in all,
// zeros elsewhere; an offset past the end writes only the DOS header.
#include "rtl/AnsiString.h"
#include "rtl/LittleEndian.h"

#include <cstdint>

inline AnsiString ExeHeaderBytes(uint32_t peOffset, uint32_t stamp, size_t size)
{
    AnsiString bytes(size, '\0');
    if (size >= 64) {
        bytes[0] = 'M';
        bytes[1] = 'Z';
        SetLeU32(&bytes[60], peOffset);
    }
    if (uint64_t(peOffset) + 12 <= size) {
        bytes.replace(peOffset, 4, AnsiString("PE\0\0", 4));
        SetLeU32(&bytes[peOffset + 8], stamp);
    }
    return bytes;
}
