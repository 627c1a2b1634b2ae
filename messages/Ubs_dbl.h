#pragma once
// Doubles read from and written to character buffers, with "," as decimal
// separator. Both set the process-wide decimal separator to "," and leave
// it so.
#include "rtl/AnsiString.h"

// Flags of DoubleToBuffer.
enum : unsigned char {
    dtb_ZeroDigit = 0x02, // a value that counts as zero writes the digit 0
    dtb_Terminate = 0x04, // a zero byte follows the text (not counted)
};

// The most bytes DoubleToBuffer writes, its zero byte included: a sign,
// 15 integer digits, the separator and 18 decimals.
inline constexpr int DoubleBufferSize = 36;

// Skips blanks, then reads an optional sign and the digits and separators
// that follow (each separator taken as the decimal point) up to any other
// byte. consumed (may be null) receives the bytes read, blanks included;
// decimals (may be null) the digits after the first separator. Nothing
// read gives 0; a read text that is no number (a lone sign or separator,
// two separators) raises EConvertError and writes neither out-argument.
double CharToDouble(const char* text, int* consumed, char separator, int* decimals);

// The text of value rounded to |decimals| decimals (at most 18): fixed
// point, or 1,23456789012346E+20 beyond 15 integer digits. A negative count
// cuts trailing zeros but keeps minDecimals when 1 <= minDecimals <=
// |decimals|, and the separator when no decimal is left. |value| < 1e-10
// gives "0" with dtb_ZeroDigit, else nothing.
AnsiString DoubleToText(double value, int decimals, int minDecimals, unsigned char flags);
// DoubleToText written into buffer (room for DoubleBufferSize bytes),
// with a zero byte behind it under dtb_Terminate; returns the text's
// length. A null buffer gives 0.
int DoubleToBuffer(double value, char* buffer, int decimals, int minDecimals, unsigned char flags);
