#pragma once
// Versions of the package as comparable numbers.
#include "rtl/AnsiString.h"
#include "rtl/Exception.h"

#include <cstdint>

// a.b.c[.d] as one number, a in the top byte down to d in the low byte, each
// part cut to its low 8 bits. A missing d is 0, a d that is not a number 255,
// more than four parts give 0. Raises EConvertError when a, b or c is not an
// integer.
uint32_t VersionToNumber(const AnsiString& version);
