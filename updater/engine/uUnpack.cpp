#include "updater/engine/uUnpack.h"

#include "rtl/FileStream.h"
#include "rtl/FileUtils.h"
#include "updater/engine/RunLog.h"
#include "updater/engine/Usum32.h"
#include "updater/uTexts.h"

#include "ui/Application.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t OutputChunk = 1u << 20; // inflated bytes written at a time
constexpr size_t InputChunk = 256 * 1024; // compressed bytes read at a time
// The inflated bytes in flight between the two threads.
constexpr size_t AheadSlots = 16;

// Why a payload cannot be inflated, as a text number (and zlib's own
// words); the text itself is looked up on the window's thread.
struct InflateFault {
    int Text;
    AnsiString Zlib;
};

AnsiString FaultText(const InflateFault& fault)
{
    if (fault.Text == 1208)
        return FormatText1(1208, "zlib: " + fault.Zlib);
    return LoadLangStr(fault.Text);
}

// An inflate over the container stream from its current position, reading
// through the caller's buffer. Raises InflateFault.
class Inflater {
public:
    Inflater(TFileStream& in, std::vector<unsigned char>& input) : in_(in), input_(input)
    {
        if (inflateInit2(&z_, 15) != Z_OK)
            throw InflateFault{1204, {}};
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
                    throw InflateFault{1206, {}};
                z_.next_in = input_.data();
                z_.avail_in = uInt(n);
            }
            int ret = inflate(&z_, Z_NO_FLUSH);
            if (ret == Z_STREAM_END)
                ended_ = true;
            else if (ret != Z_OK)
                throw InflateFault{1208, z_.msg ? z_.msg : "data error"};
        }
        return count - z_.avail_out;
    }
    // All that was expected is out: the stream must end right here.
    void ExpectEnd()
    {
        unsigned char probe;
        if (Read(&probe, 1) != 0 || !ended_)
            throw InflateFault{1210, {}};
    }

private:
    TFileStream& in_;
    std::vector<unsigned char>& input_;
    z_stream z_{};
    bool ended_ = false;
};

enum class PayloadEnd { Whole, Short, Stopped };

// The payload of the container in, inflated in pieces of at most
// OutputChunk bytes, the same on either thread: each piece goes into the
// buffer take() gives (null: stop here) and is handed on by give(n); n is 0
// once when the stream ends before its size. Raises InflateFault.
template <class Take, class Give>
PayloadEnd InflatePayload(TFileStream& in, std::vector<unsigned char>& input, const PayloadRef& payload, Take take,
                          Give give)
{
    in.SetPosition(payload.Position);
    Inflater inflater(in, input);
    for (uint32_t remaining = payload.Size; remaining > 0;) {
        unsigned char* buffer = take();
        if (!buffer)
            return PayloadEnd::Stopped;
        const size_t n = inflater.Read(buffer, std::min<size_t>(remaining, OutputChunk));
        give(n);
        if (n == 0)
            return PayloadEnd::Short;
        remaining -= uint32_t(n);
    }
    inflater.ExpectEnd();
    return PayloadEnd::Whole;
}

} // namespace

// The second thread: inflates the planned payloads in order into a ring
// of AheadSlots buffers of OutputChunk bytes, each piece exactly what one
// Read of the window's thread would give, so the file gets the same writes.
class InflateAhead {
public:
    struct Piece {
        enum Kind { Data, End, Short, Fault } What = Data;
        size_t Slot = 0, Size = 0;
        InflateFault Why{};
    };

    // Raises the file stream's error when the container cannot be opened.
    InflateAhead(const AnsiString& container, std::vector<PayloadRef> plan)
        : plan_(std::move(plan)), in_(container, fmOpenRead | fmShareDenyWrite)
    {
        slots_.resize(AheadSlots);
        for (size_t i = 0; i < AheadSlots; ++i) {
            slots_[i].resize(OutputChunk);
            free_.push_back(i);
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~InflateAhead()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    InflateAhead(const InflateAhead&) = delete;
    InflateAhead& operator=(const InflateAhead&) = delete;

    // True when the payload asked for is the next one planned.
    bool Matches(uint32_t position, uint32_t size) const
    {
        return next_ < plan_.size() && plan_[next_].Position == position && plan_[next_].Size == size;
    }

    // The next piece, waiting for it with the window answering.
    Piece Next()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (ready_.empty()) {
            changed_.wait_for(lock, std::chrono::milliseconds(20));
            if (ready_.empty()) {
                lock.unlock();
                Application->ProcessMessagesEvery(RunPumpIntervalMs);
                lock.lock();
            }
        }
        Piece piece = ready_.front();
        ready_.pop_front();
        if (piece.What != Piece::Data)
            ++next_;
        return piece;
    }
    const unsigned char* Bytes(const Piece& piece) const { return slots_[piece.Slot].data(); }
    void Release(const Piece& piece)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            free_.push_back(piece.Slot);
        }
        changed_.notify_all();
    }

