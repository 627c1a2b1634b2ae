// The record file: writing, the rewrite of a logical file through the
// temporary file, closing and the version record.
#include "datafiles/Dcfg.h"
#include "datafiles/Dwfile.h"
#include "messages/Zmsg.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/LittleEndian.h"
#include "rtl/StrUtils.h"
#include "ui/Application.h"
#include "ui/ShowMessage.h"

#include <cstring>
#include <exception>

WFileMessage WFileOutErr = OutErr;
WFileMessage WFileOutWar = OutWar;

namespace {

AnsiString Num(uint64_t n) { return UIntToStr(n); }

// A destructor cannot raise: it shows what failed as the framework shows
// an exception nobody caught.
void ReportCloseFailure(const std::exception& e)
{
    if (auto* library = dynamic_cast<const Exception*>(&e)) {
        Exception shown(creat_msg(library->Message, library->HelpContext), library->HelpContext);
        Application->ShowException(&shown);
    } else {
        Application->ShowException(&e);
    }
}

} // namespace

// --- writing ---

bool WFile::WritesSequentially() const
{
    return Mode == zfm_CreateAsk || Mode == zfm_Create || Mode == zfm_Append;
}

void WFile::PutU32(uint64_t position, uint32_t value)
{
    unsigned char bytes[4];
    SetLeU32(bytes, value);
    PutInPlace(position, bytes, 4);
}

SFile& WFile::WriteTarget(const char* refusal)
{
    if (Composite) {
        if (!TmpFile)
            SetError("Невозможна запись в несуществующий файл TMP", 0);
        return *TmpFile;
    }
    if (!WritesSequentially())
        SetError("Файл " + Name + refusal, 0);
    return *File;
}

void WFile::CheckRecord(int8_t kind, uint64_t len, const char* data) const
{
    // Readers skip records of other lengths, and a live "@" ends the chain:
    // either would lose what follows it.
    if (len == 0 || len > uint64_t(UseLenRec))
        SetError("Запись длиной " + Num(len) + " не может быть записана в файл " + Name +
                     ": допустимая длина от 1 до " + IntToStr(UseLenRec),
                 0);
    if (!(uint8_t(kind) & RecDeleted) && len == 1 && data[0] == EofData)
        SetError("Запись \"@\" не может быть записана в файл " + Name + ": она читается как конец файла", 0);
}

int WFile::PutRecord(SFile& target, int8_t kind, uint32_t next, uint16_t len, const char* data, int dataBytes)
{
    // One write for the prefix and the data: the same bytes as four.
    const uint16_t put = dataBytes < 0 || dataBytes > len ? len : uint16_t(dataBytes);
    const size_t size = size_t(LenPrefix) + put;
    if (scratch_.size() < size)
        scratch_.resize(size_t(LenPrefix) + UseLenRec > size ? size_t(LenPrefix) + UseLenRec : size);
    auto* p = reinterpret_cast<unsigned char*>(scratch_.data());
    p[OfsPrefixKind] = uint8_t(kind);
    SetLeU32(p + OfsPrefixNext, next);
    SetLeU16(p + OfsPrefixLen, len);
    if (put)
        std::memcpy(p + LenPrefix, data, put);
    target.SWrite(scratch_.data(), int(size));
    return int(size);
}

int WFile::WriteNew(int8_t kind, uint16_t len, const char* data, const char* refusal)
{
    SFile& target = WriteTarget(refusal);
    CheckRecord(kind, len, data);
    const uint32_t before = WriteLen;
    const int put = PutRecord(target, kind, EmptyAdr, len, data);
    if (!Composite)
        FileLen += uint32_t(put);
    WriteLen += uint32_t(put);
    if (TmpFile)
        TmpLen += uint32_t(put);
    return int(before);
}

void WFile::CheckBuffer(const WRec* rec) const
{
    if (rec->len > rec->Capacity())
        SetError("Запись длиной " + Num(rec->len) + " не умещается в своём буфере (" + IntToStr(rec->Capacity()) +
                     ") при записи в файл " + Name,
                 0);
}

int WFile::WWrite(WRec* rec)
{
    rec->next = EmptyAdr;
    CheckBuffer(rec);
    return WriteNew(rec->kind, rec->len, rec->data, " не открыт для записи или дозаписи");
}

int WFile::WWrite(const AnsiString& s)
{
    // The text form LoadText reads: a u16 length, then the bytes.
    const uint64_t len = uint64_t(s.size()) + 2;
    if (len > uint64_t(UseLenRec)) {
        WriteTarget(" не открыт для записи или дозаписи");
        CheckRecord(0, len, nullptr);
    }
    AnsiString data(2, '\0');
    SetLeU16(data.data(), uint32_t(s.size()));
    data += s;
    return WriteNew(0, uint16_t(len), data.data(), " не открыт для записи или дозаписи");
}

