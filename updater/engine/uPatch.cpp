#include "updater/engine/uPatch.h"

#include "rtl/DiskCalls.h"
#include "rtl/Exception.h"
#include "rtl/FileStream.h"
#include "rtl/FileUtils.h"
#include "rtl/Handle.h"
#include "updater/engine/RunLog.h"
#include "updater/engine/Uroutines.h"
#include "updater/engine/Usum32.h"
#include "updater/engine/uEdition.h"
#include "updater/engine/uUnpack.h"
#include "updater/uTexts.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <windows.h>

namespace {

// A read-only window over a file, moved along as the patch reads: the
// process's memory stays bounded whatever the file's size (a view of the
// whole file kept every page it touched). The file is open for reading with
// read sharing only, so nobody changes it under the window. The mapping is
// unnamed: two updaters of different packages may patch at the same time.
// An empty file gets no mapping (none of zero bytes can be made).
class FileWindow {
public:
    FileWindow() = default;
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;
    ~FileWindow() { Unmap(); }

    bool Open(const AnsiString& path)
    {
        file_ = UniqueHandle(CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        LARGE_INTEGER size;
        if (!file_ || !GetFileSizeEx(file_.Get(), &size))
            return false;
        size_ = uint64_t(size.QuadPart);
        if (size_ == 0)
            return true;
        mapping_ = UniqueHandle(CreateFileMappingW(file_.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        return bool(mapping_);
    }

    uint64_t Size() const { return size_; }

    // The bytes from pos on, at most want of them: fewer only at the
    // window's end (a caller of more loops), but never fewer than
    // min(want, SmallSpan) inside the file. Null when the view cannot be
    // made; pos + want must lie inside the file.
    const uint8_t* Span(uint64_t pos, uint64_t want, size_t& got)
    {
        const uint64_t need = std::min<uint64_t>(want, SmallSpan);
        if (!data_ || pos < base_ || pos + need > base_ + length_) {
            Unmap();
            base_ = pos & ~uint64_t(Granularity - 1);
            length_ = size_t(std::min<uint64_t>(WindowSize, size_ - base_));
            data_ = static_cast<const uint8_t*>(MapViewOfFile(mapping_.Get(), FILE_MAP_READ, DWORD(base_ >> 32),
                                                              DWORD(base_), length_));
            if (!data_)
                return nullptr;
        }
        got = size_t(std::min<uint64_t>(want, base_ + length_ - pos));
        return data_ + (pos - base_);
    }

    static constexpr size_t SmallSpan = 64;

private:
    static constexpr uint64_t Granularity = 64 * 1024; // the system's allocation granularity
    static constexpr size_t WindowSize = size_t(4) << 20;

    void Unmap()
    {
        if (data_)
            UnmapViewOfFile(data_);
        data_ = nullptr;
        length_ = 0;
    }

    UniqueHandle file_;
    UniqueHandle mapping_;
    const uint8_t* data_ = nullptr;
    uint64_t base_ = 0;
    size_t length_ = 0;
    uint64_t size_ = 0;
};

// The result is written through a buffer rather than a mapping: a full disk
// then fails a write instead of faulting inside a copy.
class ResultWriter {
public:
    ResultWriter(HANDLE file, const AnsiString& path) : file_(file), path_(path), buffer_(BufferSize) {}

    bool Put(const uint8_t* data, uint64_t count)
    {
        while (count > 0 && ok_) {
            if (used_ == 0 && count >= buffer_.size()) {
                // Long runs go to the file straight from their view.
                DWORD chunk = DWORD(std::min<uint64_t>(count, 1u << 30));
                ok_ = WriteAll(data, chunk);
                data += chunk;
                count -= chunk;
                continue;
            }
            size_t n = size_t(std::min<uint64_t>(count, buffer_.size() - used_));
            std::copy_n(data, n, buffer_.data() + used_);
            used_ += n;
            data += n;
            count -= n;
            if (used_ == buffer_.size())
                Flush();
        }
        return ok_;
    }

    bool Flush()
    {
        if (ok_ && used_ > 0)
            ok_ = WriteAll(buffer_.data(), DWORD(used_));
        used_ = 0;
        return ok_;
    }

private:
    static constexpr size_t BufferSize = 1 << 20;

    bool WriteAll(const uint8_t* data, DWORD count)
    {
        while (count > 0) {
            DWORD put = 0;
            if (!Disk::Write(path_, file_, data, count, put) || put == 0)
                return false;
            data += put;
            count -= put;
        }
        return true;
    }

    HANDLE file_;
    const AnsiString& path_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    bool ok_ = true;
};

struct PatchBlock {
    int32_t Displacement;
    uint32_t LiteralLength;
    uint32_t CopyLength;
};

// The block at index, read through the difference's window over its block
// table; false when the view cannot be made.
bool BlockAt(FileWindow& blocks, uint64_t index, PatchBlock& block)
{
    size_t got = 0;
    const uint8_t* p = blocks.Span(BdtLayout::Blocks + index * BdtLayout::BlockSize, BdtLayout::BlockSize, got);
    if (!p)
        return false;
    block = {int32_t(LeU32(p + BdtLayout::Displacement)), LeU32(p + BdtLayout::LiteralLength),
             LeU32(p + BdtLayout::CopyLength)};
    return true;
}

struct PatchPlan {
    uint32_t ResultSize = 0;
    uint32_t BlockCount = 0;
    uint64_t Tail = 0;
};

// Every field of the difference against the three sizes, so that applying it
// never reads or writes outside a file: the blocks lie inside the file, each
// copy inside the source, the blocks within the result, and the literal area
// holds exactly the literals and the tail.
bool CheckDifference(FileWindow& diff, uint64_t sourceSize, PatchPlan& plan)
{
    if (diff.Size() < BdtLayout::Blocks)
        return false;
    size_t got = 0;
    const uint8_t* head = diff.Span(0, BdtLayout::Blocks, got);
    if (!head)
        return false;
    plan.ResultSize = LeU32(head + BdtLayout::ResultSize);
    plan.BlockCount = LeU32(head + BdtLayout::BlockCount);
    uint64_t literalStart = BdtLayout::Blocks + uint64_t(plan.BlockCount) * BdtLayout::BlockSize;
    if (literalStart > diff.Size())
        return false;
    int64_t s = 0;
    uint64_t literals = 0, built = 0;
    for (uint64_t i = 0; i < plan.BlockCount; ++i) {
        PatchBlock b;
        if (!BlockAt(diff, i, b))
            return false;
        s += b.Displacement;
        if (s < 0 || uint64_t(s) + b.CopyLength > sourceSize)
            return false;
        s += b.CopyLength;
        literals += b.LiteralLength;
        built += uint64_t(b.LiteralLength) + b.CopyLength;
        if (built > plan.ResultSize)
            return false;
    }
    plan.Tail = plan.ResultSize - built;
    return literalStart + literals + plan.Tail == diff.Size();
}

// count bytes of the file from pos on to the result, window by window.
bool PutFrom(FileWindow& in, uint64_t pos, uint64_t count, ResultWriter& out)
{
    while (count > 0) {
        size_t got = 0;
        const uint8_t* p = in.Span(pos, count, got);
        if (!p || !out.Put(p, got))
            return false;
        pos += got;
        count -= got;
    }
    return true;
}

// The difference is read through two windows, one over its block table and
// one over its literals, so neither moves back and forth.
bool WriteResult(FileWindow& source, FileWindow& blocks, FileWindow& literals, const PatchPlan& plan,
                 ResultWriter& out)
{
    uint64_t l = BdtLayout::Blocks + uint64_t(plan.BlockCount) * BdtLayout::BlockSize;
    uint64_t s = 0;
    for (uint64_t i = 0; i < plan.BlockCount; ++i) {
        PatchBlock b;
        if (!BlockAt(blocks, i, b) || !PutFrom(literals, l, b.LiteralLength, out))
            return false;
        l += b.LiteralLength;
        s += int64_t(b.Displacement);
        if (!PutFrom(source, s, b.CopyLength, out))
            return false;
        s += b.CopyLength;
    }
    return PutFrom(literals, l, plan.Tail, out) && out.Flush();
}

bool SeekTo(HANDLE file, uint64_t pos)
{
    LARGE_INTEGER to;
    to.QuadPart = int64_t(pos);
    return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

bool SetFileEnd(HANDLE file, const AnsiString& path, uint64_t size)
{
    if (!SeekTo(file, size))
        return false;
    return Disk::SetEnd(path, file);
}

} // namespace

bool ApplyPatchFile(const AnsiString& sourcePath, const AnsiString& resultPath, const AnsiString& diffPath)
{
    FileWindow source, blocks, literals;
    if (!source.Open(sourcePath) || !blocks.Open(diffPath) || !literals.Open(diffPath))
        return false;
    PatchPlan plan;
    if (!CheckDifference(blocks, source.Size(), plan))
        return false;

    UniqueHandle result(Disk::Open(resultPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS));
    if (!result)
        return false;
    // The whole size is claimed first, so a disk that cannot hold the result
    // says so before anything is written.
    if (!SetFileEnd(result.Get(), resultPath, plan.ResultSize) || !SeekTo(result.Get(), 0))
        return false;
    ResultWriter out(result.Get(), resultPath);
    if (!WriteResult(source, blocks, literals, plan, out))
        return false;
    return SetFileEnd(result.Get(), resultPath, plan.ResultSize);
}

// ---- BINDIFF worker -------------------------------------------------------

namespace {

// The "checking" line, then the file against the entry's sum and size.
bool ProveFile(const AnsiString& path, uint32_t sum, uint32_t size)
{
    RunLog().AddLogLine(FormatText1(1010, path), lfStep);
    uint32_t actualSum = 0, actualSize = 0;
    if (!Sum32File(path, actualSum, actualSize))
        return LogFailure(FormatText1(1036, path));
    if (actualSum != sum || actualSize != size)
        return LogFailure(LoadLangStr(1156));
    return true;
}

bool ApplyBinaryDiffSteps(UpdateJob& job, const ContainerEntry& entry, const AnsiString& sourcePath,
                          const AnsiString& targetPath, const AnsiString& diffPath)
{
    if (FileExists(targetPath)) {
        if (!DeleteFile(targetPath)) {
            RunLog().AddLogLine(FormatText1(1022, targetPath), lfError);
            return false;
        }
        RunLog().AddLogLine(FormatText1(1138, targetPath), lfStep);
    }
    if (!ProveFile(sourcePath, entry.SrcSum, entry.SrcSize))
        return false;

    RunLog().AddLogLine(FormatText1(1152, diffPath), lfStep);
    job.ItemHeaderSize = uint32_t(entry.Name.size()) + ItemLayout::HeaderExtra;
    // A payload that ends short leaves a short file, which the size test
    // below refuses.
    InflateEntryToFile(job, diffPath, entry.ItemPos + job.ItemHeaderSize, entry.DiffSize);
    if (!FileExists(diffPath))
        return LogFailure(LoadLangStr(1154));
    if (!ProveFile(diffPath, entry.DiffSum, entry.DiffSize))
        return false;

    RunLog().AddLogLine(FormatText1(1148, targetPath), lfStep);
    if (!ApplyPatchFile(sourcePath, targetPath, diffPath)) {
        // Its sums were right, so the difference itself does not fit its
        // source, or a file could not be opened or written: say which file.
        return LogFailure(FormatText1(1036, diffPath));
    }
    return ProveFile(targetPath, entry.DstSum, entry.DstSize);
}

} // namespace

bool ApplyBinaryDiffEntry(UpdateJob& job, const ContainerEntry& entry, const AnsiString& sourcePath,
                          const AnsiString& targetPath, const AnsiString& diffPath)
{
    LogLevelScope level;
    // An exception (from the unpacking) passes on to the execution phase.
    return ApplyBinaryDiffSteps(job, entry, sourcePath, targetPath, diffPath);
}

// ---- DB_DIFF pre-step ---------------------------------------------------

namespace {

enum class DbFault { None, Damaged, WrongData };

// The bytes at pos, or false when they do not lie inside the file.
bool ReadAt(TFileStream& file, uint64_t size, uint64_t pos, void* buffer, size_t count)
{
    if (pos + count > size)
        return false;
    file.SetPosition(int64_t(pos));
    return file.Read(buffer, count) == count;
}

DbFault RewriteDbVersion(std::unique_ptr<TFileStream>& file, const AnsiString& sourcePath,
                         const AnsiString& sourceVersion)
{
    using namespace DbHeaderLayout;
    file = std::make_unique<TFileStream>(sourcePath, fmOpenRead | fmShareDenyNone);
    int64_t signedSize = file->Size();
    if (signedSize < 0)
        return DbFault::Damaged;
    uint64_t size = uint64_t(signedSize);
    uint8_t b[4];
    if (!ReadAt(*file, size, FileLen, b, 4) || size != LeU32(b))
        return DbFault::Damaged;
    if (!ReadAt(*file, size, VersionRecord, b, 4))
        return DbFault::Damaged;
    uint64_t p = LeU32(b);
    if (!ReadAt(*file, size, p + DataLength, b, 2))
        return DbFault::Damaged;
    int64_t textLength = int64_t(LeU16(b)) - 2;
    if (textLength != int64_t(sourceVersion.size()))
        return DbFault::WrongData;
    AnsiString installed(size_t(textLength), '\0');
    if (!ReadAt(*file, size, p + VersionText, installed.data(), installed.size()))
        return DbFault::Damaged;
    // The same edition line: the first two numbers agree.
    if ((VersionToNumber(sourceVersion) ^ VersionToNumber(installed)) > 0xFFFF)
        return DbFault::Damaged;
    file.reset();
    file = std::make_unique<TFileStream>(sourcePath, fmOpenReadWrite | fmShareDenyNone);
    file->SetPosition(int64_t(p + VersionText));
    file->WriteBuffer(sourceVersion.data(), sourceVersion.size());
    file.reset();
    return DbFault::None;
}

} // namespace

bool PrepareDbDiffSource(UpdateJob& job, const AnsiString& sourcePath)
{
    LogLevelScope level;
    std::unique_ptr<TFileStream> file;
    DbFault fault;
    try {
        RunLog().AddLogLine(FormatText1(1146, sourcePath), lfStep);
        fault = RewriteDbVersion(file, sourcePath, job.SourceVersion);
    } catch (const std::exception&) {
        fault = DbFault::Damaged;
    }
    if (fault != DbFault::None) {
        RunLog().AddLogLine(fault == DbFault::WrongData ? FormatText1(1046, sourcePath) : FormatText1(1036, sourcePath),
                         lfError);
        file.reset();
        RunLog().AddLogLine(LoadLangStr(1006), lfFail);
    }
    return fault == DbFault::None;
}
