#pragma once
// Offsets of the executable image's headers that the updater reads (to find
// the container behind the image and the main program's build number) and
// that the tests' image builder writes. Little-endian, read byte by byte.
namespace PeFormat {

// DOS header
constexpr int DosHeaderSize = 64;
constexpr int DosLfaNew = 60;
// From the PE signature: the file header
constexpr int PeMachine = 4;
constexpr int PeNumberOfSections = 6;
constexpr int PeTimeDateStamp = 8;
constexpr int PeSizeOfOptionalHeader = 20;
constexpr int PeCharacteristics = 22;
constexpr int PeOptionalHeader = 24;
// The signature, the file header and a 32-bit optional header: read in one
// piece, as only file-header fields are used (a 64-bit image reads the same).
constexpr int PeHeadersSize = 248;
// Optional header
constexpr int OptMagic = 0;
constexpr int OptEntryPoint = 16;
constexpr int OptImageBase32 = 28;
constexpr int OptImageBase64 = 24;
constexpr int OptSectionAlignment = 32;
constexpr int OptFileAlignment = 36;
constexpr int OptSizeOfImage = 56;
constexpr int OptSizeOfHeaders = 60;
constexpr int OptSubsystem = 68;
constexpr int OptRvaCount32 = 92;
constexpr int OptRvaCount64 = 108;
// Section header
constexpr int SectionHeaderSize = 40;
constexpr int SecVirtualSize = 8;
constexpr int SecVirtualAddress = 12;
constexpr int SecSizeOfRawData = 16;
constexpr int SecPointerToRawData = 20;
constexpr int SecPointerToRelocations = 24;
constexpr int SecPointerToLinenumbers = 28;
constexpr int SecNumberOfRelocations = 32;
constexpr int SecNumberOfLinenumbers = 34;
constexpr int SecCharacteristics = 36;

} // namespace PeFormat
