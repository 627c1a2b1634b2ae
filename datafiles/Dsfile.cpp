/*
 * Wraps a Windows file handle opened by logical or plain name. The constructor resolves the name
 * through GetRealName, OpenSFile picks access and disposition from the mode, and SFileOpen tries
 * again while another program holds the file. Failures raise library messages or the Windows
 * error. SWriteBuf gathers small writes in an optional buffer that XClose, CopyTo and the
 * destructor empty first. WRead and WWrite move whole records of the shared prefix format.
 */
#include "datafiles/Dsfile.h"

#include "datafiles/Dnewcopy.h"
#include "datafiles/Dpath.h"
#include "messages/Zmsg.h"
#include "rtl/DiskCalls.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <cstring>

// Asked before zfm_CreateAsk replaces an existing file; ConfirmReplace takes an empty or false
// answer as a refusal.
SFileQuestion SFileAsk = OutSel;
// When set and answering true for a call, that open, write, flush or size change fails as if
// Windows had refused it.
std::function<bool(const SFile&, SFileCall)> SFileFault;

namespace {

// OutSystemError reports the thread's last error: put back the one that failed.
[[noreturn]] void RaiseWin(const AnsiString& text, DWORD code)
{
    SetLastError(code);
    OutSystemError(text);
}

// Only the two share modes let other handles in; every other mode opens the file exclusively.
DWORD ShareOf(ZFileMode mode)
{
    switch (mode) {
    case zfm_ShareRead: return FILE_SHARE_READ;
    case zfm_ShareReadWrite: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;
    }
}

} // namespace

void ConfirmReplace(const AnsiString& physical)
{
    if (!SFileAsk || !SFileAsk(physical, 1))
        SetError(physical, 999);
}

void SFile::RaiseIfFaulted(SFileCall call) const
{
    if (SFileFault && SFileFault(*this, call))
        RaiseWin(name_, ERROR_WRITE_FAULT);
}

// The name is resolved before opening, so name_ holds the physical name; a failed open raises with
// the error SFileOpen kept.
SFile::SFile(const AnsiString& name, ZFileMode mode) : name_(GetRealName(name)), mode_(mode)
{
    OpenSFile();
    if (!IsOpen())
        RaiseSystem(name_);
}

SFile::~SFile()
{
    // A destructor cannot report: bytes that cannot be written now are lost
    // as they would be with the file closed under them.
    try {
        FlushWriteBuffer();
    } catch (...) {
    }
}

// lastError_ is used because calls after the failed open may have changed the thread's error.
void SFile::RaiseSystem(const AnsiString& text) const { RaiseWin(text, lastError_); }

bool SFile::SFileOpen(DWORD access, DWORD disposition)
{
    // Only a sharing violation is tried again, up to SFileOpenTries times; any other error, or a
    // faulted open, stops at once.
    for (int attempt = 0; attempt < SFileOpenTries; ++attempt) {
        if (SFileFault && SFileFault(*this, SFileCall::Open)) {
            lastError_ = ERROR_ACCESS_DENIED;
            break;
        }
        HANDLE h = Disk::Open(name_, access, ShareOf(mode_), disposition);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = UniqueHandle(h);
            return true;
        }
        lastError_ = GetLastError();
        if (lastError_ != ERROR_SHARING_VIOLATION)
            break;
        // Another program holds the file; it usually lets go within a second.
        Sleep(SFileRetryPauseMs);
        SetLastError(lastError_);
    }
    SetLastError(lastError_);
    return false;
}

// A Windows refusal does not raise here, so callers check IsOpen; a missing file in a read mode
// raises message 1.
void SFile::OpenSFile()
{
    switch (mode_) {
    case zfm_Read:
    case zfm_ShareRead:
    case zfm_ReadWrite:
    case zfm_ShareReadWrite: {
        if (!FileExists(name_))
            SetError(name_, 1);
        bool write = mode_ == zfm_ReadWrite || mode_ == zfm_ShareReadWrite;
        SFileOpen(write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, OPEN_EXISTING);
        return;
    }
    case zfm_CreateAsk:
        if (FileExists(name_)) {
            ConfirmReplace(name_);
            DeleteFile(name_);
        }
        SFileOpen(GENERIC_WRITE, CREATE_ALWAYS);
        return;
    case zfm_Create:
        if (FileExists(name_))
            DeleteFile(name_);
        SFileOpen(GENERIC_WRITE, CREATE_ALWAYS);
        return;
    default:
        SetError(name_, 0);
    }
}

