#pragma once
// Byte-cursor readers: each reads a value at *cursor from memory and moves
// the cursor past it. Numbers in buffers are little-endian. The readers
// without an end pointer check no bounds: the buffer must hold what they read.
#include "rtl/AnsiString.h"

#include <cstdint>

uint8_t LoadByte(char** cursor);
uint16_t LoadWord(char** cursor);
uint32_t LoadDword(char** cursor);
int32_t LoadInt(char** cursor);
float LoadFloat(char** cursor);
double LoadDouble(char** cursor);

// A u16 length n, then n bytes; the cursor moves by 2 + n.
AnsiString LoadText(char** cursor);
void LoadText(char** cursor, AnsiString* text);
// The same for a buffer that ends at end: the text takes no byte at or past
// end (a length that runs past it is cut to what remains) and the cursor
// never moves past end.
AnsiString LoadText(char** cursor, const char* end);

// The characters before the first NUL, stop1 or stop2 (stop2 0: none); with
// skip set the cursor also steps over a stop1 that ended the text.
AnsiString LoadSubString(char** cursor, char stop1, char stop2, bool skip);

// An optional "-" and decimal digits, at most 29 characters; no digits
// give 0; values beyond 32 bits are clamped.
int LoadIntNumeric(char** cursor);
// An optional sign, digits and at most one separator (taken as the decimal
// point); *decimals, when given and a separator was read, gets the number
// of characters read after it. Nothing read gives 0.
double LoadDoubleNumeric(char** cursor, char separator, int* decimals);
// An optional sign and digits; count grows by one for every digit read.
double LoadDoubleNumeric(char** cursor, int& count);
