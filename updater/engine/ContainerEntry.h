#pragma once
// One item of the appended container, as its entry in the entry table
// describes it. Filled by the index reader.
#include "rtl/AnsiString.h"

#include <cstdint>

// Item kinds, the byte in front of every item.
enum : uint8_t {
    ikBinDiff = 0,     // binary difference of the installed file
    ikDbDiff = 1,      // database: version text in the header rewritten, then as ikBinDiff
    ikPeD1ff = 2,      // difference kinds without an action of their own
    ikPeD2ff = 3,
    ikDiffCnv = 4,
    ikAddRepl = 5,     // whole file, added or replaced
    ikAddRepm = 6,     // one variant of a whole file, its number in DiffSum
    ikPlaceholder = 7, // no name, no payload: 9 bytes in all
};

// The 48-byte entry: twelve u32, little-endian.
namespace EntryLayout {
constexpr uint32_t Size = 48;
constexpr uint32_t SrcSize = 0;
constexpr uint32_t SrcSum = 4;
constexpr uint32_t Zero8 = 8;
constexpr uint32_t DiffSize = 16;
constexpr uint32_t DiffSum = 20;
constexpr uint32_t Zero24 = 24;
constexpr uint32_t DstSize = 32;
constexpr uint32_t DstSum = 36;
constexpr uint32_t StoredSize = 40;
constexpr uint32_t StoredSum = 44;
} // namespace EntryLayout

// An item: kind byte, u16 name length L, the name, the u32 item word, then
// the zlib payload at ItemPos + L + 7.
namespace ItemLayout {
constexpr uint32_t Kind = 0;
constexpr uint32_t NameLength = 1;
constexpr uint32_t Name = 3;
constexpr uint32_t HeaderExtra = 7; // kind, length and item word around the name
constexpr uint32_t PlaceholderSize = 9;
} // namespace ItemLayout

struct ContainerEntry {
    uint8_t ItemKind = 0;
    // The entry as read, zero fields included.
    uint32_t SrcSize = 0;
    uint32_t SrcSum = 0;
    uint32_t Zero8[2] = {0, 0};
    uint32_t DiffSize = 0;
    uint32_t DiffSum = 0; // ADDREPM: the variant number
    uint32_t Zero24[2] = {0, 0};
    uint32_t DstSize = 0;
    uint32_t DstSum = 0;
    uint32_t StoredSize = 0; // header and payload together
    uint32_t StoredSum = 0;  // carried, never tested
    AnsiString Name;         // as stored; empty for a placeholder
    uint32_t ItemPos = 0;    // file position of the kind byte

    // Where the zlib payload begins.
    uint32_t PayloadPos() const { return ItemPos + uint32_t(Name.size()) + ItemLayout::HeaderExtra; }
};
