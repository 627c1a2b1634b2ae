#pragma once
// The writes of one change to a record file, kept behind the file's end
// until they are in place.
//
// A change to a record file in place (an edit, an append, a cleared logical
// file) writes its new records where nothing refers to them yet (behind
// FileLen), and then changes bytes that the readers follow: next fields,
// Start and Len, FileLen, an end record. Those in-place writes are gathered
// and written first as one block behind everything in use, together with
// the checksum of the new records they rely on; once that block is on the
// disk they are made in place, and once they are on the disk the block is
// cut off again. A power loss before the block is whole leaves the file as
// it was (the new records are dead space, the block belongs to nothing); a
// power loss after it leaves a whole block at the file's end, which the
// next opening of the file carries out (datafiles/Dwfile.cpp), so that the
// change is made whole.
//
// The block, little-endian, at the file's end:
//   writes    each: u32 offset, u16 count, count bytes
//   u32 WritesLen  bytes of the writes above
//   u32 NewStart   the new records the writes rely on: their first byte,
//   u32 NewLen     their length (0: none)
//   u32 NewCrc     and the CRC-32 of their bytes
//   u32 BlockCrc   CRC-32 of the writes and the four fields above
//   8 bytes        PendingMark
// Nothing of it lies inside the data in use: readers of the format never see
// it, and a writer that does not know it overwrites it like any dead space.
//
// What a change of the library writes, and so all a block may hold: at most
// MaxChangeWrites writes, none of them empty, of MaxChangeBytes bytes in
// all. The largest edits write a record's data (at most 20,000 bytes) or a
// simple file's new record and end record, and a handful of 4- to 8-byte
// fields; a raw WriteBuf of more than MaxChangeBytes goes in several
// changes. Nor does it write a block right behind bytes that end with
// PendingMark (it puts eight zeros between), so blocks never stack. A block
// outside these limits was not written by the library and is never read,
// let alone carried out: so the cost of looking at a file's end stays that
// of reading one such block, whatever its trailer claims.
#include "rtl/AnsiString.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct PendingWrite {
    uint32_t At = 0;
    AnsiString Bytes;
};

struct PendingChange {
    std::vector<PendingWrite> Writes;
    uint32_t NewStart = 0;
    uint32_t NewLen = 0;
    uint32_t NewCrc = 0;
};

inline constexpr char PendingMark[8] = {'Q', 'I', 'R', 'P', 'E', 'N', 'D', '1'};
inline constexpr uint32_t LenPendingTrailer = 5 * 4 + sizeof PendingMark;

inline constexpr size_t MaxChangeWrites = 64;
inline constexpr size_t MaxChangeBytes = 1024 * 1024;
// A write's own header: u32 offset, u16 count.
inline constexpr size_t LenPendingWriteHead = 6;
// A write of the block holds at most this many bytes.
inline constexpr size_t MaxPendingWrite = 0xFFFF;
inline constexpr uint64_t MaxPendingWritesLen = MaxChangeWrites * LenPendingWriteHead + MaxChangeBytes;

// Whether a change's writes lie within the limits above.
bool IsChangeSized(const std::vector<PendingWrite>& writes);

uint32_t Crc32Of(const char* data, size_t count, uint32_t crc = 0);

// The block as it goes behind the file's end.
AnsiString EncodePendingChange(const PendingChange& change);

// Reads count bytes at a file position into data; false when they are not
// all there.
using PendingReader = std::function<bool(uint64_t at, char* data, size_t count)>;

// The change whose whole block ends a file of size bytes, with the position
// where the block starts; nullopt when the file does not end with a whole
// block within the limits above, or when a write of it or the new records
// it claims would reach into the block. The trailer is read and checked
// first; nothing larger than the limits is read, and none of the new records.
struct FoundChange {
    PendingChange Change;
    uint64_t BlockStart = 0;
    bool OnDisk = false; // its writer's flush of the block returned: no other is needed
};
std::optional<FoundChange> FindPendingChange(uint64_t size, const PendingReader& read);
// Whether the new records a change relies on are all on the disk, as their
// checksum has them: a write leading to them is made only together with
// them. This reads them all, so it comes after every cheaper check.
bool NewRecordsAreWhole(const PendingChange& change, const PendingReader& read);
// The CRC-32 of count bytes at a position; nullopt when they are not all there.
std::optional<uint32_t> Crc32OfRange(uint64_t at, uint64_t count, const PendingReader& read);
