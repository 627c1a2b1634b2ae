// The record file: opening, positioning and reading.
#include "datafiles/Dwfile.h"

#include "messages/Zmsg.h"
#include "rtl/LittleEndian.h"
#include "rtl/StrUtils.h"

#include <exception>
#include <new>

namespace {

AnsiString Num(uint64_t n) { return UIntToStr(n); }

} // namespace

// Each constructor records how many exceptions are in flight at construction; the destructor
// compares against unwindBase_ to tell whether it runs during unwinding. The bool overload passes
// access 1 and so always opens read-only.
WFile::WFile(const AnsiString& name) : unwindBase_(std::uncaught_exceptions())
{
    CreatWFile(name, ZFileMode(0), 0);
}

WFile::WFile(const AnsiString& name, ZFileMode mode) : unwindBase_(std::uncaught_exceptions())
{
    CreatWFile(name, mode, 0);
}

WFile::WFile(const AnsiString& name, bool) : unwindBase_(std::uncaught_exceptions())
{
    CreatWFile(name, ZFileMode(0), 1);
}

WFile::WFile(const AnsiString& name, char access) : unwindBase_(std::uncaught_exceptions())
{
    CreatWFile(name, ZFileMode(0), access);
}

// Every field is reset before the open, so an object opened again starts clean. Ofs, Adr and
// CreatNum at EmptyAdr mean there is no position and no rewrite under way.
void WFile::CreatWFile(const AnsiString& name, ZFileMode mode, char access)
{
    CheckClose = true;
    FileLen = FileCount = 0;
    LogTable.clear();
    TmpFile.reset();
    File.reset();
    WriteLen = TmpLen = 0;
    Ofs = Adr = CreatNum = EmptyAdr;
    GroupLen = 0;
    std::fill(std::begin(Prefix), std::end(Prefix), 0);
    MaxFile = 0;
    hops_ = 0;
    kept_.reset();
    left_.reset();
    cutPending_ = false;
    try {
        OpenWFile(name, mode, access);
    } catch (const std::bad_alloc&) {
        // A crafted size can ask for more memory than there is: the caller
        // gets the library's own error.
        kept_.reset();
        File.reset();
        SetError("Недостаточно памяти для открытия файла " + name, 0);
    }
}

void WFile::OpenWFile(const AnsiString& name, ZFileMode mode, char access)
{
    // A nonzero mode opens a simple file, which has no header and whose data start at byte 0.
    if (mode != 0) {
        Composite = 0;
        Ofs = Adr = 0;
        Mode = mode;
        // The record file's own append mode is a read-write open here.
        File = std::make_unique<SFile>(name, mode == zfm_Append ? zfm_ReadWrite : mode);
        Name = File->Name();
        FileCount = 1;
        // Create modes start empty, so no length is read. Otherwise a change left at the end is
        // dealt with first, so that DataSize excludes its block and FileLen counts data only.
        if (mode != zfm_CreateAsk && mode != zfm_Create) {
            FinishPendingAtOpen();
            uint64_t size = DataSize();
            // Positions are 32-bit, so a larger size is refused before the cast below would
            // truncate it.
            if (size > MaxFileLen)
                SetError("Файл " + Name + " длиннее 4 ГБ", 0);
            FileLen = uint32_t(size);
            Ofs = Adr = 0;
            hops_ = 0;
        }
        if (mode == zfm_Append) {
            WSeekEnd();
            // FileLen then excludes the end record that WSeekEnd positioned on, since the next
            // write replaces it.
            FileLen -= LenEof;
        }
        return;
    }

    Composite = 1;
    Mode = access == 1 ? zfm_Read : access == 2 ? zfm_ShareReadWrite : zfm_ReadWrite;
    File = std::make_unique<SFile>(name, Mode);
    Name = File->Name();
    FinishPendingAtOpen();
    ReadHeader(false);
    // No chain is open until WOpen_file sets Ofs and Adr.
    Ofs = Adr = EmptyAdr;
    hops_ = 0;
    FILETIME accessed, written;
    // Only the creation time is kept; the access and write times are discarded.
    GetFileTime(File->Handle(), &CreationTime, &accessed, &written);
}

