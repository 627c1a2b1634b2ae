#pragma once
// sum32, the updater's one checksum: the little-endian 32-bit words of the
// bytes added modulo 2^32, the last 1 to 3 bytes added singly as byte values.
// None of the routines logs or raises; they report through their results.
#include "rtl/AnsiString.h"
#include "rtl/FileStream.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// sum32 of bytes in memory: the running sum of a whole range split at
// multiples of 4 bytes is the sum of its pieces.
uint32_t Sum32Bytes(const void* data, size_t count, uint32_t sum = 0);

// The summing loop over any source of bytes: n bytes taken with read, which
// returns how many it delivered (fewer only at the end or on a failure).
using Sum32Source = std::function<size_t(void* buffer, size_t count)>;
bool Sum32Read(const Sum32Source& read, uint64_t n, uint32_t& sum);

// sum32 of the stream's bytes from offset up to size - tail. True when all
// were read; a short read among the words makes it false, one among the last
// 1 to 3 bytes only ends the sum there. sum holds the sum so far either way.
bool Sum32Range(TFileStream& stream, uint32_t& sum, uint32_t offset, uint32_t tail);

// The container file's trailer, its last 8 bytes: FileLength (u32) = the
// file's size, FileSum (u32) = sum32 of the bytes before FileLength + size.
inline constexpr int TrailerSize = 8;
// True when both agree with the stream; then the stream stands at 0.
bool CheckFileTrailer(TFileStream& stream);

// sum32 and size (low 32 bits) of a whole file, opened for reading while
// others may read and write it. False when it could not be opened or read;
// when it could not be opened the out-values are not set.
bool Sum32File(const AnsiString& fileName, uint32_t& sum, uint32_t& size);
