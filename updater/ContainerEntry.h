#pragma once
// One item of the appended container, as its entry in the entry table
// describes it. Filled by the index reader.
#include "rtl/AnsiString.h"

#include <cstdint>

struct ContainerEntry {
    uint32_t Kind = 0;
};
