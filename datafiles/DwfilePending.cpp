/*
 * Turns one change's in-place writes into a block that goes behind a file's end, and finds and
 * checks such a block again. EncodePendingChange lays out the writes, then the four trailer
 * fields, then a CRC over all of them, then PendingMark. FindPendingChange reads only the trailer
 * first, then bounds writesLen, checks the block CRC, parses the writes and rejects any that reach
 * into the block. NewRecordsAreWhole then checksums the new records through Crc32OfRange. Every
 * read goes through the caller's PendingReader.
 */
#include "datafiles/DwfilePending.h"

#include "rtl/LittleEndian.h"

#include <cstring>
#include <zlib.h>

uint32_t Crc32Of(const char* data, size_t count, uint32_t crc)
{
    // zlib counts in uInt: long runs go in pieces.
    while (count > 0) {
        // 0x40000000 fits any uInt, so no piece is truncated when size_t is wider.
        const uInt piece = count > 0x40000000u ? 0x40000000u : uInt(count);
        crc = uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(data), piece));
        data += piece;
        count -= piece;
    }
    return crc;
}

AnsiString EncodePendingChange(const PendingChange& change)
{
    AnsiString block;
    for (const PendingWrite& w : change.Writes)
        block += LeBytes(w.At, 4) + LeBytes(uint32_t(w.Bytes.size()), 2) + w.Bytes;
    const uint32_t writesLen = uint32_t(block.size());
    // These 16 bytes are the trailer's first four fields; FindPendingChange rebuilds them from the
    // trailer to recheck the CRC.
    block += LeBytes(writesLen, 4) + LeBytes(change.NewStart, 4) + LeBytes(change.NewLen, 4) +
             LeBytes(change.NewCrc, 4);
    block += LeBytes(Crc32Of(block.data(), block.size()), 4);
    block.append(PendingMark, sizeof PendingMark);
    return block;
}

bool IsChangeSized(const std::vector<PendingWrite>& writes)
{
    if (writes.empty() || writes.size() > MaxChangeWrites)
        return false;
    size_t bytes = 0;
    for (const PendingWrite& w : writes) {
        if (w.Bytes.empty() || w.Bytes.size() > MaxPendingWrite)
            return false;
        bytes += w.Bytes.size();
    }
    return bytes <= MaxChangeBytes;
}

std::optional<FoundChange> FindPendingChange(uint64_t size, const PendingReader& read)
{
    if (size < LenPendingTrailer)
        return std::nullopt;
    char trailer[LenPendingTrailer];
    if (!read(size - LenPendingTrailer, trailer, LenPendingTrailer) ||
        std::memcmp(trailer + LenPendingTrailer - sizeof PendingMark, PendingMark, sizeof PendingMark) != 0)
        return std::nullopt;
    const uint32_t writesLen = LeU32(trailer);
    // Checked before anything is allocated: a forged trailer cannot make the reader take more than
    // MaxPendingWritesLen bytes.
    if (writesLen > MaxPendingWritesLen || writesLen > size - LenPendingTrailer)
        return std::nullopt;
    FoundChange found;
    // For size 1000 and writesLen 100, the block starts at 1000 - 28 - 100 = 872.
    found.BlockStart = size - LenPendingTrailer - writesLen;
    // Blocks one behind another are no change of the library's: it puts
    // zeros between a block and bytes that end like one.
    char before[sizeof PendingMark];
    if (found.BlockStart >= sizeof before && read(found.BlockStart - sizeof before, before, sizeof before) &&
        std::memcmp(before, PendingMark, sizeof before) == 0)
        return std::nullopt;
    // The writes followed by the trailer's first 16 bytes: exactly the bytes the encoder's CRC
    // covered.
    AnsiString block(size_t(writesLen) + 16, '\0');
    if (writesLen && !read(found.BlockStart, block.data(), writesLen))
        return std::nullopt;
    std::memcpy(block.data() + writesLen, trailer, 16);
    if (Crc32Of(block.data(), block.size()) != LeU32(trailer + 16))
        return std::nullopt;
    PendingChange& change = found.Change;
    change.NewStart = LeU32(trailer + 4);
    change.NewLen = LeU32(trailer + 8);
    change.NewCrc = LeU32(trailer + 12);
    for (size_t at = 0; at < writesLen;) {
        // The write cap is checked while parsing, so a long run of tiny writes stops at the 65th.
        if (writesLen - at < LenPendingWriteHead || change.Writes.size() == MaxChangeWrites)
            return std::nullopt;
        PendingWrite w;
        w.At = LeU32(block.data() + at);
        const size_t count = LeU16(block.data() + at + 4);
        at += LenPendingWriteHead;
        // A write must end at or before BlockStart, so carrying it out never patches the block
        // itself.
        if (count > writesLen - at || uint64_t(w.At) + count > found.BlockStart)
            return std::nullopt;
        w.Bytes = block.substr(at, count);
        at += count;
        change.Writes.push_back(std::move(w));
    }
    if (!IsChangeSized(change.Writes))
        return std::nullopt;
    if (uint64_t(change.NewStart) + change.NewLen > found.BlockStart)
        return std::nullopt;
    return found;
}

bool NewRecordsAreWhole(const PendingChange& change, const PendingReader& read)
{
    const std::optional<uint32_t> crc = Crc32OfRange(change.NewStart, change.NewLen, read);
    return crc && *crc == change.NewCrc;
}

std::optional<uint32_t> Crc32OfRange(uint64_t at, uint64_t count, const PendingReader& read)
{
    // The buffer holds at most 256 KiB; for count 0 it is empty, the loop is skipped and the CRC
    // of nothing, 0, is returned.
    std::vector<char> piece(size_t(count < 256 * 1024 ? count : 256 * 1024));
    uint32_t crc = 0;
    while (count > 0) {
        const size_t n = size_t(count < piece.size() ? count : piece.size());
        if (!read(at, piece.data(), n))
            return std::nullopt;
        crc = Crc32Of(piece.data(), n, crc);
        at += n;
        count -= n;
    }
    return crc;
}