int WFile::WWrite(char kind, unsigned short len, const char* data)
{
    return WriteNew(int8_t(kind), len, data, " не открыт только для записи или дозаписи");
}

int WFile::WriteEdit(int8_t kind, uint32_t next, uint16_t len, const char* data)
{
    if (Mode != zfm_ReadWrite && Mode != zfm_ShareReadWrite)
        SetError("Файл " + Name + " не открыт только для записи", 0);
    FinishKept();
    const uint32_t before = WriteLen;
    const int put = PutRecord(*File, kind, next, len, data);
    if (!Composite)
        FileLen += uint32_t(put);
    WriteLen += uint32_t(put);
    return int(before);
}

int WFile::WWriteEdit(WRec* rec)
{
    if (Mode != zfm_ReadWrite && Mode != zfm_ShareReadWrite)
        SetError("Файл " + Name + " не открыт только для записи", 0);
    CheckBuffer(rec);
    CheckRecord(rec->kind, rec->len, rec->data);
    return WriteEdit(rec->kind, rec->next, rec->len, rec->data);
}

void WFile::CheckEndRecord()
{
    // The write that follows replaces the last 8 bytes: they must be the
    // end record, or records would be lost.
    FinishKept();
    auto endsWithEof = [this] {
        const uint64_t size = DataSize();
        char tail[LenEof];
        return size >= uint64_t(LenEof) && ReadInPlace(size - LenEof, tail, LenEof) == int(LenEof) &&
               std::memcmp(tail, BF_eof, LenEof) == 0;
    };
    bool ok = endsWithEof();
    if (!ok && IsWritable()) {
        CutBehindEndRecord();
        ok = endsWithEof();
    }
    if (!ok)
        SetError("Файл " + Name + " не оканчивается записью конца файла: дозапись невозможна", 0);
    File->Seek(uint32_t(DataSize() - LenEof));
}

void WFile::WSeekEnd()
{
    if (Composite)
        SetError("Файл " + Name + " должен быть простым", 0);
    CheckEndRecord();
}

// --- the rewrite of a logical file ---

void WFile::WCreat_file(unsigned long n)
{
    if (!Composite)
        SetError("Файл " + Name + " не является составным", 0);
    // The commit would write an entry outside the table.
    CheckLogNumber(int64_t(n), "");
    if (CreatNum != EmptyAdr) {
        const uint32_t m = CreatNum;
        WClose_file(m, true);
        if (CheckClose)
            SetError("Для файла " + Name + " не выполнено закрытие файла " + Num(m), 0);
    }
    // Made first: when it cannot be made, no rewrite is pending.
    auto tmp = std::make_unique<SFile>(Name + TmpSuffix, zfm_Create);
    WriteLen = TmpLen = 0;
    CreatNum = uint32_t(n);
    if (uint32_t(n) > MaxFile)
        MaxFile = uint32_t(n);
    TmpFile = std::move(tmp);
}

void WFile::DropRewrite()
{
    TmpFile.reset();
    if (CreatNum != EmptyAdr)
        DeleteFile(Name + TmpSuffix); // what is left of it belongs to nothing
    CreatNum = EmptyAdr;
}

int WFile::WClose_file(unsigned long n, bool commit)
{
    if (!Composite)
        SetError("Файл " + Name + " не является составным", 0);
    if (!TmpFile)
        SetError("Закрытие файла невозможно для несуществующего файла TMP$", 0);
    if (CreatNum == EmptyAdr)
        SetError("Для файла " + Name + " не выполнено создание файла " + Num(n), 0);
    if (CreatNum != uint32_t(n)) {
        const uint32_t m = CreatNum;
        WClose_file(m, true);
        SetError("Для файла " + Name + " ошибочно задан номер файла " + Num(n) + " вместо " + Num(m), 0);
    }
    // Whatever fails from here on, the rewrite ends: the composite file keeps
    // its old logical file and nothing stays pending.
    try {
        TmpFile->SWrite(BF_eof, LenEof);
        WriteLen += LenEof;
        TmpLen += LenEof;
        TmpFile.reset();
        if (commit)
            Commit(uint32_t(n));
        else
            DropRewrite();
    } catch (...) {
        DropRewrite();
        throw;
    }
    return int(WriteLen);
}

