#include "updater/engine/uUnpack.h"

#include "rtl/FileStream.h"
#include "rtl/FileUtils.h"
#include "updater/engine/RunLog.h"
#include "updater/engine/Usum32.h"
#include "updater/uTexts.h"

#include <algorithm>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t OutputChunk = 1u << 20; // inflated bytes written at a time
constexpr size_t InputChunk = 256 * 1024; // compressed bytes read at a time

// An inflate over the container stream from its current position, reading
// through the caller's buffer.
class Inflater {
public:
    Inflater(TFileStream& in, std::vector<unsigned char>& input) : in_(in), input_(input)
    {
        if (inflateInit2(&z_, 15) != Z_OK)
            throw EZDecompressionError(LoadLangStr(1204));
    }
    ~Inflater() { inflateEnd(&z_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Fills up to count bytes; fewer only when the stream has ended.
    size_t Read(unsigned char* out, size_t count)
    {
        z_.next_out = out;
        z_.avail_out = uInt(count);
        while (z_.avail_out > 0 && !ended_) {
            if (z_.avail_in == 0) {
                size_t n = in_.Read(input_.data(), input_.size());
                if (n == 0)
                    throw EZDecompressionError(LoadLangStr(1206));
                z_.next_in = input_.data();
                z_.avail_in = uInt(n);
            }
            int ret = inflate(&z_, Z_NO_FLUSH);
            if (ret == Z_STREAM_END)
                ended_ = true;
            else if (ret != Z_OK)
                throw EZDecompressionError(FormatText1(1208, AnsiString("zlib: ") + (z_.msg ? z_.msg : "data error")));
        }
        return count - z_.avail_out;
    }
    bool Ended() const { return ended_; }

private:
    TFileStream& in_;
    std::vector<unsigned char>& input_;
    z_stream z_{};
    bool ended_ = false;
};

} // namespace

bool InflateEntryToFile(UpdateJob& job, const AnsiString& fileName, uint32_t position, uint32_t expectedSize)
{
    TFileStream& container = *job.ContainerStream;
    container.SetPosition(position);
    TFileStream out(fileName, fmCreate);
    // One pair of buffers for the whole run: fresh memory for every item
    // cost more than the inflating itself.
    InflateBuffers& buffers = job.Inflate;
    if (buffers.Input.empty()) {
        buffers.Input.resize(InputChunk);
        buffers.Output.resize(OutputChunk);
    }
    Inflater inflater(container, buffers.Input);
    uint32_t remaining = expectedSize;
    while (remaining > 0) {
        size_t n = inflater.Read(buffers.Output.data(), std::min<size_t>(remaining, buffers.Output.size()));
        if (n == 0)
            break;
        out.WriteBuffer(buffers.Output.data(), n);
        remaining -= uint32_t(n);
    }
    if (remaining > 0)
        return false;
    // All that was expected is written: the stream must end right here.
    unsigned char probe;
    if (inflater.Read(&probe, 1) != 0 || !inflater.Ended())
        throw EZDecompressionError(LoadLangStr(1210));
    return true;
}

bool UnpackEntryToFile(UpdateJob& job, const ContainerEntry& entry, const AnsiString& targetPath)
{
    LogLevelScope level;

    if (FileExists(targetPath)) {
        if (!DeleteFile(targetPath)) {
            RunLog().AddLogLine(FormatText1(1022, targetPath), lfError);
            return false;
        }
        RunLog().AddLogLine(FormatText1(1138, targetPath), lfStep);
    }
    RunLog().AddLogLine(FormatText1(1152, targetPath), lfStep);
    try {
        InflateEntryToFile(job, targetPath, entry.PayloadPos(), entry.DstSize);
    } catch (const EZDecompressionError&) {
        return LogFailure(LoadLangStr(1154));
    }
    if (!FileExists(targetPath))
        return LogFailure(LoadLangStr(1154));

    RunLog().AddLogLine(FormatText1(1010, targetPath), lfStep);
    uint32_t sum = 0, size = 0;
    if (!Sum32File(targetPath, sum, size))
        return LogFailure(FormatText1(1036, targetPath));
    if (sum != entry.DstSum || size != entry.DstSize)
        return LogFailure(LoadLangStr(1156));
    return true;
}
