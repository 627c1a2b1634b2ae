#pragma once
// Signed 32-bit numbers read from and written to character buffers.

// The most bytes bsIntToChar writes ("-2147483648").
inline constexpr int IntTextSize = 11;

// Skips blanks (unless stop is a blank), then reads an optional "-" and
// decimal digits up to stop or any other byte, at most 30 characters. A
// text that starts with stop gives 0 without error; no digit or a value
// beyond 32 bits gives 0 and *error 1. consumed (may be null) receives the
// bytes read; radix has no effect.
int bsCharToInt(const char* text, int* consumed, char stop, int radix, unsigned char* error);
// The decimal text of value, no terminator; returns its length. 0 writes
// the digit 0 when zeroFlag is not 0, else nothing. A null buffer gives 0.
int bsIntToChar(int value, char* buffer, char zeroFlag);
// value right-aligned in exactly width bytes with fill before it, or width
// asterisks when its text is longer; no terminator; returns width. A
// negative width or a null buffer writes nothing and gives 0.
int AlignIntToChar(int value, char* buffer, int width, char fill);