private:
    void Push(const Piece& piece)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ready_.push_back(piece);
        }
        changed_.notify_all();
    }
    // A free buffer, or false when the run stops the thread.
    bool Acquire(size_t& slot)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || !free_.empty(); });
        if (stop_)
            return false;
        slot = free_.front();
        free_.pop_front();
        return true;
    }

    void Run()
    {
        std::vector<unsigned char> input(InputChunk);
        for (const PayloadRef& payload : plan_) {
            size_t slot = 0;
            bool holding = false;
            try {
                const PayloadEnd end = InflatePayload(
                    in_, input, payload,
                    [&]() -> unsigned char* {
                        if (!Acquire(slot))
                            return nullptr;
                        holding = true;
                        return slots_[slot].data();
                    },
                    [&](size_t n) {
                        holding = false;
                        if (n == 0)
                            Release({Piece::Data, slot, 0, {}});
                        else
                            Push({Piece::Data, slot, n, {}});
                    });
                if (end == PayloadEnd::Stopped)
                    return;
                Push({end == PayloadEnd::Short ? Piece::Short : Piece::End, 0, 0, {}});
            } catch (const InflateFault& fault) {
                if (holding)
                    Release({Piece::Data, slot, 0, {}});
                Push({Piece::Fault, 0, 0, fault});
            } catch (const std::exception&) {
                // The container cannot be read there.
                if (holding)
                    Release({Piece::Data, slot, 0, {}});
                Push({Piece::Fault, 0, 0, {1206, {}}});
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_)
                return;
        }
    }

    const std::vector<PayloadRef> plan_;
    TFileStream in_; // the container, the second thread's own
    std::vector<std::vector<unsigned char>> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<size_t> free_;
    std::deque<Piece> ready_;
    bool stop_ = false;
    size_t next_ = 0; // the window's thread's own
    std::thread thread_;
};

void StartInflateAhead(UpdateJob& job, std::vector<PayloadRef> plan)
{
    job.Ahead.reset();
    if (plan.empty() || !job.ContainerStream)
        return;
    try {
        job.Ahead = std::make_shared<InflateAhead>(job.ContainerStream->FileName(), std::move(plan));
    } catch (const std::exception&) {
        // Then every item is inflated on the window's thread, as before.
    }
}

void StopInflateAhead(UpdateJob& job) { job.Ahead.reset(); }

namespace {

// The payload from the second thread, piece by piece, into the file.
bool TakeInflatedAhead(InflateAhead& ahead, TFileStream& out)
{
    for (;;) {
        const InflateAhead::Piece piece = ahead.Next();
        switch (piece.What) {
        case InflateAhead::Piece::Data: {
            struct Back {
                InflateAhead& ahead;
                const InflateAhead::Piece& piece;
                ~Back() { ahead.Release(piece); }
            } back{ahead, piece};
            out.WriteBuffer(ahead.Bytes(piece), piece.Size);
            break;
        }
        case InflateAhead::Piece::End:
            return true;
        case InflateAhead::Piece::Short:
            return false;
        case InflateAhead::Piece::Fault:
            throw EZDecompressionError(FaultText(piece.Why));
        }
    }
}

} // namespace

bool InflateEntryToFile(UpdateJob& job, const AnsiString& fileName, uint32_t position, uint32_t expectedSize)
{
    TFileStream out(fileName, fmCreate);
    return InflateEntryToStream(job, out, position, expectedSize);
}

bool InflateEntryToStream(UpdateJob& job, TFileStream& out, uint32_t position, uint32_t expectedSize)
{
    if (job.Ahead && job.Ahead->Matches(position, expectedSize)) {
        try {
            return TakeInflatedAhead(*job.Ahead, out);
        } catch (...) {
            // The run ends with this item; nothing more is needed ahead.
            job.Ahead.reset();
            throw;
        }
    }
    // Asked out of the planned order: from here on on this thread alone.
    job.Ahead.reset();
    // One pair of buffers for the whole run: fresh memory for every item
    // cost more than the inflating itself.
    InflateBuffers& buffers = job.Inflate;
    if (buffers.Input.empty()) {
        buffers.Input.resize(InputChunk);
        buffers.Output.resize(OutputChunk);
    }
    try {
        const PayloadEnd end = InflatePayload(
            *job.ContainerStream, buffers.Input, {position, expectedSize}, [&] { return buffers.Output.data(); },
            [&](size_t n) {
                if (n > 0)
                    out.WriteBuffer(buffers.Output.data(), n);
            });
        return end == PayloadEnd::Whole;
    } catch (const InflateFault& fault) {
        throw EZDecompressionError(FaultText(fault));
    }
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
    // The name is free now: the file is made new, and its sum is read back
    // through the same handle.
    TFileStream out(targetPath, fmCreateNew);
    try {
        InflateEntryToStream(job, out, entry.PayloadPos(), entry.DstSize);
    } catch (const EZDecompressionError&) {
        return LogFailure(LoadLangStr(1154));
    }

    RunLog().AddLogLine(FormatText1(1010, targetPath), lfStep);
    uint32_t sum = 0;
    if (!Sum32Range(out, sum, 0, 0))
        return LogFailure(FormatText1(1036, targetPath));
    if (sum != entry.DstSum || out.Size() != int64_t(entry.DstSize))
        return LogFailure(LoadLangStr(1156));
    return true;
}
