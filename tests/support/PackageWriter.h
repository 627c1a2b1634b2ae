#pragma once
// Builders of an installed package for the tests: its configuration file
// "CFG\cfg.qir" and its main program "EXE\qir.exe" with a chosen build
// number, plus any further files, written into a folder.
#include "rtl/AnsiString.h"

#include <cstdint>
#include <utility>
#include <vector>

// The configuration file: the 1492-byte block with the language byte (19),
// the version text (36, at most 10 bytes: a text of 10 has no terminator)
// and the variant byte (90), then ten empty texts.
AnsiString PackageCfgBytes(uint8_t lang, const AnsiString& version, uint8_t variant = 0);

// A main program whose PE file header carries build as its time stamp.
AnsiString MainProgramBytes(uint32_t build);

struct PackageWriter {
    uint8_t Lang = 1;                 // Russian
    AnsiString Version = "5-3.10.2";  // as the configuration record holds it
    uint8_t Variant = 0;              // the variant number less one
    uint32_t Build = 1700000000;
    // Further files: the name relative to the folder, and the bytes.
    std::vector<std::pair<AnsiString, AnsiString>> Files;

    // Writes the package into folder (ending in "\"), sub-folders included.
    void Write(const AnsiString& folder) const;
};
