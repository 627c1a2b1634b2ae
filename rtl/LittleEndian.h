#pragma once
// Little-endian fields of file records, read and written byte by byte so
// that no record depends on the host's layout.
#include "rtl/AnsiString.h"

#include <cstdint>

inline uint32_t LeU16(const void* at)
{
    auto p = static_cast<const unsigned char*>(at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
inline uint32_t LeU32(const void* at)
{
    auto p = static_cast<const unsigned char*>(at);
    return LeU16(p) | LeU16(p + 2) << 16;
}
inline uint64_t LeU64(const void* at)
{
    auto p = static_cast<const unsigned char*>(at);
    return LeU32(p) | uint64_t(LeU32(p + 4)) << 32;
}

inline void SetLeU16(void* at, uint32_t v)
{
    auto p = static_cast<unsigned char*>(at);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void SetLeU32(void* at, uint32_t v)
{
    auto p = static_cast<unsigned char*>(at);
    SetLeU16(p, v);
    SetLeU16(p + 2, v >> 16);
}

// A field of 1 to 8 bytes, for records whose field widths come from a table.
inline uint64_t LeField(const void* at, int width)
{
    auto p = static_cast<const unsigned char*>(at);
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}
inline void SetLeField(void* at, uint64_t v, int width)
{
    auto p = static_cast<unsigned char*>(at);
    for (int i = 0; i < width; ++i, v >>= 8)
        p[i] = uint8_t(v);
}
// The field as bytes of its own, for records built by appending.
inline AnsiString LeBytes(uint64_t v, int width)
{
    AnsiString bytes(size_t(width), '\0');
    SetLeField(bytes.data(), v, width);
    return bytes;
}
