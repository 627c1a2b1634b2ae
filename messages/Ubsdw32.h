#pragma once
// One 32-bit word read as two 16-bit halves or four bytes, and the test
// whether a counted text is a number.
#include <cstdint>

// Byte 0 is the least significant byte and the first in memory; the high
// half lies two bytes after the low half.
class S_DW32 {
public:
    S_DW32() = default;
    S_DW32(const S_DW32&) = default;
    S_DW32& operator=(const S_DW32&) = default;
    explicit S_DW32(uint32_t value) { SDW(value); }

    uint32_t GDW() const { return uint32_t(W[0]) | uint32_t(W[1]) << 16; }
    void SDW(uint32_t value) { W[0] = uint16_t(value); W[1] = uint16_t(value >> 16); }

    uint16_t GLo() const { return W[0]; }
    void SLo(uint16_t value) { W[0] = value; }
    uint16_t GHi() const { return W[1]; }
    void SHi(uint32_t value) { W[1] = uint16_t(value); } // low 16 bits of the argument

    // Byte i (0 to 3); any other index reads 0 and writes nothing.
    uint8_t GbDW(int i) const;
    void SbDW(int i, unsigned char value);
    uint8_t GB0() const { return GbDW(0); }
    uint8_t GB1() const { return GbDW(1); }
    uint8_t GB2() const { return GbDW(2); }
    uint8_t GB3() const { return GbDW(3); }
    void SB0(unsigned char v) { SbDW(0, v); }
    void SB1(unsigned char v) { SbDW(1, v); }
    void SB2(unsigned char v) { SbDW(2, v); }
    void SB3(unsigned char v) { SbDW(3, v); }

    uint16_t* GptrLo() { return &W[0]; }
    uint16_t* GptrHi() { return &W[1]; }

private:
    uint16_t W[2] = {0, 0}; // low half first: the word's little-endian layout
};
static_assert(sizeof(S_DW32) == 4);

// Verdicts of CheckTextIsDigital (byte 0 of its result).
enum : uint8_t { dgt_NotNumber = 1, dgt_Integer = 2, dgt_Decimal = 3 };

// Byte 0 the verdict, byte 1 the caller's length (low 8 bits), byte 2 the
// digits after the first comma of a decimal, byte 3 1 for a leading minus.
// A length of 0 is not measured: it is not a number.
S_DW32 CheckTextIsDigital(const char* text, int len);
