#pragma once
// The package's configuration record: a 1492-byte block kept byte for byte
// as the file holds it, followed by ten texts.
#include "rtl/AnsiString.h"

#include <cstdint>

class s_Cfg {
public:
    static constexpr int BlockSize = 1492;
    static constexpr int TextCount = 10;
    static constexpr int OfsLang = 19;

    uint8_t Block[BlockSize] = {};
    AnsiString Texts[TextCount];

    // Language of texts: 0 Ukrainian, any other value Russian.
    uint8_t Lang() const { return Block[OfsLang]; }
    void SetLang(uint8_t lang) { Block[OfsLang] = lang; }
};

extern s_Cfg Cfg;
