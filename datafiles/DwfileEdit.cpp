// The record file: editing a composite file's logical files in place, one
// record or one group of records at a time.
#include "datafiles/Dwfile.h"

#include "messages/Zmsg.h"
#include "rtl/LittleEndian.h"
#include "rtl/StrUtils.h"

#include <algorithm>

// --- helpers ---

void WFile::CheckEditNumber(int64_t n) const
{
    // Len and Start of a number outside the table would be written over
    // the records behind it.
    CheckLogNumber(n, "Файл " + Name + " не является составным");
}

uint32_t WFile::AppendAt(uint64_t size) const
{
    if (uint64_t(FileLen) + size > MaxFileLen)
        SetError("Файл " + Name + " длиннее 4 ГБ", 0);
    return FileLen;
}

uint16_t WFile::ReadPrefixAt(uint32_t adr)
{
    if (ReadInPlace(adr, Prefix, LenPrefix) != LenPrefix)
        SetError(Name + "|" + IntToStr(int32_t(adr)), 10); // no record there: nothing to rewrite
    return uint16_t(LeU16(Prefix + OfsPrefixLen));
}

void WFile::PutFileLen(uint32_t fileLen)
{
    PutU32(OfsFileLen, fileLen);
    FileLen = fileLen;
}

void WFile::PutLogLen(int n, uint32_t len)
{
    PutU32(LogInfoAdr(uint32_t(n)) + OfsLogLen, len);
    LogTable[size_t(n)].Len = len;
}

void WFile::PutLogEntry(int n, uint32_t start, uint32_t len)
{
    // One write: never half an entry.
    unsigned char entry[LenLogInfo];
    SetLeU32(entry + OfsLogStart, start);
    SetLeU32(entry + OfsLogLen, len);
    PutInPlace(LogInfoAdr(uint32_t(n)), entry, LenLogInfo);
    LogTable[size_t(n)] = LogInfo{start, len};
}

// The record at prev (0 or EmptyAdr, as the caller's convention has it: the
// logical file's Start) leads to to.
void WFile::Link(int n, uint32_t prev, uint32_t to)
{
    if (prev)
        WUpdatePrefix(prev, to, 0);
    else
        WUpdateLogInfo(n, to);
}

// What follows adr in its chain; for 0, the logical file's first record.
uint32_t WFile::NextOrStart(int n, uint32_t adr)
{
    return adr ? uint32_t(ReadNextAdr(adr)) : LogTable[size_t(n)].Start;
}

// --- prefix and table operations ---

unsigned short WFile::WUpdatePrefix(unsigned long adr, unsigned long next, char flags)
{
    ChangeScope change(*this);
    const uint16_t len = ReadPrefixAt(uint32_t(adr));
    SetLeU32(Prefix + OfsPrefixNext, uint32_t(next));
    Prefix[OfsPrefixKind] |= uint8_t(flags);
    PutInPlace(adr, Prefix, OfsPrefixLen); // kind and next in one write
    WCloseOpen();
    change.Done();
    return len;
}

unsigned short WFile::WUpdatePrefix(unsigned long adr, char flags)
{
    ReadPrefixAt(uint32_t(adr));
    return WUpdatePrefix(adr, LeU32(Prefix + OfsPrefixNext), flags);
}

void WFile::WUpdateLogInfo(int n, unsigned long start)
{
    CheckEditNumber(n);
    ChangeScope change(*this);
    PutU32(LogInfoAdr(uint32_t(n)) + OfsLogStart, uint32_t(start));
    LogTable[size_t(n)].Start = uint32_t(start);
    WCloseOpen();
    change.Done();
}

unsigned long WFile::ReadNextAdr(unsigned long adr)
{
    const uint16_t len = ReadPrefixAt(uint32_t(adr));
    const uint32_t next = LeU32(Prefix + OfsPrefixNext);
    return next == EmptyAdr ? uint32_t(adr) + LenPrefix + len : next;
}

void WFile::WriteBuf(int, unsigned long adr, unsigned long offset, const void* buffer, int count)
{
    // More than a change may hold goes in several changes, each made whole.
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    do {
        const size_t piece = std::min(count > 0 ? size_t(count) - done : 0, MaxChangeBytes);
        ChangeScope change(*this);
        if (piece)
            PutInPlace(uint64_t(adr) + offset + done, bytes + done, piece);
        File->Seek(uint32_t(adr));
        change.Done();
        done += piece;
    } while (count > 0 && done < size_t(count));
}

void WFile::ReadBuf(int, unsigned long adr, unsigned long offset, unsigned char* buffer, int count)
{
    const uint64_t at = uint64_t(adr) + offset;
    File->Seek(uint32_t(at));
    // A short read would leave the caller's buffer partly stale.
    if (ReadHere(buffer, count) != (count > 0 ? count : 0))
        SetError(Name + "|" + IntToStr(int32_t(at)), 10);
    File->Seek(uint32_t(adr));
}

