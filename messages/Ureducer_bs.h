#pragma once
// The buffer conversions as texts and as readers that move a text cursor.
#include "rtl/AnsiString.h"

// The text at *cursor up to d1, d2 or a zero byte; the cursor moves to that
// delimiter.
AnsiString Txt_Ansi(char** cursor, char d1, char d2);
// The bytes of text up to and including the first byte of the set delims,
// copied to dst without a terminator; returns their count. 0 and nothing
// copied when no member is found or a text is empty or null.
int Txt_Substr(char* dst, const char* text, const char* delims);
// The integer at *cursor (bsCharToInt with stop 0); the cursor moves past
// what was read. A text that is no number gives 0.
int CharToInt(char** cursor);

// The decimal text; 0 gives "0" with zeroDigit, else an empty text.
AnsiString IntToAnsi(int value, bool zeroDigit);
AnsiString DWORDToAnsi(unsigned long value, bool zeroDigit);
// value right-aligned in width characters (AlignIntToChar); a negative
// width gives an empty text.
AnsiString IntToAnsiAlign(int value, int width, char fill);

// DoubleToText with the digit 0 for zero.
AnsiString Double_Txt(double value, int decimals);
// As Double_Txt, but zero gives an empty text and the separator written is
// separator.
AnsiString DoubleToAnsi(double value, int decimals, char separator);
// DoubleToText with minDecimals; zero gives "0" with zeroDigit, else an
// empty text.
AnsiString DoubleToAnsi(double value, int decimals, int minDecimals, bool zeroDigit);