void WFile::ReadHeader(bool reread)
{
    File->Seek(uint32_t(0));
    unsigned char head[OfsLogTable];
    if (ReadHere(head, int(OfsLogTable)) != int(OfsLogTable))
        SetError("Файл " + Name + " короче заголовка составного файла", 0);
    const uint32_t fileLen = LeU32(head + OfsFileLen);
    const uint32_t count = LeU32(head + OfsFileCount);
    // The table must lie inside the file before it sizes anything.
    const uint64_t size = DataSize();
    // The table's end is checked in 64 bits before the vector is sized. For example, count 3 gives
    // 8 + 8 × 3 = 32, which must not exceed the data size. A damaged count therefore cannot ask
    // for a huge allocation.
    if (LogInfoAdr(count) > size)
        SetError("Заголовок файла " + Name + " повреждён: таблица " + Num(count) +
                     " лог. файлов не умещается в файле длиной " + Num(size),
                 0);
    std::vector<unsigned char> table(size_t(LenLogInfo) * count);
    if (count && ReadHere(table.data(), int(table.size())) != int(table.size()))
        SetError("Файл " + Name + " короче таблицы составного файла", 0);

    // The object's state changes only after both reads succeeded, so a failed read leaves the
    // previous table in place.
    FileLen = fileLen;
    FileCount = count;
    LogTable.assign(count, LogInfo{});
    for (uint32_t n = 0; n < count; ++n) {
        const unsigned char* entry = table.data() + size_t(LenLogInfo) * n;
        LogTable[n].Start = LeU32(entry + OfsLogStart);
        LogTable[n].Len = LeU32(entry + OfsLogLen);
        // MaxFile ends as the highest entry whose Len is more than a bare end record. A reread
        // leaves it unchanged.
        if (!reread && LogTable[n].Len != uint32_t(LenEof))
            MaxFile = n;
    }
}

void WFile::ReReadHeader()
{
    if (!Composite)
        SetError("Файл " + Name + " не является составным", 0);
    // Another writer's change is taken first, so the header read afterwards reflects it.
    TakeOthersChanges();
    ReadHeader(true);
}

void WFile::CheckLogNumber(int64_t n, const AnsiString& simpleRefusal) const
{
    if (!Composite)
        SetError(simpleRefusal, 0);
    // The check is done in int64_t, so both a negative int and an unsigned value above the int
    // range are refused.
    if (n < 0 || n >= int64_t(FileCount))
        SetError("Для файла " + Name + " неверен номер лог. файла " + IntToStr(n), 0);
}

int WFile::RLenLogFile(int n) const
{
    CheckLogNumber(n, "Файл " + Name + " не является составным");
    return int(LogTable[size_t(n)].Len);
}

void WFile::FollowTo(uint32_t adr)
{
    // An address equal to FileLen is allowed; anything beyond it raises message 10 with the name
    // and the address.
    if (adr > FileLen)
        SetError(Name + "|" + IntToStr(int32_t(adr)), 10);
    File->Seek(adr);
    Ofs = adr;
}

void WFile::WSeek(unsigned long adr)
{
    // A jump elsewhere starts a new walk; the address a read left off at
    // goes on with the same one.
    if (uint32_t(adr) != Ofs)
        hops_ = 0;
    FollowTo(uint32_t(adr));
}

void WFile::WAbsSeek(unsigned long adr)
{
    if (uint32_t(adr) != Ofs)
        hops_ = 0;
    // Unlike WSeek, the address is not checked against FileLen.
    File->Seek(uint32_t(adr));
    Ofs = uint32_t(adr);
}

unsigned long WFile::WOpen_file(unsigned long n)
{
    CheckLogNumber(int64_t(n), "Для файла " + Name + " невозможна открытие логического файла");
    const LogInfo& info = LogTable[n];
    hops_ = 0;
    Ofs = Adr = info.Start;
    File->Seek(info.Start);
    return info.Len;
}

unsigned long WFile::WOpen_file(unsigned long n, unsigned long& start)
{
    CheckLogNumber(int64_t(n), "Для файла " + Name + " невозможно открытие логического файла");
    unsigned long len = WOpen_file(n);
    start = LogTable[n].Start;
    return len;
}

uint64_t WFile::ReadLimit() const
{
    // Everything of a composite file lies below FileLen; a simple file is
    // its whole length.
    return Composite ? FileLen : DataSize();
}

// The hop limit follows from the smallest record. With limit 70 and a 7-byte prefix, 70 / 7 + 1 =
// 11 visits are allowed, and the twelfth raises message 10.
void WFile::CountHop(uint64_t limit)
{
    // Every record takes at least a prefix, so a walk that visits more
    // records than the file can hold runs in a circle.
    if (++hops_ > limit / LenPrefix + 1)
        SetError(Name + "|" + IntToStr(int32_t(Ofs)), 10);
}

