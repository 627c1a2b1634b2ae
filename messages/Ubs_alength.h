#pragma once
// Lengths of counted texts up to a delimiter. A length of 0 is measured; the
// scan also ends at a zero byte. A null text gives 0.

// Bytes before the first d1 or d2 (or the whole length).
int fstLenDelimiter(const char* text, int len, char d1, char d2);
// 1-based position of the first byte of the zero-terminated set delims; 0
// when there is none (unlike the form above, which gives the length).
int fstLenDelimiter(const char* text, int len, const char* delims);
