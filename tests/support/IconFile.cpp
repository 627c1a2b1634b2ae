#include "IconFile.h"

#include "TempFolder.h"
#include "rtl/LittleEndian.h"

namespace {

constexpr int Side = 16;
constexpr uint32_t DirectorySize = 6 + 16;   // the file's header and its one entry
constexpr uint32_t InfoHeaderSize = 40;      // BITMAPINFOHEADER
constexpr uint32_t ColourBytes = Side * Side * 4;
constexpr uint32_t MaskBytes = Side * 4;     // rows of 16 bits, padded to 4 bytes

void Put8(AnsiString& s, uint32_t v) { s += char(uint8_t(v)); }
void Put16(AnsiString& s, uint32_t v) { s += LeBytes(v, 2); }
void Put32(AnsiString& s, uint32_t v) { s += LeBytes(v, 4); }

} // namespace

void WriteIconFile(const AnsiString& file, const std::function<uint32_t(int x, int y)>& pixel)
{
    const uint32_t imageBytes = InfoHeaderSize + ColourBytes + MaskBytes;
    AnsiString bytes;
    // Header: reserved, type 1 (icon), one image.
    Put16(bytes, 0);
    Put16(bytes, 1);
    Put16(bytes, 1);
    // Entry: width, height, no palette, reserved, planes, bits, size, offset.
    Put8(bytes, Side);
    Put8(bytes, Side);
    Put8(bytes, 0);
    Put8(bytes, 0);
    Put16(bytes, 1);
    Put16(bytes, 32);
    Put32(bytes, imageBytes);
    Put32(bytes, DirectorySize);
    // The image: a bitmap header of twice the height (colour and mask),
    // colour rows bottom-up, then the mask (1: transparent).
    Put32(bytes, InfoHeaderSize);
    Put32(bytes, Side);
    Put32(bytes, Side * 2);
    Put16(bytes, 1);
    Put16(bytes, 32);
    Put32(bytes, 0);
    Put32(bytes, ColourBytes + MaskBytes);
    Put32(bytes, 0);
    Put32(bytes, 0);
    Put32(bytes, 0);
    Put32(bytes, 0);
    for (int y = Side - 1; y >= 0; --y)
        for (int x = 0; x < Side; ++x)
            Put32(bytes, pixel(x, y));
    for (int y = Side - 1; y >= 0; --y) {
        uint32_t row = 0;
        for (int x = 0; x < Side; ++x)
            if ((pixel(x, y) >> 24) == 0)
                row |= 0x8000u >> x;
        Put8(bytes, row >> 8);
        Put8(bytes, row);
        Put16(bytes, 0);
    }
    WriteBytes(file, bytes);
}
