#include "updater/uContainer.h"

#include <exception>

namespace {

// DOS header
constexpr int DosHeaderSize = 64;
constexpr int DosLfaNew = 60;
// PE signature, file header and a 32-bit optional header, read in one piece;
// only file-header fields are used, so a 64-bit image reads the same way.
constexpr int PeHeadersSize = 248;
constexpr int PeNumberOfSections = 6;
constexpr int PeSizeOfOptionalHeader = 20;
constexpr int PeOptionalHeader = 24;
// Section header
constexpr int SectionHeaderSize = 40;
constexpr int SecSizeOfRawData = 16;
constexpr int SecPointerToRawData = 20;
constexpr int SecPointerToRelocations = 24;
constexpr int SecPointerToLinenumbers = 28;
constexpr int SecNumberOfRelocations = 32;
constexpr int SecNumberOfLinenumbers = 34;
constexpr int SecCharacteristics = 36;

uint32_t U16(const unsigned char* p, int at) { return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8; }
uint32_t U32(const unsigned char* p, int at) { return U16(p, at) | U16(p, at + 2) << 16; }

// A header that a linker writes for an image section; object-file leftovers
// (relocations, line numbers) or empty characteristics end the image.
bool IsOrdinarySection(const unsigned char* h)
{
    return U32(h, SecPointerToRelocations) == 0 && U32(h, SecPointerToLinenumbers) == 0 &&
           U16(h, SecNumberOfRelocations) == 0 && U16(h, SecNumberOfLinenumbers) == 0 &&
           U32(h, SecCharacteristics) != 0;
}

uint64_t ImageEnd(TFileStream& stream)
{
    unsigned char dos[DosHeaderSize];
    stream.SetPosition(0);
    stream.ReadBuffer(dos, sizeof dos); // raises when short: no image, result 0
    uint64_t lfaNew = U32(dos, DosLfaNew);

    unsigned char pe[PeHeadersSize];
    stream.SetPosition(int64_t(lfaNew));
    stream.ReadBuffer(pe, sizeof pe);
    uint32_t sections = U16(pe, PeNumberOfSections);
    uint64_t tablePos = lfaNew + PeOptionalHeader + U16(pe, PeSizeOfOptionalHeader);

    uint64_t firstRaw = 0;
    uint64_t total = 0;
    unsigned char h[SectionHeaderSize];
    stream.SetPosition(int64_t(tablePos));
    for (uint32_t i = 0; i < sections; ++i) {
        stream.ReadBuffer(h, sizeof h);
        if (firstRaw == 0)
            firstRaw = U32(h, SecPointerToRawData);
        // The headers behind the first odd one are never read.
        if (!IsOrdinarySection(h))
            break;
        total += U32(h, SecSizeOfRawData);
    }
    return firstRaw + total;
}

} // namespace

uint32_t FindContainerStart(TFileStream& stream, uint32_t& fileSize)
{
    uint64_t result = 0;
    try {
        int64_t size = stream.Size();
        fileSize = uint32_t(size);
        if (size >= 4)
            result = ImageEnd(stream);
    } catch (const std::exception&) {
        result = 0;
    }
    try {
        stream.SetPosition(0);
    } catch (const std::exception&) {
    }
    // A start that does not fit the trailer's 32-bit positions is no start.
    return result > UINT32_MAX ? 0 : uint32_t(result);
}
