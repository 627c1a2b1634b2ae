#pragma once
// Icon files for tests: one 16 x 16 picture of 32-bit colour with alpha,
// each pixel given by a function (0xAARRGGBB; alpha 0 is transparent).
#include "rtl/AnsiString.h"

#include <cstdint>
#include <functional>

constexpr uint32_t IconClear = 0x00000000;

void WriteIconFile(const AnsiString& file, const std::function<uint32_t(int x, int y)>& pixel);
