#pragma once
// A stream over one Windows file, with the framework's open and share modes.
// Positions and sizes are 64-bit.
#include "rtl/AnsiString.h"
#include "rtl/Handle.h"

#include <cstdint>

enum : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
    // Creates a file that must not exist yet (a file just deleted): no
    // second truncation of a file that is already gone.
    fmCreateNew = 0xFE00,
};

enum class SeekOrigin { Begin, Current, End };

class TFileStream {
public:
    // Opens or creates (fmCreate or fmCreateNew, optionally or-ed with a
    // share mode) the file; raises EFOpenError or EFCreateError with the
    // Windows error text.
    TFileStream(const AnsiString& fileName, unsigned mode);
    TFileStream(TFileStream&&) = default;
    TFileStream& operator=(TFileStream&&) = default;

    size_t Read(void* buffer, size_t count);
    size_t Write(const void* buffer, size_t count);
    void ReadBuffer(void* buffer, size_t count);        // EReadError when short
    void WriteBuffer(const void* buffer, size_t count); // EWriteError when short
    int64_t Seek(int64_t offset, SeekOrigin origin);
    int64_t Position() const;
    void SetPosition(int64_t pos) { Seek(pos, SeekOrigin::Begin); }
    int64_t Size() const;
    void SetSize(int64_t size);
    bool Flush();

    HANDLE Handle() const { return handle_.Get(); }
    const AnsiString& FileName() const { return fileName_; }

private:
    UniqueHandle handle_;
    AnsiString fileName_;
};