// Created files are opened for writing only, so a read raises message 17 before Windows is asked;
// a short count means the end of the file.
int SFile::SRead(char* buffer, int count)
{
    if (mode_ == zfm_CreateAsk || mode_ == zfm_Create)
        SetError(name_, 17);
    if (count <= 0)
        return 0;
    DWORD got = 0;
    if (!ReadFile(Handle(), buffer, DWORD(count), &got, nullptr))
        RaiseWin(name_, GetLastError());
    return int(got);
}

// Never raises: true only when all count bytes arrived, with lastRead_ holding what did arrive, or
// 0 on failure.
bool SFile::SPRead(char* buffer, unsigned long count)
{
    DWORD got = 0;
    bool ok = ReadFile(Handle(), buffer, DWORD(count), &got, nullptr) != 0;
    lastRead_ = ok ? got : 0;
    return ok && got == count;
}

int SFile::SWrite(const char* buffer, int count)
{
    if (mode_ == zfm_Read)
        SetError(name_, 18);
    if (count <= 0)
        return 0;
    // A write the test fails never reaches the disk, nor the journal.
    RaiseIfFaulted(SFileCall::Write);
    DWORD put = 0;
    if (!Disk::Write(name_, Handle(), buffer, DWORD(count), put))
        RaiseWin(name_, GetLastError());
    return int(put);
}

int SFile::SWrite(const AnsiString& text)
{
    AnsiString line = text + "\r\n";
    return SWrite(line.data(), int(line.size()));
}

// Writes over bytes already passed, then moves to the end of the file: at position 100, rewriting
// 4 bytes at 10 ends at the file's end, not at 100.
int SFile::SReWrite(unsigned long position, const char* buffer, int count)
{
    if (mode_ == zfm_Read || position > Tell())
        SetError(name_, 18);
    Seek(uint32_t(position));
    int put = SWrite(buffer, count);
    Seek(0, FILE_END);
    return put;
}

// Only the first call with a positive size makes the buffer; later calls leave it as it is.
void SFile::WLenBuf(int size)
{
    if (buf_ || size <= 0)
        return;
    buf_.reset(new char[size_t(size)]);
    bufCapacity_ = size;
    bufCount_ = 0;
}

// Bytes that do not fit send the held ones out first, keeping order: with capacity 4096 and 4050
// held, 100 more flush the 4050, then join the empty buffer.
void SFile::SWriteBuf(const char* buffer, int count)
{
    if (count <= 0)
        return;
    if (bufCount_ + count > bufCapacity_) {
        FlushWriteBuffer();
        if (count > bufCapacity_) {
            SWrite(buffer, count);
            return;
        }
    }
    std::memcpy(buf_.get() + bufCount_, buffer, size_t(count));
    bufCount_ += count;
}

void SFile::FlushWriteBuffer()
{
    if (bufCount_ <= 0)
        return;
    int count = bufCount_;
    // Emptied before writing, so a write that raises leaves nothing for the destructor to write
    // again.
    bufCount_ = 0;
    SWrite(buf_.get(), count);
}

void SFile::Seek(uint32_t position)
{
    LARGE_INTEGER dist;
    dist.QuadPart = position;
    if (!SetFilePointerEx(Handle(), dist, nullptr, FILE_BEGIN))
        RaiseWin(name_, GetLastError());
}

void SFile::Seek(int32_t distance, unsigned long origin)
{
    LARGE_INTEGER dist;
    dist.QuadPart = distance;
    if (!SetFilePointerEx(Handle(), dist, nullptr, DWORD(origin)))
        RaiseWin(name_, GetLastError());
}

// Only the low 32 bits of the position come back.
unsigned long SFile::Tell()
{
    LARGE_INTEGER zero{}, pos{};
    if (!SetFilePointerEx(Handle(), zero, &pos, FILE_CURRENT))
        RaiseWin(name_, GetLastError());
    return static_cast<unsigned long>(uint32_t(pos.QuadPart));
}

void SFile::Flush()
{
    if (!IsOpen())
        return;
    RaiseIfFaulted(SFileCall::Flush);
    if (!Disk::Flush(name_, Handle()))
        RaiseWin(name_, GetLastError());
}

