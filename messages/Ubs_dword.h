#pragma once
// Unsigned 32-bit numbers read from and written to character buffers.

// The most bytes DWORDToChar writes.
inline constexpr int DWORDTextSize = 10;

// Skips blanks, then reads up to maxDigits decimal digits (0 or less: 10),
// wrapping modulo 2^32. consumed (may be null) receives blanks and digits.
unsigned long CharToDWORD(const char* text, int* consumed, int maxDigits);
// The decimal text of value, no terminator; returns its length. 0 writes
// the digit 0 when zeroFlag is not 0, else nothing. A null buffer gives 0.
int DWORDToChar(unsigned long value, unsigned char* buffer, unsigned char zeroFlag);