void WFile::ReadLivePrefix(WRec* rec)
{
    const uint64_t limit = ReadLimit();
    for (;;) {
        // Adr follows every record visited, so on return it is the live record being delivered.
        Adr = Ofs;
        CountHop(limit);
        unsigned char prefix[LenPrefix];
        // The check is done in 64 bits, so an Ofs near 4 GB cannot wrap past the limit.
        if (uint64_t(Ofs) + LenPrefix > limit ||
            ReadHere(prefix, LenPrefix) != LenPrefix)
            SetError(Name + "|" + IntToStr(int32_t(Ofs)), 10);
        DecodePrefix(prefix, *rec);
        const uint64_t end = uint64_t(Ofs) + LenPrefix + rec->len;
        if (end > limit)
            SetError(Name + "|( " + IntToStr(rec->len) + ")|" + UIntToStr(limit - Ofs - LenPrefix) + "|" +
                         IntToHex(Ofs, 8),
                     11);
        if (rec->len == 0 || rec->len > UseLenRec) {
            // Not a record the format holds: go on physically behind it.
            Ofs = uint32_t(end);
            File->Seek(Ofs);
        } else if (rec->IsDeleted()) {
            // A deleted record with no link continues physically behind itself; a linked one goes
            // through FollowTo, which bounds the address by FileLen.
            if (rec->next == EmptyAdr) {
                Ofs = uint32_t(end);
                File->Seek(Ofs);
            } else {
                FollowTo(rec->next);
            }
        } else {
            return;
        }
    }
}

bool WFile::ReadNext(WRec* rec, bool whole, bool* salvaged)
{
    ReadLivePrefix(rec);
    // A prefix-only read fetches just the first data byte.
    const int want = whole ? rec->len : 1;
    if (want > rec->Capacity()) // a buffer smaller than the records the file may hold
        SetError(Name + "|( " + IntToStr(rec->len) + ")|" + IntToStr(rec->Capacity()) + "|" + IntToHex(Adr, 8), 11);
    if (ReadHere(rec->data, want) != want)
        SetError(Name + "|( " + IntToStr(rec->len) + ")|" + IntToStr(want) + "|" + IntToHex(Adr, 8), 11);
    // On the end record the function returns before any move, so a repeated read hits the same end
    // again.
    if (rec->IsEof())
        return false; // Ofs and Adr stay on the end record
    if (salvaged)
        *salvaged = rec->next != EmptyAdr && rec->next > FileLen;
    if (rec->next == EmptyAdr || (salvaged && *salvaged)) {
        // For example, a record at Adr 100 with length 5 gives Ofs 100 + 7 + 5 = 112.
        Ofs = Adr + LenPrefix + rec->len;
        if (!whole)
            File->Seek(Ofs); // the next read starts at Ofs, not inside the data
    } else {
        FollowTo(rec->next);
    }
    return true;
}

bool WFile::WRead(WRec* rec) { return ReadNext(rec, true); }

bool WFile::WReadSalvaging(WRec* rec, bool& salvaged)
{
    salvaged = false;
    return ReadNext(rec, true, &salvaged);
}

bool WFile::WRead(WRec* rec, unsigned long& adr)
{
    WSeek(adr);
    bool got = WRead(rec);
    // adr receives Ofs, where the next read starts, not the address of the record delivered.
    adr = Ofs;
    return got;
}

bool WFile::WRead(unsigned long adr, WRec* rec)
{
    WSeek(adr);
    return WRead(rec);
}

bool WFile::WReadPrefix(WRec* rec) { return ReadNext(rec, false); }

bool WFile::WReadPrefix(unsigned long& adr, WRec* rec)
{
    WSeek(adr);
    bool got = WReadPrefix(rec);
    adr = Adr;
    return got;
}

unsigned long WFile::GetNextAdr(unsigned long adr)
{
    // The reading position, the record address and the hop count are saved here and restored
    // below. This makes the lookup invisible to a chain being read.
    const uint32_t ofs = Ofs, at = Adr;
    const uint64_t hops = hops_;
    WSeek(adr);
    WRec rec(0);
    ReadLivePrefix(&rec);
    // With no link, the follower is the record physically behind: for Adr 40 and length 3, that is
    // 50.
    const unsigned long next = rec.next == EmptyAdr ? Adr + LenPrefix + rec.len : rec.next;
    // The reading that was going on stays where it was.
    Ofs = ofs;
    Adr = at;
    hops_ = hops;
    // Ofs at EmptyAdr means no reading was under way, so there is no position to seek back to.
    if (Ofs != EmptyAdr)
        File->Seek(Ofs);
    return next;
}
