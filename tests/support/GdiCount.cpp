#include "GdiCount.h"

#include <cstdint>
#include <windows.h>

// Wine answers GetGuiResources with nothing (ERROR_CALL_NOT_IMPLEMENTED);
// there the objects are counted in the process's GDI handle table, found
// through the PEB as on Windows: Wine 8 keeps 24-byte entries whose type
// byte is cleared when the handle is freed.
int GdiObjectCount()
{
    SetLastError(0);
    const DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (n != 0 || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED)
        return int(n);
#ifdef _WIN64
    struct Entry {
        uint64_t Object;
        uint32_t Owner;
        uint16_t Unique;
        uint8_t Type, ExtType;
        uint64_t User;
    };
    static_assert(sizeof(Entry) == 24);
    // GCC 12 takes the segment read inlined from mingw-w64's intrin-impl.h
    // for an access through a null pointer (-Warray-bounds); it is not one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    auto* teb = reinterpret_cast<const uint8_t*>(NtCurrentTeb());
#pragma GCC diagnostic pop
    auto* peb = *reinterpret_cast<const uint8_t* const*>(teb + 0x60);
    auto* table = *reinterpret_cast<const Entry* const*>(peb + 0xF8);
    int count = 0;
    for (int i = 0; table && i < 0x10000; ++i)
        count += table[i].Type != 0;
    return count;
#else
    return 0;
#endif
}
