// The record file: appends at the end of a logical file's chain and of a
// simple file.
#include "datafiles/Dwfile.h"

#include "messages/Zmsg.h"
#include "rtl/LittleEndian.h"
#include "rtl/StrUtils.h"

// The last live record of logical file n and where the chain goes on behind
// it. The chain itself decides, not Len: an empty one ends at Start.
WFile::ChainEnd WFile::FindChainEnd(int n)
{
    CheckEditNumber(n);
    WOpen_file(uint32_t(n));
    ChainEnd at{EmptyAdr, LogTable[size_t(n)].Start};
    WRec rec;
    while (WRead(&rec)) {
        at.last = Adr;
        at.end = Ofs;
    }
    return at;
}

uint32_t WFile::PutAppendedCopy(const WRec& rec, uint64_t written)
{
    const uint32_t size = LenPrefix + rec.len;
    const uint32_t at = AppendAt(written + size);
    File->Seek(uint32_t(at + written));
    WriteEdit(rec.kind, EmptyAdr, rec.len, rec.data);
    return size;
}

// The copies lie from FileLen on, one behind another: the last is led to
// the chain's end, FileLen moved over them, and then the chain led to them.
void WFile::LinkAppended(int n, const ChainEnd& at, uint32_t total, uint32_t lastLen)
{
    const uint32_t first = FileLen;
    WUpdatePrefix(first + total - lastLen, at.end, 0);
    PutFileLen(first + total);
    uint32_t start = first;
    if (at.last != EmptyAdr) {
        WUpdatePrefix(at.last, first, 0);
        start = LogTable[size_t(n)].Start;
    }
    PutLogEntry(n, start, LogTable[size_t(n)].Len + total);
}

void WFile::WWriteAppend(WRec* rec)
{
    if (Composite)
        SetError("Файл " + Name + " должен быть простым", 0);
    CheckBuffer(rec);
    CheckRecord(rec->kind, rec->len, rec->data);
    const uint32_t size = LenPrefix + rec->len;
    AppendAt(size);
    if (WritesSequentially()) {
        // Being written: the end record comes behind the last record at closing.
        File->Seek(FileLen);
        PutRecord(*File, rec->kind, EmptyAdr, rec->len, rec->data);
        FileLen += size;
    } else {
        // Another writer sharing the file may have left a change at its end:
        // it is made first, as an opening makes it, so that the cut of what
        // lies behind the end record takes no change another call made.
        TakeOthersChanges();
        // A record behind the end record would never be read: it takes the
        // end record's place, and a new end record goes behind it, both in
        // one change.
        ChangeScope change(*this);
        CheckEndRecord();
        const uint32_t at = uint32_t(File->Tell());
        PutInPlace(uint64_t(at) + size, BF_eof, LenEof);
        unsigned char prefix[LenPrefix];
        EncodePrefix(*rec, prefix);
        SetLeU32(prefix + OfsPrefixNext, EmptyAdr); // rec's own next field stays as it is
        AnsiString bytes(reinterpret_cast<const char*>(prefix), LenPrefix);
        bytes.append(rec->data, rec->len);
        PutInPlace(at, bytes.data(), bytes.size());
        FileLen = at + size + LenEof; // others' appends included
        change.Done();
    }
    WriteLen += size;
}

unsigned long WFile::WAppendRecToLogFile(int n, WRec* rec)
{
    ChangeScope change(*this);
    const ChainEnd at = FindChainEnd(n);
    CheckBuffer(rec);
    CheckRecord(rec->kind, rec->len, rec->data);
    const uint32_t size = LenPrefix + rec->len;
    const uint32_t a = AppendAt(size);
    File->Seek(a);
    WriteEdit(rec->kind, at.end, rec->len, rec->data); // leads to the chain's end already
    PutFileLen(a + size);
    WCloseOpen();
    uint32_t start = a;
    if (at.last != EmptyAdr) {
        WUpdatePrefix(at.last, a, 0);
        start = LogTable[size_t(n)].Start;
    }
    PutLogEntry(n, start, LogTable[size_t(n)].Len + size);
    change.Done();
    return a;
}

void WFile::WAddAllRecsFrom(WFile* src, int srcN, int n, const WRecFilter& filter, void* ctx)
{
    // One object has one file position: the copies would be written where
    // the source is being read.
    if (src == this)
        SetError("Для файла " + Name + " записи не могут добавляться из того же объекта файла", 0);
    ChangeScope change(*this);
    const ChainEnd at = FindChainEnd(n);
    src->CheckEditNumber(srcN);
    src->WOpen_file(uint32_t(srcN));
    WRec rec;
    uint64_t total = 0;
    uint32_t lastLen = 0;
    while (src->WRead(&rec)) {
        if (filter && !filter(ctx, &rec))
            continue;
        rec.next = EmptyAdr;
        lastLen = PutAppendedCopy(rec, total);
        total += lastLen;
    }
    if (total)
        LinkAppended(n, at, uint32_t(total), lastLen);
    change.Done();
}

void WFile::WAppendGroup(int n, const AnsiString& name)
{
    ChangeScope change(*this);
    const ChainEnd at = FindChainEnd(n);
    uint64_t total = 0;
    uint32_t lastLen = 0;
    {
        WFile source(name, zfm_Read);
        WRec rec;
        while (source.WRead(&rec)) {
            rec.next = EmptyAdr;
            lastLen = PutAppendedCopy(rec, total);
            total += lastLen;
        }
        source.WClose();
    }
    if (total)
        LinkAppended(n, at, uint32_t(total), lastLen);
    change.Done();
}
