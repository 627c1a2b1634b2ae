// The record file: a change in place made whole or not at all, through a
// block of its writes behind the file's end (datafiles/DwfilePending.h).
#include "datafiles/Dwfile.h"

#include "messages/Zmsg.h"
#include "rtl/Exception.h"
#include "rtl/LittleEndian.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

PendingReader ReaderOf(SFile& file)
{
    return [&file](uint64_t at, char* data, size_t count) {
        if (at + count > MaxFileLen)
            return false;
        file.Seek(uint32_t(at));
        return file.SRead(data, int(count)) == int(count);
    };
}

// The writes, in their order, over count bytes read at a position.
void Overlay(const std::vector<PendingWrite>& writes, uint64_t at, char* data, int count)
{
    for (const PendingWrite& w : writes) {
        const uint64_t from = std::max<uint64_t>(at, w.At);
        const uint64_t to = std::min<uint64_t>(at + uint64_t(count), uint64_t(w.At) + w.Bytes.size());
        if (from < to)
            std::memcpy(data + (from - at), w.Bytes.data() + (from - w.At), size_t(to - from));
    }
}

} // namespace

bool WFile::IsWritable() const
{
    return File && File->Mode() != zfm_Read && File->Mode() != zfm_ShareRead;
}

void WFile::BeginChange()
{
    if (changeDepth_++ > 0)
        return;
    try {
        FinishKept();
    } catch (...) {
        --changeDepth_;
        throw;
    }
    change_.emplace();
    change_->Before = State();
}

void WFile::Restore(ObjectState state)
{
    FileLen = state.FileLen;
    LogTable = std::move(state.Table);
    GroupLen = state.GroupLen;
}

void WFile::AbandonChange()
{
    if (--changeDepth_ > 0)
        return;
    // Nothing in place was written: the object goes back to the file.
    Restore(std::move(change_->Before));
    change_.reset();
}

