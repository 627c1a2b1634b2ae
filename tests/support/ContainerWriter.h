#pragma once
// Builders of container files for the tests: a synthetic PE image to stand in
// front, and the appended container (items, entry table, trailer) written
// field by field, little-endian, the way the container's maker writes it.
//
// Use: fill a ContainerWriter (Image, Items, versions, Builds), call Bytes()
// or Write(). Every derived value (entry fields, StoredSize/StoredSum,
// ItemWord, EntryCount, BackupSpace, GrowthSpace, length words, FileLength,
// FileSum) is computed unless its optional override is set; overrides and the
// hooks at the end break a container on purpose.
#include "rtl/AnsiString.h"
#include "updater/engine/ContainerEntry.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

// ---- synthetic PE image ------------------------------------------------

struct PeSection {
    uint32_t RawOffset = 0;  // PointerToRawData
    uint32_t RawSize = 0;    // SizeOfRawData
    uint32_t Characteristics = 0x60000020; // code, readable, executable
    uint32_t Relocations = 0;  // PointerToRelocations
    uint32_t Linenumbers = 0;  // PointerToLinenumbers
    uint16_t RelocationCount = 0;
    uint16_t LinenumberCount = 0;
    AnsiString Name = ".text"; // up to 8 bytes
};

struct PeImage {
    bool Pe64 = false;          // optional header of 240 bytes (PE32+) or 224 (PE32)
    uint32_t LfaNew = 0x80;     // e_lfanew
    uint32_t TimeDateStamp = 0; // the file header's time stamp (a build number)
    std::vector<PeSection> Sections;
    std::optional<uint16_t> SectionCount; // NumberOfSections, normally Sections.size()
};

// The image's bytes: headers, then every section's raw data (a byte pattern)
// at its RawOffset. The file ends at the furthest end of headers or raw data.
AnsiString BuildPeImage(const PeImage& pe);

// Sections back to back from 0x400, one per size, ordinary headers.
PeImage SimplePe(std::initializer_list<uint32_t> rawSizes, bool pe64 = false);

// ---- container -------------------------------------------------------------

// Item kinds: ikBinDiff ... ikPlaceholder of updater/engine/ContainerEntry.h.

// One item and its 48-byte entry. A kind-7 item is written as its kind byte
// and the 8 bytes of Filler; any other kind as kind, u16 name length, name,
// ItemWord and Payload.
struct ContainerItem {
    uint8_t Kind = ikAddRepl;
    AnsiString Name;
    AnsiString Payload; // stored as is: a zlib stream from the helpers below
    AnsiString Filler = AnsiString(8, '\0');
    // Entry fields; the zero fields at 8 and 24 are written as zero.
    uint32_t SrcSize = 0, SrcSum = 0, DiffSize = 0, DiffSum = 0, DstSize = 0, DstSum = 0;
    // Overrides; unset gives the right value (kind 7: StoredSize and
    // StoredSum 0, as the maker writes them; ItemWord: position + 45968).
    std::optional<uint32_t> StoredSize, StoredSum, ItemWord;
    std::optional<uint16_t> NameLength;
};

// zlib stream of the bytes (compress2, best compression: starts 78 DA).
AnsiString Deflate(const AnsiString& bytes);
// The zlib stream inflated; throws std::runtime_error when it is not one.
AnsiString Inflate(const AnsiString& stream, size_t size);

// The entry the updater reads for an item written at pos: kind, name and the
// six size and sum fields.
ContainerEntry EntryOf(const ContainerItem& item, uint32_t pos);

// ADDREPL: the whole new file; Src and Dst describe it.
ContainerItem WholeFileItem(const AnsiString& name, const AnsiString& content);
// ADDREPM: one variant (1, 2, ...) of a whole file, the number in DiffSum.
ContainerItem VariantItem(const AnsiString& name, const AnsiString& content, uint32_t variant);
// A difference kind (0 to 4): Src the old file, Diff the difference (the
// payload), Dst the new file.
ContainerItem DiffItem(uint8_t kind, const AnsiString& name, const AnsiString& oldFile,
                       const AnsiString& diff, const AnsiString& newFile);
// Kind 7: no name, no payload, an all-zero entry.
ContainerItem PlaceholderItem();

// Where Bytes() put things.
struct ContainerLayout {
    uint32_t ContainerStart = 0;
    std::vector<uint32_t> ItemPos;
    uint32_t EntryTablePos = 0;
    uint32_t EntryCountPos = 0; // the trailer's first field
    uint32_t FileSize = 0;
};

struct ContainerWriter {
    AnsiString Image; // the executable in front: BuildPeImage or a program file's bytes
    std::vector<ContainerItem> Items;
    AnsiString SourceVersion = "3.10.2";
    AnsiString TargetVersion = "3.10.3";
    std::vector<uint32_t> Builds; // pairs of build number and variant

    // Overrides of the trailer.
    std::optional<uint32_t> EntryCount, BackupSpace, GrowthSpace;
    std::optional<uint16_t> SourceLength, TargetLength, BuildCount;
    std::optional<uint32_t> FileLength, FileSum;
    // Called on everything before FileLength, before FileLength and FileSum
    // are computed: a change here keeps the file's sum right.
    std::function<void(AnsiString& body)> EditBody;
    // Bytes cut from the end after everything was computed.
    size_t Truncate = 0;

    AnsiString Bytes(ContainerLayout* layout = nullptr) const;
    void Write(const AnsiString& fileName, ContainerLayout* layout = nullptr) const;
};
