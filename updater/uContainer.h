#pragma once
// Where the appended container begins in the container file: behind the
// executable image, whose end the PE section headers give.
#include "rtl/FileStream.h"

#include <cstdint>

// Sets fileSize to the stream's size (low 32 bits) and returns the end of the
// executable image: the first section's raw-data offset plus the raw sizes of
// the ordinary section headers, up to the first one that is not ordinary.
// 0 when it cannot be computed (a stream under 4 bytes, headers cut short).
// A result equal to fileSize means nothing lies behind the image. Never
// raises; leaves the stream at position 0.
uint32_t FindContainerStart(TFileStream& stream, uint32_t& fileSize);
