#pragma once
// Searches in counted texts. Positions are 1-based, 0 is "not found"; a null
// text gives 0 and writes nothing. Bytes are compared as bytes.

// The first equal byte of the first len bytes; a negative len searches the
// first -len bytes backwards and gives the last equal byte. Length 0 gives 0.
int fstIsSimbol(const unsigned char* text, int len, unsigned char c);
// 1-based index of the first of the size/4 32-bit values equal to value.
int fstDWFind(const unsigned char* array, int size, unsigned long value);
// First position of sub in text; a length of 0 is measured.
int fstFindSubstr(const char* text, const char* sub, int textLen, int subLen);
// Length of the text before the first byte of the zero-terminated set delims
// (or before a zero byte, or all of it); *pos receives the delimiter's
// position or 0. A text that is empty after measuring leaves *pos alone.
int fstFindDelimiter(const char* text, int len, const char* delims, int* pos);
