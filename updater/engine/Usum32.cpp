#include "updater/engine/Usum32.h"

#include "updater/engine/Uroutines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

static_assert(std::endian::native == std::endian::little, "words are summed as the host loads them");

namespace {

// Read size of the summing loop. Results do not depend on it: every block
// but the last is a whole number of words, and the short-read rules below
// reproduce reading 1024-byte blocks, then words, then bytes.
constexpr size_t ReadBlock = size_t(1) << 17; // stays in the cache between the read and the sum
constexpr uint64_t SumBlock = 1024;

uint32_t SumWords(const unsigned char* p, size_t words)
{
    // Independent lanes and plain loads: the compiler turns this into
    // vector adds.
    uint32_t lane[8] = {};
    size_t i = 0;
    for (; i + 8 <= words; i += 8)
        for (int k = 0; k < 8; ++k) {
            uint32_t w;
            std::memcpy(&w, p + 4 * (i + k), 4);
            lane[k] += w;
        }
    uint32_t sum = 0;
    for (uint32_t v : lane)
        sum += v;
    for (; i < words; ++i) {
        uint32_t w;
        std::memcpy(&w, p + 4 * i, 4);
        sum += w;
    }
    return sum;
}

} // namespace

uint32_t Sum32Bytes(const void* data, size_t count, uint32_t sum)
{
    auto* p = static_cast<const unsigned char*>(data);
    size_t words = count / 4;
    sum += SumWords(p, words);
    for (size_t i = words * 4; i < count; ++i)
        sum += p[i];
    return sum;
}

bool Sum32Read(const Sum32Source& read, uint64_t n, uint32_t& sum)
{
    sum = 0;
    const uint64_t blockPart = n / SumBlock * SumBlock; // read as 1024-byte blocks
    const uint64_t wordPart = n / 4 * 4;                // then as words, then bytes
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size_t(std::min<uint64_t>(ReadBlock, n)) + 1]);
    uint64_t done = 0;
    while (done < n) {
        size_t want = size_t(std::min<uint64_t>(ReadBlock, n - done));
        size_t got = read(buffer.get(), want);
        if (got >= want) {
            sum = Sum32Bytes(buffer.get(), want, sum);
            done += want;
            continue;
        }
        // Short read: count what the block-, word- and byte-wise reads
        // would have counted before they stopped.
        uint64_t have = done + got;
        uint64_t counted = have < blockPart  ? have / SumBlock * SumBlock
                           : have < wordPart ? have / 4 * 4
                                             : have;
        sum = Sum32Bytes(buffer.get(), size_t(counted - done), sum);
        return have >= wordPart;
    }
    return true;
}

bool Sum32Range(TFileStream& stream, uint32_t& sum, uint32_t offset, uint32_t tail)
{
    sum = 0;
    try {
        int64_t size = stream.Size();
        if (size < 0 || stream.Seek(offset, SeekOrigin::Begin) < 0)
            return false;
        int64_t n = size - int64_t(offset) - int64_t(tail);
        if (n <= 0)
            return true;
        return Sum32Read([&stream](void* buffer, size_t count) { return stream.Read(buffer, count); }, uint64_t(n),
                         sum);
    } catch (const std::exception&) {
        return false;
    }
}

bool CheckFileTrailer(TFileStream& stream)
{
    try {
        int64_t size = stream.Size();
        if (size < TrailerSize || stream.Seek(size - TrailerSize, SeekOrigin::Begin) < 0)
            return false;
        unsigned char field[4];
        if (stream.Read(field, 4) < 4)
            return false;
        uint32_t fileLength = LeU32(field);
        // Compared on the full size: a file of 4 GiB or more never passes.
        if (int64_t(fileLength) != size)
            return false;
        uint32_t sum = 0;
        if (!Sum32Range(stream, sum, 0, TrailerSize))
            return false;
        sum += uint32_t(size);
        if (stream.Seek(size - 4, SeekOrigin::Begin) < 0 || stream.Read(field, 4) < 4)
            return false;
        uint32_t fileSum = LeU32(field);
        stream.Seek(0, SeekOrigin::Begin);
        return fileSum == sum;
    } catch (const std::exception&) {
        return false;
    }
}

bool Sum32File(const AnsiString& fileName, uint32_t& sum, uint32_t& size)
{
    try {
        TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
        size = uint32_t(file.Size());
        return Sum32Range(file, sum, 0, 0);
    } catch (const std::exception&) {
        return false;
    }
}