// --- WEditFile ---

// rec at FileLen, leading to next, and FileLen moved over it; nothing leads
// to it yet. Returns its address.
uint32_t WFile::WriteAtEnd(WRec* rec, uint32_t next)
{
    CheckBuffer(rec);
    const uint32_t a = AppendAt(uint64_t(LenPrefix) + rec->len);
    WriteLen = a;
    WSeek(a);
    rec->next = next;
    WWriteEdit(rec);
    PutFileLen(a + LenPrefix + rec->len);
    WCloseOpen();
    return a;
}

uint32_t WFile::ReplaceRec(int n, uint32_t adr1, uint32_t adr2, WRec* rec)
{
    const uint32_t a = WriteAtEnd(rec, adr2);
    // Superseded, the old record leads to its copy in the same write.
    const uint16_t l = WUpdatePrefix(adr1, a, char(RecDeleted));
    PutLogLen(n, LogTable[size_t(n)].Len + uint32_t(LenPrefix + rec->len) - uint32_t(LenPrefix + l));
    WCloseOpen();
    return a;
}

uint32_t WFile::InsertRec(int n, uint32_t adr1, uint32_t adr2, WRec* rec)
{
    const uint32_t a = WriteAtEnd(rec, adr2);
    Link(n, adr1 == EmptyAdr ? 0 : adr1, a);
    PutLogLen(n, LogTable[size_t(n)].Len + LenPrefix + rec->len);
    return a;
}

void WFile::GroupRec(WEdit op, int n, uint32_t adr1, uint32_t adr2, WRec* rec)
{
    CheckBuffer(rec);
    if (op == we_GroupFirst)
        GroupLen = 0;
    const uint32_t size = LenPrefix + rec->len;
    AppendAt(uint64_t(uint32_t(GroupLen)) + size);
    // The group's records lie one behind another from FileLen; each goes
    // where the group ends, whatever moved the file meanwhile.
    const uint32_t at = FileLen + uint32_t(GroupLen);
    if (op == we_GroupFirst)
        WSeek(at);
    else
        File->Seek(at);
    rec->next = op == we_GroupLast ? adr2 : EmptyAdr;
    GroupLen += int(size);
    WWriteEdit(rec);
    if (op != we_GroupLast)
        return;
    const uint32_t first = FileLen, total = uint32_t(GroupLen);
    PutFileLen(first + total);
    WCloseOpen();
    Link(n, adr1 == EmptyAdr ? 0 : adr1, first);
    PutLogLen(n, LogTable[size_t(n)].Len + total);
    GroupLen = 0;
}

unsigned long WFile::WEditFile(WEdit op, int n, unsigned long adr1, unsigned long adr2, WRec* rec)
{
    if (op < we_Delete || op > we_GroupLast)
        return 0;
    if (op != we_Update)
        CheckEditNumber(n);
    // Every call is a change, a group's first records too: they go behind
    // FileLen as they come and write nothing in place, and one that raises
    // has its group put back with the rest of the object (Restore).
    ChangeScope change(*this);
    const unsigned long result = EditInPlace(op, n, uint32_t(adr1), uint32_t(adr2), rec);
    change.Done();
    return result;
}

unsigned long WFile::EditInPlace(WEdit op, int n, uint32_t a1, uint32_t a2, WRec* rec)
{
    switch (op) {
    case we_Delete: {
        const uint16_t l = WUpdatePrefix(a1, char(RecDeleted));
        PutLogLen(n, LogTable[size_t(n)].Len - (LenPrefix + l));
        WSeek(a1);
        return a1;
    }
    case we_Replace:
        return ReplaceRec(n, a1, a2, rec);
    case we_Insert:
        return InsertRec(n, a1, a2, rec);
    case we_Update:
        WUpdate(a1, rec);
        return a1;
    case we_UpdateOrReplace: {
        // A superseded record leads to its copy: the first live record from
        // adr1 on is the latest copy.
        WRec local(1);
        unsigned long at = a1;
        if (!WReadPrefix(at, &local))
            SetError(Name, 8); // the chain ends there: no record is left to update
        if (local.len == rec->len) {
            WUpdate(at, rec);
            return at;
        }
        const uint32_t next = local.next == EmptyAdr ? uint32_t(at) + LenPrefix + local.len : local.next;
        return ReplaceRec(n, uint32_t(at), next, rec);
    }
    default:
        GroupRec(op, n, a1, a2, rec);
        return 0;
    }
}

// --- chain operations ---

