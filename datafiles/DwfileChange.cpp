// The record file: a change in place made whole or not at all, through a
// block of its writes behind the file's end (datafiles/DwfilePending.h).
#include "datafiles/Dwfile.h"

#include "messages/Zmsg.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <cstring>

namespace {

// A write of the block holds at most this many bytes.
constexpr size_t MaxPendingWrite = 0xFFFF;

PendingReader ReaderOf(SFile& file)
{
    return [&file](uint64_t at, char* data, size_t count) {
        if (at + count > MaxFileLen)
            return false;
        file.Seek(uint32_t(at));
        return file.SRead(data, int(count)) == int(count);
    };
}

} // namespace

void WFile::BeginChange()
{
    if (changeDepth_++ > 0)
        return;
    try {
        FinishUnfinished();
    } catch (...) {
        --changeDepth_;
        throw;
    }
    change_.emplace();
    change_->FileLen = FileLen;
    change_->Table = LogTable;
}

void WFile::AbandonChange()
{
    if (--changeDepth_ > 0)
        return;
    // Nothing in place was written: the object goes back to the file.
    FileLen = change_->FileLen;
    LogTable = std::move(change_->Table);
    change_.reset();
}

void WFile::PutInPlace(uint64_t at, const void* data, size_t count)
{
    const char* bytes = static_cast<const char*>(data);
    // New records behind the FileLen the change started from: nothing
    // refers to them until the change's writes in place are made.
    if (!change_ || (Composite && at >= change_->FileLen)) {
        File->Seek(uint32_t(at));
        File->SWrite(bytes, int(count));
        return;
    }
    for (size_t done = 0; done < count;) {
        const size_t piece = std::min(count - done, MaxPendingWrite);
        change_->Pending.Writes.push_back({uint32_t(at + done), AnsiString(bytes + done, piece)});
        done += piece;
    }
    // The file stands where the write would have left it.
    File->Seek(uint32_t(at + count));
}

int WFile::ReadInPlace(uint64_t at, void* data, int count)
{
    File->Seek(uint32_t(at));
    const int got = File->SRead(static_cast<char*>(data), count);
    if (change_) {
        // The change's own writes, in their order, over what the file holds.
        char* out = static_cast<char*>(data);
        for (const PendingWrite& w : change_->Pending.Writes) {
            const uint64_t from = std::max<uint64_t>(at, w.At);
            const uint64_t to = std::min<uint64_t>(at + uint64_t(got), uint64_t(w.At) + w.Bytes.size());
            if (from < to)
                std::memcpy(out + (from - at), w.Bytes.data() + (from - w.At), size_t(to - from));
        }
    }
    return got;
}

void WFile::EndChange()
{
    if (--changeDepth_ > 0)
        return;
    OpenChange c = std::move(*change_);
    change_.reset();
    PendingChange& pending = c.Pending;
    if (Composite && FileLen > c.FileLen) {
        pending.NewStart = c.FileLen;
        pending.NewLen = FileLen - c.FileLen;
    }
    if (pending.Writes.empty())
        return; // nothing refers to the new records: they stay dead space
    const uint32_t position = uint32_t(File->Tell());
    FoundChange found{std::move(pending), 0};
    try {
        // The block goes behind everything: the bytes in use, the new
        // records, and what the writes will add.
        uint64_t end = File->Size();
        for (const PendingWrite& w : found.Change.Writes)
            end = std::max<uint64_t>(end, uint64_t(w.At) + w.Bytes.size());
        const std::optional<uint32_t> crc =
            Crc32OfRange(found.Change.NewStart, found.Change.NewLen, ReaderOf(*File));
        if (!crc)
            SetError(Name + "|" + IntToStr(int32_t(found.Change.NewStart)), 10);
        found.Change.NewCrc = *crc;
        const AnsiString block = EncodePendingChange(found.Change);
        if (end + block.size() > MaxFileLen)
            SetError("Файл " + Name + " длиннее 4 ГБ", 0);
        found.BlockStart = end;
        File->Seek(uint32_t(end));
        File->SWrite(block.data(), int(block.size()));
        // The new records and the block reach the disk before any write in
        // place that relies on them.
        File->Flush();
    } catch (...) {
        FileLen = c.FileLen;
        LogTable = std::move(c.Table);
        throw;
    }
    CarryOut(found);
    File->Seek(position);
}

void WFile::CarryOut(const FoundChange& found)
{
    try {
        for (const PendingWrite& w : found.Change.Writes) {
            File->Seek(w.At);
            File->SWrite(w.Bytes.data(), int(w.Bytes.size()));
        }
        // The block goes only once its writes are on the disk.
        File->Flush();
        File->SetSize(uint32_t(found.BlockStart));
    } catch (...) {
        // The block stays: the next change, the closing or the next opening
        // makes the writes again.
        unfinished_ = found;
        throw;
    }
    unfinished_.reset();
    // A cut that does not reach the disk can bring the block back, and with
    // it writes made again over what came later: another process sharing
    // the file may write meanwhile, so the cut goes to the disk at once;
    // otherwise before the file is closed, and with the next change's block.
    if (Mode == zfm_ShareReadWrite)
        File->Flush();
    else
        cutPending_ = true;
}

void WFile::FinishUnfinished()
{
    if (unfinished_)
        CarryOut(FoundChange(*unfinished_));
}

void WFile::FinishPendingAtOpen()
{
    if (File->Size() > MaxFileLen)
        return;
    const std::optional<FoundChange> found = FindPendingChange(File->Size(), ReaderOf(*File));
    // A file is read from its start.
    File->Seek(uint32_t(0));
    if (!found)
        return;
    const ZFileMode opened = File->Mode();
    const bool writable = opened == zfm_ReadWrite || opened == zfm_ShareReadWrite;
    if (!writable) {
        // Opened for reading: the change is made through a handle of its
        // own, when the file may be written at all.
        File.reset();
        try {
            File = std::make_unique<SFile>(Name, zfm_ReadWrite);
            CarryOut(*found);
            if (cutPending_)
                File->Flush();
        } catch (const std::exception&) {
        }
        unfinished_.reset();
        cutPending_ = false;
        File.reset(); // the handle of its own goes before the file is opened as asked
        File = std::make_unique<SFile>(Name, opened);
        return;
    }
    CarryOut(*found);
    if (cutPending_)
        File->Flush();
    cutPending_ = false;
    File->Seek(uint32_t(0));
}

void WFile::CutBehindEndRecord()
{
    // A simple file that does not end with its end record had a change
    // broken off behind it: what lies behind its first live end record
    // belongs to nothing.
    const uint64_t size = File->Size();
    uint64_t at = 0;
    for (;;) {
        unsigned char prefix[LenPrefix];
        File->Seek(uint32_t(at));
        if (at + LenEof > size || File->SRead(reinterpret_cast<char*>(prefix), LenPrefix) != LenPrefix)
            return;
        WRec rec(1);
        DecodePrefix(prefix, rec);
        if (rec.len == 0 || rec.len > UseLenRec)
            return;
        if (!rec.IsDeleted() && rec.len == 1 && File->SRead(rec.data, 1) == 1 && rec.data[0] == EofData) {
            if (at + LenEof < size)
                File->SetSize(uint32_t(at + LenEof));
            return;
        }
        at += LenPrefix + rec.len;
    }
}
