#pragma once
// A double packed into 9 bytes: the lead byte WDelim3 (0x03), then the 8
// bytes of the IEEE-754 value, little-endian. Zero bytes may occur.
#include "rtl/AnsiString.h"

inline constexpr int PackedDblSize = 9;

AnsiString DblToStr(double value);
// Writes the 9 bytes into buf (which holds at least 9) and returns 9.
int DblToStr(double value, char* buf);
// Reads the value behind the lead byte (not looked at) and moves the
// cursor 9 bytes on.
double StrToDbl(const char** cursor);