void WFile::MoveChain(int n, unsigned long prev, unsigned long first, unsigned long last, unsigned long after)
{
    CheckEditNumber(n);
    ChangeScope change(*this);
    const uint32_t f = uint32_t(ReadNextAdr(last));
    Link(n, uint32_t(prev), f); // the segment leaves its place
    const uint32_t g = NextOrStart(n, uint32_t(after));
    WUpdatePrefix(last, g, 0);
    Link(n, uint32_t(after), uint32_t(first));
    change.Done();
}

unsigned long WFile::MovRec(int n, unsigned long prev, unsigned long after)
{
    CheckEditNumber(n);
    const uint32_t r = NextOrStart(n, uint32_t(prev));
    if (prev == after || r == after || r == prev)
        return r;
    ChangeScope change(*this);
    const uint32_t c = uint32_t(ReadNextAdr(r));
    const uint32_t e = NextOrStart(n, uint32_t(after));
    Link(n, uint32_t(prev), c);
    WUpdatePrefix(r, e, 0);
    Link(n, uint32_t(after), r);
    change.Done();
    return r;
}

unsigned long WFile::InsRec(int n, unsigned long prev, WRec* rec)
{
    CheckEditNumber(n);
    ChangeScope change(*this);
    const uint32_t a = WriteAtEnd(rec, NextOrStart(n, uint32_t(prev)));
    Link(n, uint32_t(prev), a);
    PutLogLen(n, LogTable[size_t(n)].Len + LenPrefix + rec->len);
    change.Done();
    return a;
}

unsigned long WFile::ReChain(int n, unsigned long first, unsigned long last, unsigned long after, WRec* rec)
{
    CheckEditNumber(n);
    if (last == after)
        return WEditFile(we_Replace, n, first, ReadNextAdr(first), rec);
    ChangeScope change(*this);
    const uint32_t e = NextOrStart(n, uint32_t(after));
    const uint32_t f = uint32_t(ReadNextAdr(first));
    const uint32_t g = uint32_t(ReadNextAdr(last));
    const uint32_t a = WriteAtEnd(rec, first == last ? e : f);
    // The old first record is superseded and leads past the segment, which
    // so leaves its old place.
    const uint16_t l = WUpdatePrefix(first, g, char(RecDeleted));
    if (first != last)
        WUpdatePrefix(last, e, 0);
    Link(n, uint32_t(after), a);
    PutLogLen(n, LogTable[size_t(n)].Len + uint32_t(LenPrefix + rec->len) - uint32_t(LenPrefix + l));
    change.Done();
    return a;
}

// --- record writers ---

void WFile::WUpdate(unsigned long adr, WRec* rec)
{
    if (Mode != zfm_ReadWrite && Mode != zfm_ShareReadWrite)
        SetError("Файл " + Name + " не открыт только для чтения/записи", 0);
    CheckBuffer(rec);
    ChangeScope change(*this);
    const uint16_t len = ReadPrefixAt(uint32_t(adr));
    const int8_t kind = int8_t(Prefix[OfsPrefixKind]);
    if (uint8_t(kind) & RecDeleted)
        SetError(Name, 8);
    if (len != rec->len)
        SetError(Name, 16);
    // The end record keeps its "@", and no record becomes one: either would
    // end the chain somewhere else.
    char first = 0;
    if (len == 1 && ReadInPlace(uint64_t(adr) + LenPrefix, &first, 1) == 1 && first == EofData)
        SetError("Запись конца файла " + Name + " по адресу " + IntToHex(adr, 8) + " не может быть изменена", 0);
    CheckRecord(kind, len, rec->data);
    PutInPlace(uint64_t(adr) + LenPrefix, rec->data, len);
    if (rec->next != EmptyAdr)
        File->Seek(rec->next);
    change.Done();
}

void WFile::WUpdateTmp(unsigned long adr, WRec* rec, int count)
{
    SFile* target;
    uint32_t resume;
    if (Composite) {
        if (!TmpFile)
            SetError("Невозможна запись в несуществующий файл TMP", 0);
        target = TmpFile.get();
        resume = TmpLen;
    } else {
        if (!WritesSequentially())
            SetError("Файл " + Name + " не открыт для записи или дозаписи", 0);
        // TmpLen counts only a rewrite's temporary file: the next record of
        // a simple file belongs behind the records written so far.
        target = File.get();
        resume = FileLen;
    }
    CheckBuffer(rec);
    CheckRecord(rec->kind, rec->len, rec->data);
    rec->next = EmptyAdr;
    target->Seek(uint32_t(adr));
    PutRecord(*target, rec->kind, EmptyAdr, rec->len, rec->data, count > 0 && count < rec->len ? count : -1);
    target->Seek(resume);
}
