#pragma once
// The package's records in memory that DefNameFileIM names data files
// after, as far as it reads them. They are packed; the offsets of the
// table below hold byte for byte in the 32-bit release build, where a text
// member is one pointer (4 bytes) to its characters, null for an empty
// text. In the 64-bit build the text pointers are 8 bytes wide, so the
// texts after the first lie 8 bytes apart; every other field keeps its
// offset. Numbers are little-endian.
//
//   type 3 (lsts_3):  24 u32 FlagsA, 28 u32 FlagsB, 68 u32 Number,
//                     83 i32 Value1, 87 i32 Value2, 390/394/398 Text1-3
//   type 8 (lsts_8):  41 u32 FlagsC, 1862 Text1, 1878 Text4
//   any other type:   0 i32 Number, 33 u32 FlagsA, 37 u32 FlagsB,
//                     1862/1866/1870 Text1-3
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct NameFileRec3 {
    char Other0[24];
    uint32_t FlagsA;
    uint32_t FlagsB;
    char Other1[36];
    uint32_t Number;
    char Other2[11];
    int32_t Value1;
    int32_t Value2;
    char Other3[299];
    const char* Text[3]; // texts 1 to 3
};

struct NameFileRec8 {
    char Other0[41];
    uint32_t FlagsC;
    char Other1[1817];
    const char* Text1;
    const char* Other2[3];
    const char* Text4;
};

struct NameFileRecAny {
    int32_t Number;
    char Other0[29];
    uint32_t FlagsA;
    uint32_t FlagsB;
    char Other1[1821];
    const char* Text[3]; // texts 1 to 3
};

#pragma pack(pop)

// Offsets that do not depend on the width of a pointer.
static_assert(offsetof(NameFileRec3, FlagsA) == 24 && offsetof(NameFileRec3, FlagsB) == 28);
static_assert(offsetof(NameFileRec3, Number) == 68);
static_assert(offsetof(NameFileRec3, Value1) == 83 && offsetof(NameFileRec3, Value2) == 87);
static_assert(offsetof(NameFileRec3, Text) == 390);
static_assert(offsetof(NameFileRec8, FlagsC) == 41 && offsetof(NameFileRec8, Text1) == 1862);
static_assert(offsetof(NameFileRecAny, Number) == 0);
static_assert(offsetof(NameFileRecAny, FlagsA) == 33 && offsetof(NameFileRecAny, FlagsB) == 37);
static_assert(offsetof(NameFileRecAny, Text) == 1862);
// The 32-bit layout of the texts.
static_assert(sizeof(void*) != 4 || offsetof(NameFileRec8, Text4) == 1878);
static_assert(sizeof(void*) != 4 || sizeof(NameFileRec3) == 402);
static_assert(sizeof(void*) != 4 || sizeof(NameFileRecAny) == 1874);