void WFile::PutInPlace(uint64_t at, const void* data, size_t count)
{
    const char* bytes = static_cast<const char*>(data);
    // New records behind the FileLen the change started from: nothing
    // refers to them until the change's writes in place are made.
    if (!change_ || (Composite && at >= change_->Before.FileLen)) {
        FinishKept();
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

int WFile::ReadOver(uint64_t at, void* data, int count, const std::vector<PendingWrite>* writes)
{
    File->Seek(uint32_t(at));
    const int got = File->SRead(static_cast<char*>(data), count);
    if (writes)
        Overlay(*writes, at, static_cast<char*>(data), got);
    return got;
}

int WFile::ReadInPlace(uint64_t at, void* data, int count)
{
    // A change kept, then the change under way: each over what the file holds.
    const int got = ReadOver(at, data, count, kept_ ? &kept_->Change.Writes : nullptr);
    if (change_)
        Overlay(change_->Pending.Writes, at, static_cast<char*>(data), got);
    return got;
}

int WFile::ReadHere(void* data, int count)
{
    if (!kept_ && !change_)
        return File->SRead(static_cast<char*>(data), count);
    return ReadInPlace(File->Tell(), data, count);
}

uint64_t WFile::DataSize() const
{
    // A kept change's block, or one a failed call left, is no data of the file.
    if (kept_)
        return kept_->BlockStart;
    const uint64_t size = File->Size();
    return left_ ? std::min(size, left_->CutTo) : size;
}

void WFile::EndChange()
{
    if (--changeDepth_ > 0)
        return;
    OpenChange c = std::move(*change_);
    change_.reset();
    PendingChange& pending = c.Pending;
    if (Composite && FileLen > c.Before.FileLen) {
        pending.NewStart = c.Before.FileLen;
        pending.NewLen = FileLen - c.Before.FileLen;
    }
    if (pending.Writes.empty())
        return; // nothing refers to the new records: they stay dead space
    const uint32_t position = uint32_t(File->Tell());
    const uint64_t size = File->Size();
    FoundChange found{std::move(pending), 0};
    AnsiString block;
    try {
        // A file opened for reading takes no change.
        if (!IsWritable())
            SetError(Name, 18);
        // A guard no call reaches: the largest change, a WriteBuf piece of
        // MaxChangeBytes, takes 17 writes, an edit a handful. Should a change
        // ever grow past the limits, its call fails here rather than write a
        // block the next opening would not carry out.
        if (!IsChangeSized(found.Change.Writes))
            SetError("Изменение файла " + Name + " превышает наибольшее изменение, которое файл может восстановить", 0);
        // The block goes behind everything: the bytes in use, the new
        // records, and what the writes will add.
        uint64_t end = size;
        for (const PendingWrite& w : found.Change.Writes)
            end = std::max<uint64_t>(end, uint64_t(w.At) + w.Bytes.size());
        const std::optional<uint32_t> crc =
            Crc32OfRange(found.Change.NewStart, found.Change.NewLen, ReaderOf(*File));
        if (!crc)
            SetError(Name + "|" + IntToStr(int32_t(found.Change.NewStart)), 10);
        found.Change.NewCrc = *crc;
        // A block right behind what looks like the end of another is never
        // carried out (datafiles/DwfilePending.h): zeros go between.
        if (EndsWithPendingMark(found, end))
            end += sizeof PendingMark;
        block = EncodePendingChange(found.Change);
        if (end + block.size() > MaxFileLen)
            SetError("Файл " + Name + " длиннее 4 ГБ", 0);
        found.BlockStart = end;
    } catch (...) {
        Restore(std::move(c.Before));
        throw;
    }
    kept_ = std::move(found);
    try {
        WriteBlock(kept_->BlockStart, block);
    } catch (...) {
        // Not decided: the call raises and the object goes back to where it
        // was. Whatever of the block reached the file is cut now (Dwfile.h).
        // What its writes would go over is read now, not before every block:
        // nothing has written there yet, since a writer makes a block only
        // once the call that wrote it has ended. Unread, nobody is taken to
        // have begun the change.
        std::vector<AnsiString> before;
        try {
            for (const PendingWrite& w : kept_->Change.Writes)
                before.push_back(HeldUnder(w));
        } catch (const std::exception&) {
            before.clear();
        }
        left_ = LeftBlock{size, std::move(*kept_), std::move(before), State()};
        kept_.reset();
        Restore(std::move(c.Before));
        if (UndoLeftBlock())
            RaiseChangeStands(std::current_exception());
        throw;
    }
    kept_->OnDisk = true;
    // From here on the change is decided and the call has made it: should a
    // write fail, the object keeps it (and reads see it) until the next
    // write, the closing or the next opening makes it.
    try {
        MakeKept();
    } catch (const std::exception&) {
    }
    try {
        File->Seek(position);
    } catch (const std::exception&) {
    }
}

bool WFile::EndsWithPendingMark(const FoundChange& found, uint64_t end)
{
    // Before the change's writes, and after them.
    if (end < sizeof PendingMark)
        return false;
    for (const std::vector<PendingWrite>* writes : {static_cast<const std::vector<PendingWrite>*>(nullptr),
                                                     &found.Change.Writes}) {
        char tail[sizeof PendingMark] = {};
        ReadOver(end - sizeof tail, tail, int(sizeof tail), writes);
        if (std::memcmp(tail, PendingMark, sizeof tail) == 0)
            return true;
    }
    return false;
}

void WFile::WriteBlock(uint64_t at, const AnsiString& block)
{
    File->Seek(uint32_t(at));
    File->SWrite(block.data(), int(block.size()));
    // The new records and the block reach the disk before any write in
    // place that relies on them.
    File->Flush();
}

bool WFile::EndHolds(uint64_t from, uint64_t blockStart, const AnsiString& block, bool whole)
{
    const uint64_t size = File->Size();
    const uint64_t end = blockStart + block.size();
    if (size <= from || size > end || (whole && size != end))
        return false;
    // What lies there is at most a block and the zeros before it.
    std::vector<char> bytes(size_t(size - from));
    if (ReadOver(from, bytes.data(), int(bytes.size()), nullptr) != int(bytes.size()))
        return false;
    for (uint64_t at = from; at < size; ++at)
        if (bytes[size_t(at - from)] != (at < blockStart ? '\0' : block[size_t(at - blockStart)]))
            return false;
    return true;
}

bool WFile::LiesAtTheEnd(const FoundChange& found)
{
    // Another opener that found the block made the change and cut it; one
    // that did not know it may have written over the new records.
    return EndHolds(found.BlockStart, found.BlockStart, EncodePendingChange(found.Change), true) &&
           NewRecordsAreWhole(found.Change, ReaderOf(*File));
}

AnsiString WFile::HeldUnder(const PendingWrite& w)
{
    AnsiString held(w.Bytes.size(), '\0');
    ReadOver(w.At, held.data(), int(held.size()), nullptr);
    return held;
}

WFile::LeftPlaces WFile::ReadLeftPlaces()
{
    const std::vector<PendingWrite>& writes = left_->Found.Change.Writes;
    if (left_->Before.size() != writes.size())
        return {true, false}; // unread: nobody is taken to have begun it
    LeftPlaces places{true, true};
    for (size_t i = 0; i < writes.size() && (places.Untouched || places.Made); ++i) {
        const AnsiString held = HeldUnder(writes[i]);
        AnsiString made = left_->Before[i];
        Overlay(writes, writes[i].At, made.data(), int(made.size()));
        places.Untouched = places.Untouched && held == left_->Before[i];
        places.Made = places.Made && held == made;
    }
    return places;
}

bool WFile::CutLeftBlock()
{
    if (!left_)
        return false;
    const bool whole = LiesAtTheEnd(left_->Found);
    if (whole && (left_->Stands || !ReadLeftPlaces().Untouched)) {
        // Its undoing was refused, or another opener began to make it: cut,
        // the block would take back a change an opener may have read, or
        // leave it half made (Dwfile.h). It is made instead, or kept while
        // a write fails.
        kept_ = std::move(left_->Found);
        Restore(std::move(left_->After));
        left_.reset();
        MakeKept();
        return true;
    }
    if (!whole && ReadLeftPlaces().Made) {
        // The block is gone and every place holds what the change leaves:
        // another opener made it whole.
        Restore(std::move(left_->After));
        left_.reset();
        return true;
    }
    if (EndHolds(left_->CutTo, left_->Found.BlockStart, EncodePendingChange(left_->Found.Change), false)) {
        File->SetSize(uint32_t(left_->CutTo));
        cutPending_ = true;
    }
    left_.reset();
    // Back on the disk, the block could be carried out by the next opening:
    // a change its call reported as failed.
    FlushCut();
    return false;
}

bool WFile::UndoLeftBlock()
{
    try {
        return CutLeftBlock();
    } catch (const std::exception&) {
        return KeepLeftBlock();
    }
}

bool WFile::KeepLeftBlock()
{
    if (kept_)
        return true; // begun by another opener, and kept while a write fails
    if (!left_)
        return false; // cut: only the cut's flush was refused, and is made again before the next change
    std::optional<bool> whole;
    try {
        whole = LiesAtTheEnd(left_->Found);
    } catch (const std::exception&) {
    }
    if (whole == false)
        return false; // a part of a block, which no opening carries out: it is cut before the next change
    left_->Stands = true;
    if (whole) {
        kept_ = std::move(left_->Found);
        Restore(std::move(left_->After));
        left_.reset();
    }
    return true;
}

void WFile::RaiseChangeStands(std::exception_ptr refusal) const
{
    AnsiString why;
    try {
        std::rethrow_exception(refusal);
    } catch (const Exception& e) {
        why = creat_msg(e.Message, e.HelpContext);
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
    }
    SetError("Изменение файла " + Name + " не подтверждено диском, и отменить его не удалось: оно остаётся в файле"
             " и будет внесено, повторять его не нужно#" + why,
             MsgChangeStands);
}

void WFile::FinishKept()
{
    if (!IsWritable() || (!kept_ && !left_))
        return;
    // The write that asked for it goes on where the file stood.
    const uint32_t position = uint32_t(File->Tell());
    CutLeftBlock();
    if (kept_ && !KeptIsAtTheEnd())
        kept_.reset(); // made by another opener, or no longer there to make
    if (kept_)
        MakeKept();
    File->Seek(position);
}

void WFile::MakeKept()
{
    // A block found at the end, or one whose flush was refused, may lie in
    // Windows' cache alone: it reaches the disk before any write that
    // relies on it, or a power loss could keep the writes without it.
    if (!kept_->OnDisk) {
        File->Flush();
        kept_->OnDisk = true;
    }
    const FoundChange& found = *kept_;
    for (const PendingWrite& w : found.Change.Writes) {
        File->Seek(w.At);
        File->SWrite(w.Bytes.data(), int(w.Bytes.size()));
    }
    // The block goes only once its writes are on the disk.
    File->Flush();
    File->SetSize(uint32_t(found.BlockStart));
    kept_.reset();
    cutPending_ = true;
    // A cut that does not reach the disk can bring the block back, and with
    // it writes made again over what came later: another process sharing
    // the file may write meanwhile, so the cut goes to the disk at once;
    // otherwise before the file is closed, and with the next change's block.
    if (File->Mode() == zfm_ShareReadWrite)
        FlushCut();
}

void WFile::FlushCut()
{
    if (cutPending_)
        File->Flush();
    cutPending_ = false;
}

std::optional<FoundChange> WFile::FindAcceptedChange()
{
    std::optional<FoundChange> found;
    if (const uint64_t size = File->Size(); size <= MaxFileLen)
        found = FindPendingChange(size, ReaderOf(*File));
    if (found && !AcceptsChange(*found))
        found.reset();
    // A file is read from its start.
    File->Seek(uint32_t(0));
    return found;
}

void WFile::MakeFound(FoundChange found)
{
    kept_ = std::move(found);
    try {
        MakeKept();
        FlushCut();
    } catch (const std::exception&) {
    }
    File->Seek(uint32_t(0));
}

void WFile::TakeOthersChanges()
{
    if (!IsWritable() || change_)
        return;
    // This object's own first: a block of its failed call is no change to
    // take, and a change it kept that still lies at the end is made (or,
    // while the disk refuses, read through).
    try {
        FinishKept();
    } catch (const std::exception&) {
    }
    if (kept_ || left_)
        return;
    // Looking at the block reads the chains: the reading goes on as it was.
    const uint32_t ofs = Ofs, adr = Adr;
    const uint64_t hops = hops_;
    std::optional<FoundChange> found = FindAcceptedChange();
    if (found)
        MakeFound(std::move(*found));
    Ofs = ofs;
    Adr = adr;
    hops_ = hops;
}

void WFile::FinishPendingAtOpen()
{
    std::optional<FoundChange> found = FindAcceptedChange();
    if (!found)
        return;
    if (IsWritable()) {
        // Should a write fail, reads see the change through the block, and
        // the next write or the closing makes it or reports why not.
        MakeFound(std::move(*found));
        return;
    }
    // Opened for reading: the change is made through a handle of its own,
    // when the file may be written at all; otherwise (a read-only share, a
    // file another program holds) this object reads through the block.
    kept_ = std::move(found);
    const ZFileMode opened = File->Mode();
    File.reset();
    try {
        File = std::make_unique<SFile>(Name, zfm_ReadWrite);
        MakeKept();
        FlushCut();
    } catch (const std::exception&) {
    }
    cutPending_ = false;
    File.reset(); // the handle of its own goes before the file is opened as asked
    File = std::make_unique<SFile>(Name, opened);
}

// --- checking a block found at an opening ---

bool WFile::WritesOnlyWhatAChangeWrites(const FoundChange& found)
{
    if (!Composite)
        return found.Change.NewLen == 0; // a simple file's change has no records of its own behind it
    unsigned char head[OfsLogTable];
    File->Seek(uint32_t(0));
    if (found.BlockStart < OfsLogTable || File->SRead(reinterpret_cast<char*>(head), int(OfsLogTable)) != int(OfsLogTable))
        return false;
    const uint32_t fileLen = LeU32(head + OfsFileLen);
    const uint64_t tableEnd = LogInfoAdr(LeU32(head + OfsFileCount));
    // The data in use lies before the block, the table inside it.
    if (tableEnd > fileLen || fileLen > found.BlockStart)
        return false;
    uint32_t newFileLen = fileLen;
    std::vector<std::pair<uint64_t, uint64_t>> entries; // table entries written
    for (const PendingWrite& w : found.Change.Writes) {
        const uint64_t from = w.At, to = from + w.Bytes.size();
        if (from < OfsLogTable) {
            // Of the header, a change writes FileLen alone.
            if (from != OfsFileLen || to != OfsFileLen + 4)
                return false;
            newFileLen = LeU32(w.Bytes.data());
        } else if (from < tableEnd) {
            if (to > tableEnd)
                return false;
            entries.emplace_back((from - OfsLogTable) / LenLogInfo, (to - 1 - OfsLogTable) / LenLogInfo);
        }
    }
    // FileLen grows by exactly the new records, whose place is where it
    // stood, and may be on the disk already. So it never shrinks, and ends
    // before the block (FindPendingChange keeps the new records there, and
    // without them it stays where the check above found it): neither needs
    // a check of its own.
    const PendingChange& c = found.Change;
    if (c.NewLen ? uint64_t(c.NewStart) + c.NewLen != newFileLen || c.NewStart < tableEnd ||
                       (fileLen != c.NewStart && fileLen != newFileLen)
                 : newFileLen != fileLen)
        return false;
    // An entry written leads to a record inside the data in use.
    for (const auto& [first, last] : entries)
        for (uint64_t n = first; n <= last; ++n) {
            unsigned char entry[LenLogInfo];
            if (ReadOver(LogInfoAdr(n), entry, LenLogInfo, &found.Change.Writes) != int(LenLogInfo))
                return false;
            const uint32_t start = LeU32(entry + OfsLogStart), len = LeU32(entry + OfsLogLen);
            if (start < tableEnd || uint64_t(start) + LenEof > newFileLen || len < uint32_t(LenEof))
                return false;
        }
    return true;
}

std::vector<bool> WFile::ChainsThatRead()
{
    auto readsToItsEnd = [this](const std::function<void()>& open) {
        try {
            open();
            WRec rec;
            while (WRead(&rec)) {
            }
            return true;
        } catch (const Exception&) {
            return false;
        }
    };
    std::vector<bool> reads;
    if (!Composite) {
        FileLen = uint32_t(DataSize());
        reads.push_back(readsToItsEnd([this] {
            hops_ = 0;
            Ofs = Adr = 0;
            File->Seek(uint32_t(0));
        }));
        return reads;
    }
    try {
        ReadHeader(true);
    } catch (const Exception&) {
        return reads;
    }
    for (uint32_t n = 0; n < FileCount; ++n)
        reads.push_back(readsToItsEnd([this, n] { WOpen_file(n); }));
    return reads;
}

bool WFile::AcceptsChange(const FoundChange& found)
{
    if (!WritesOnlyWhatAChangeWrites(found))
        return false;
    // The readers' own walk decides: a chain that reads to its end record
    // within the data before the block must read so with the change made.
    // The readers read through kept_: first a change of no writes, which
    // only ends the file where the block starts, then the block's.
    kept_ = FoundChange{PendingChange{}, found.BlockStart};
    const std::vector<bool> before = ChainsThatRead();
    kept_ = found;
    const std::vector<bool> after = ChainsThatRead();
    kept_.reset();
    for (size_t n = 0; n < before.size(); ++n)
        if (before[n] && (n >= after.size() || !after[n]))
            return false;
    // Only a block that passes all that has its new records read.
    return !after.empty() && NewRecordsAreWhole(found.Change, ReaderOf(*File));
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
