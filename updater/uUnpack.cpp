/*
 * Unpacks one container entry into a file. UnpackEntryToFile first removes any old file at the
 * target. InflateEntryToFile then seeks the shared container stream to the entry's payload and,
 * through Inflater, inflates exactly the expected number of bytes. Finally the written file's sum
 * and size are checked against the entry. Corrupt or truncated compressed data surfaces as
 * EZDecompressionError, which the unpack step logs as a failure.
 */
#include "updater/uUnpack.h"

#include "rtl/FileStream.h"
#include "rtl/FileUtils.h"
#include "updater/Usum32.h"
#include "updater/uMain.h"
#include "updater/uTexts.h"

#include <algorithm>
#include <vector>
#include <zlib.h>

namespace {

constexpr uint32_t MaxChunk = 1u << 20;  // output buffer
constexpr size_t InputChunk = 64 * 1024; // compressed bytes read at a time

// An inflate over the container stream from its current position.
class Inflater {
public:
    explicit Inflater(TFileStream& in) : in_(in), input_(InputChunk)
    {
        // Window bits 15 selects zlib-wrapped data, so a header and trailing checksum are expected
        // around the deflate stream.
        if (inflateInit2(&z_, 15) != Z_OK)
            throw EZDecompressionError("zlib: inflateInit2 failed");
    }
    ~Inflater() { inflateEnd(&z_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Fills up to count bytes; fewer only when the stream has ended.
    size_t Read(unsigned char* out, size_t count)
    {
        z_.next_out = out;
        z_.avail_out = uInt(count);
        // Input left over in z_ carries into the next Read call, so a chunk read from the
        // container is never dropped between calls.
        while (z_.avail_out > 0 && !ended_) {
            if (z_.avail_in == 0) {
                size_t n = in_.Read(input_.data(), input_.size());
                if (n == 0)
                    throw EZDecompressionError("zlib: unexpected end of the stream");
                z_.next_in = input_.data();
                z_.avail_in = uInt(n);
            }
            int ret = inflate(&z_, Z_NO_FLUSH);
            if (ret == Z_STREAM_END)
                ended_ = true;
            else if (ret != Z_OK)
                throw EZDecompressionError(AnsiString("zlib: ") + (z_.msg ? z_.msg : "data error"));
        }
        // The bytes produced are the requested count less the output space zlib left unfilled.
        return count - z_.avail_out;
    }
    bool Ended() const { return ended_; }

private:
    TFileStream& in_;
    std::vector<unsigned char> input_;
    z_stream z_{};
    bool ended_ = false;
};

} // namespace

bool InflateEntryToFile(UpdateJob& job, const AnsiString& fileName, uint32_t position, uint32_t expectedSize)
{
    TFileStream& container = *job.ContainerStream;
    container.SetPosition(position);
    TFileStream out(fileName, fmCreate);
    Inflater inflater(container);
    // The buffer is capped at 1 MiB: an entry of 300 bytes gets a 300-byte buffer, one of 5 MiB is
    // written in five 1 MiB passes.
    std::vector<unsigned char> buffer(std::min(expectedSize, MaxChunk));
    uint32_t remaining = expectedSize;
    while (remaining > 0) {
        size_t n = inflater.Read(buffer.data(), std::min<size_t>(remaining, buffer.size()));
        if (n == 0)
            break;
        out.WriteBuffer(buffer.data(), n);
        remaining -= uint32_t(n);
    }
    // The stream ended before expectedSize bytes came out.
    if (remaining > 0)
        return false;
    // All that was expected is written: the stream must end right here.
    unsigned char probe;
    // A stream that still yields output, or has not yet reached its end marker, does not match the
    // entry's recorded size.
    if (inflater.Read(&probe, 1) != 0 || !inflater.Ended())
        throw EZDecompressionError("zlib: the stream holds more data than expected");
    return true;
}

bool UnpackEntryToFile(UpdateJob& job, const ContainerEntry& entry, const AnsiString& targetPath)
{
    LogLevelScope level;

    if (FileExists(targetPath)) {
        if (!DeleteFile(targetPath)) {
            FLog->AddLogLine(FormatText1(1022, targetPath), lfError);
            return false;
        }
        FLog->AddLogLine(FormatText1(1138, targetPath), lfStep);
    }
    FLog->AddLogLine(FormatText1(1152, targetPath), lfStep);
    try {
        InflateEntryToFile(job, targetPath, entry.PayloadPos(), entry.DstSize);
    } catch (const EZDecompressionError&) {
        return LogFailure(LoadLangStr(1154));
    }
    if (!FileExists(targetPath))
        return LogFailure(LoadLangStr(1154));

    FLog->AddLogLine(FormatText1(1010, targetPath), lfStep);
    uint32_t sum = 0, size = 0;
    if (!Sum32File(targetPath, sum, size))
        return LogFailure(FormatText1(1036, targetPath));
    // A short inflate also ends here, through the size comparison.
    if (sum != entry.DstSum || size != entry.DstSize)
        return LogFailure(LoadLangStr(1156));
    return true;
}