// The pointer stays at the new end.
void SFile::SetSize(uint32_t size)
{
    Seek(size);
    RaiseIfFaulted(SFileCall::Size);
    if (!Disk::SetEnd(name_, Handle()))
        RaiseWin(name_, GetLastError());
}

// A closed file or a failed query gives 0, not an error.
uint64_t SFile::Size() const
{
    LARGE_INTEGER size{};
    if (!IsOpen() || !GetFileSizeEx(Handle(), &size))
        return 0;
    return uint64_t(size.QuadPart);
}

bool SFile::ReOpen(unsigned long access)
{
    handle_.Close();
    return SFileOpen(DWORD(access), OPEN_EXISTING);
}

// The buffer goes out and the handle closes before the copy, so it sees every byte; the file then
// reopens at the same position.
void SFile::CopyTo(const AnsiString& target)
{
    AnsiString physical = GetRealName(target);
    FlushWriteBuffer();
    unsigned long position = Tell();
    handle_.Close();
    CopyOntoFile(name_, physical);
    XOpen(position);
}

unsigned long SFile::XClose()
{
    FlushWriteBuffer();
    unsigned long position = Tell();
    handle_.Close();
    return position;
}

void SFile::XOpen(unsigned long position)
{
    // The file was made by this object: opening it again must not replace it.
    if (mode_ == zfm_CreateAsk || mode_ == zfm_Create)
        mode_ = zfm_ReadWrite;
    OpenSFile();
    if (!IsOpen())
        RaiseSystem(name_);
    Seek(uint32_t(position));
}

// True for a live record other than the end record. Dead records are passed over: next EmptyAdr
// reads past their data, any other next jumps there; an 800-byte file allows 800 / LenEof hops
// before message 10.
bool SFile::WRead(WRec* record)
{
    // Every record takes at least LenEof bytes, so a walk over more dead
    // records than that runs in a circle.
    const uint64_t size = Size();
    uint64_t hops = 0;
    const int limit = record->Capacity() < UseLenRec ? record->Capacity() : UseLenRec;
    for (;;) {
        unsigned long start = Tell();
        unsigned char prefix[LenPrefix];
        if (SRead(reinterpret_cast<char*>(prefix), LenPrefix) < LenPrefix) {
            // A stream cut off before its end record ends here.
            record->len = 0;
            record->data[0] = 0;
            return false;
        }
        DecodePrefix(prefix, *record);
        if (record->len == 0)
            SetError(name_ + "|( " + IntToHex(start, 8), 9);
        if (record->len > limit)
            SetError(name_ + "|( " + IntToStr(record->len) + ")|" + IntToStr(limit) + "|" + IntToHex(start, 8), 11);
        if (!record->IsDeleted()) {
            int got = SRead(record->data, record->len);
            // The Capacity() + 1 bytes leave room for this NUL, as len was held to the capacity.
            record->data[got] = 0;
            if (got < record->len) {
                record->len = uint16_t(got);
                return false;
            }
            // The end record is read whole but reported as false.
            return !record->IsEof();
        }
        if (++hops > size / LenEof)
            SetError(name_ + "|" + IntToStr(int32_t(record->next)), 10);
        if (record->next == EmptyAdr) {
            SRead(record->data, record->len);
        } else {
            if (record->next > size)
                SetError(name_ + "|" + IntToStr(int32_t(record->next)), 10);
            Seek(uint32_t(record->next));
        }
    }
}

// Refuses a length over the capacity with message 11, then writes the prefix fields and the data
// and returns the bytes put.
int SFile::WWrite(const WRec* record)
{
    if (record->len > record->Capacity())
        SetError(name_ + "|( " + IntToStr(record->len) + ")|" + IntToStr(record->Capacity()) + "|" +
                     IntToHex(Tell(), 8),
                 11);
    unsigned char prefix[LenPrefix];
    EncodePrefix(*record, prefix);
    const char* p = reinterpret_cast<const char*>(prefix);
    int put = SWrite(p + OfsPrefixKind, 1);
    put += SWrite(p + OfsPrefixNext, 4);
    put += SWrite(p + OfsPrefixLen, 2);
    put += SWrite(record->data, record->len);
    return put;
}