void WFile::Commit(uint32_t n)
{
    AppendAt(TmpLen);
    // One change: the new chain goes behind FileLen, where nothing refers
    // to it, and then FileLen moves over it and the entry is switched, made
    // whole or not at all. A power loss or a failed write leaves the old
    // logical file or the new one, never an entry leading to a chain that a
    // later write took.
    ChangeScope change(*this);
    // Everything the rewrite wrote is copied, up to the end record it wrote
    // last: a deleted record holding "@" is a record like any other.
    const uint32_t written = TmpLen;
    WriteLen = TmpLen = 0;
    TmpFile = std::make_unique<SFile>(Name + TmpSuffix, zfm_Read);
    WSeek(FileLen);
    WRec rec;
    bool ended = false;
    while (WriteLen < written) {
        unsigned char prefix[LenPrefix];
        if (TmpFile->SRead(reinterpret_cast<char*>(prefix), LenPrefix) != LenPrefix)
            SetError(TmpFile->Name() + "|" + IntToStr(int32_t(TmpFile->Tell())), 10);
        DecodePrefix(prefix, rec);
        if (rec.len == 0 || rec.len > UseLenRec || TmpFile->SRead(rec.data, rec.len) != rec.len)
            SetError(TmpFile->Name() + "|( " + IntToStr(rec.len) + ")|" + IntToStr(UseLenRec) + "|" +
                         IntToHex(TmpFile->Tell(), 8),
                     11);
        WriteEdit(rec.kind, rec.next, rec.len, rec.data);
        ended = !rec.IsDeleted() && rec.IsEof();
    }
    // The end record closes what was written; anything else means the
    // temporary file is not the rewrite's own.
    if (!ended || WriteLen != written)
        SetError(TmpFile->Name() + "|" + IntToStr(int32_t(WriteLen)), 10);
    DropRewrite();
    const LogInfo info{FileLen, WriteLen};
    PutFileLen(FileLen + WriteLen);
    PutLogEntry(int(n), info.Start, info.Len);
    // Opened anew before the change is decided: once it is, the commit has
    // been made and says so.
    if (!File->ReOpen(GENERIC_READ | GENERIC_WRITE))
        OutSystemError(Name);
    change.Done();
}

void WFile::WClear_file(unsigned long n)
{
    CheckLogNumber(int64_t(n), "Для файла " + Name + " невозможна очистка логического файла");
    if (LogTable[n].Len == uint32_t(LenEof))
        return;
    ChangeScope change(*this);
    PutU32(LogInfoAdr(n) + OfsLogLen, LenEof);
    PutInPlace(LogTable[n].Start, BF_eof, LenEof);
    LogTable[n].Len = LenEof;
    change.Done();
}

void WFile::WCloseOpen()
{
    // Inside a change its writes are not made yet: the file only goes back
    // to its start, as a new handle would.
    if (change_) {
        File->Seek(uint32_t(0));
        return;
    }
    File->Flush();
    if (!File->ReOpen(GENERIC_READ | GENERIC_WRITE))
        OutSystemError(Name);
}

// --- closing ---

void WFile::ReleaseAll()
{
    DropRewrite();
    kept_.reset(); // its block stays for the next opening
    left_.reset();
    cutPending_ = false;
    LogTable.clear();
    File.reset();
    FileLen = FileCount = 0;
}

void WFile::WClose()
{
    if (!File)
        return;
    try {
        if (CreatNum != EmptyAdr) {
            const uint32_t m = CreatNum;
            WClose_file(m, true);
            if (CheckClose) {
                ShowMessage("Для файла " + Name + " не выполнено закрытие файла " + Num(m));
                Application->Terminate();
            }
        }
        if (!Composite && WritesSequentially())
            File->SWrite(BF_eof, LenEof);
        // The blocks of the changes made are cut off on the disk too, before
        // anybody else writes the file.
        FinishKept();
        FlushCut();
    } catch (...) {
        ReleaseAll();
        throw;
    }
    ReleaseAll();
}

WFile::~WFile()
{
    try {
        // While an exception unwinds, the rewrite under way is half done:
        // it is dropped, and the logical file keeps its old content.
        if (std::uncaught_exceptions() > unwindBase_)
            DropRewrite();
        WClose();
    } catch (const std::exception& e) {
        ReportCloseFailure(e);
    } catch (...) {
    }
}

// --- the version record ---

int WFile::CompareVersion()
{
    WOpen_file(0);
    WRec rec;
    WRead(&rec); // an empty logical file gives the end record's "@"
    const AnsiString text(rec.data, rec.len);
    return FileVer.CompareVersion(text.c_str());
}

void WFile::ChangeVersion(const char* ver)
{
    const size_t len = ver ? std::strlen(ver) : 0;
    WCreat_file(0);
    try {
        if (len > size_t(UseLenRec))
            CheckRecord(0, len, ver);
        WWrite(0, uint16_t(len), ver);
    } catch (...) {
        WClose_file(0, false);
        throw;
    }
    WClose_file(0, true);
}

int WFile::CheckVer(AnsiString& out, const AnsiString& name, bool strict)
{
    const int bits = CompareVersion();
    out = FileVer.Text;
    if (strict && (bits & verOtherType)) {
        if (WFileOutErr)
            WFileOutErr("", FileVer.Type == vtU ? 989 : 990);
    } else if ((bits & (verNewer | verHighBuild)) && !name.empty()) {
        if (WFileOutWar)
            WFileOutWar(name + "|" + FileVer.Text + "|" + Cfg.VersionText(), 12);
    }
    return bits;
}
