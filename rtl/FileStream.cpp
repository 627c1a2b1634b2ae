/*
 * Opens a Windows file by the framework's mode bits, then reads, writes, seeks and resizes it
 * through its one handle. Creation, writes, truncation and flushes go through the Disk calls so
 * the change hook hears of them; reads and seeks call Windows directly. Read and Write loop over
 * chunks and return what they moved, and ReadBuffer and WriteBuffer turn a short count into an
 * exception.
 */
#include "rtl/FileStream.h"

#include "rtl/DiskCalls.h"
#include "rtl/Exception.h"
#include "rtl/SysError.h"

namespace {

DWORD ShareFlags(unsigned mode)
{
    // Bits 4-7 hold the share mode; fmShareCompat (0) and any unknown value share both reading and
    // writing.
    switch (mode & 0xF0) {
    case fmShareExclusive: return 0;
    case fmShareDenyWrite: return FILE_SHARE_READ;
    case fmShareDenyRead: return FILE_SHARE_WRITE;
    case fmShareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
}

} // namespace

TFileStream::TFileStream(const AnsiString& fileName, unsigned mode) : fileName_(fileName)
{
    HANDLE h;
    // The high byte selects creation: fmCreate truncates or makes the file, and fmCreateNew fails
    // when the file exists.
    if ((mode & 0xFF00) == fmCreate || (mode & 0xFF00) == fmCreateNew) {
        h = Disk::Open(fileName, GENERIC_READ | GENERIC_WRITE, ShareFlags(mode & 0xFF),
                       (mode & 0xFF00) == fmCreate ? CREATE_ALWAYS : CREATE_NEW);
        if (h == INVALID_HANDLE_VALUE)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + SysErrorMessage(GetLastError()));
    } else {
        // The low two bits pick the access; the value 3 wraps round to read-only.
        static const DWORD access[3] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
        h = Disk::Open(fileName, access[(mode & 3) % 3], ShareFlags(mode), OPEN_EXISTING);
        if (h == INVALID_HANDLE_VALUE)
            throw EFOpenError("Cannot open file \"" + fileName + "\". " + SysErrorMessage(GetLastError()));
    }
    handle_ = UniqueHandle(h);
}

size_t TFileStream::Read(void* buffer, size_t count)
{
    size_t total = 0;
    auto* p = static_cast<char*>(buffer);
    while (total < count) {
        // At most 1 GiB goes to each call, so the count fits a DWORD. A zero-byte read at end of
        // file, or a failure, ends the loop with what was read so far.
        DWORD chunk = DWORD(std::min<size_t>(count - total, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle_.Get(), p + total, chunk, &got, nullptr) || got == 0)
            break;
        total += got;
    }
    return total;
}

size_t TFileStream::Write(const void* buffer, size_t count)
{
    size_t total = 0;
    auto* p = static_cast<const char*>(buffer);
    while (total < count) {
        DWORD chunk = DWORD(std::min<size_t>(count - total, 1u << 30));
        DWORD put = 0;
        if (!Disk::Write(fileName_, handle_.Get(), p + total, chunk, put) || put == 0)
            break;
        total += put;
    }
    return total;
}

void TFileStream::ReadBuffer(void* buffer, size_t count)
{
    if (Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TFileStream::WriteBuffer(const void* buffer, size_t count)
{
    if (Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin)
{
    LARGE_INTEGER dist, pos;
    dist.QuadPart = offset;
    DWORD how = origin == SeekOrigin::Begin ? FILE_BEGIN : origin == SeekOrigin::Current ? FILE_CURRENT : FILE_END;
    if (!SetFilePointerEx(handle_.Get(), dist, &pos, how))
        return -1;
    return pos.QuadPart;
}

int64_t TFileStream::Position() const
{
    LARGE_INTEGER zero{}, pos;
    if (!SetFilePointerEx(handle_.Get(), zero, &pos, FILE_CURRENT))
        return -1;
    return pos.QuadPart;
}

int64_t TFileStream::Size() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_.Get(), &size))
        return -1;
    return size.QuadPart;
}

void TFileStream::SetSize(int64_t size)
{
    // The position is kept and put back, but no further than the new end: position 100 with
    // SetSize(40) leaves it at 40.
    int64_t keep = Position();
    Seek(size, SeekOrigin::Begin);
    if (!Disk::SetEnd(fileName_, handle_.Get()))
        throw EWriteError("Cannot set the size of \"" + fileName_ + "\". " + SysErrorMessage(GetLastError()));
    Seek(std::min(keep, size), SeekOrigin::Begin);
}

bool TFileStream::Flush() { return Disk::Flush(fileName_, handle_.Get()); }
