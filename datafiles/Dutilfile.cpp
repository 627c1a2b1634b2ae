// Composite files as wholes: creating, copying a logical file, checking,
// measuring and compacting; a simple file of texts as a text file.
#include "datafiles/Dutilfile.h"

#include "datafiles/Dnewcopy.h"
#include "datafiles/Dpath.h"
#include "datafiles/Dsfile.h"
#include "datafiles/Dwfile.h"
#include "datafiles/Usqirver.h"
#include "messages/Zmsg.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/LittleEndian.h"
#include "rtl/StrUtils.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Writes go out in pieces of this size.
constexpr size_t WriteChunk = 256 * 1024;

// n logical files must fit the 32-bit positions of a new file.
void CheckFileCount(const AnsiString& name, int n)
{
    if (n < 0 || 16 * uint64_t(n) + 8 > MaxFileLen)
        SetError("Неверное количество логических файлов " + IntToStr(n) + " для файла " + name, 0);
}

// Bytes gathered and written in large pieces.
class ChunkWriter {
public:
    explicit ChunkWriter(SFile& file) : file_(file) { bytes_.reserve(WriteChunk); }
    void Put(const void* data, size_t count)
    {
        bytes_.append(static_cast<const char*>(data), count);
        if (bytes_.size() >= WriteChunk)
            Flush();
    }
    void PutU32(uint32_t value)
    {
        unsigned char b[4];
        SetLeU32(b, value);
        Put(b, 4);
    }
    void Flush()
    {
        if (!bytes_.empty())
            file_.SWrite(bytes_.data(), int(bytes_.size()));
        bytes_.clear();
    }

private:
    SFile& file_;
    AnsiString bytes_;
};

// The library's exceptions of a measuring are shown, and it goes on with
// no result.
void ShowError(const Exception& e)
{
    if (WFileOutErr)
        WFileOutErr(e.Message, e.HelpContext);
}

// OutSystemError reports the last Windows error of the step that failed:
// clean-up between may not change it.
[[noreturn]] void RaiseSystemAfter(DWORD code, const AnsiString& text)
{
    SetLastError(code);
    OutSystemError(text);
}

// Inside a handler: whether the exception being handled says that its
// call's change stands (messages/Zmsg.h).
bool HandlingChangeStands()
{
    try {
        throw;
    } catch (const Exception& e) {
        return e.HelpContext == MsgChangeStands;
    } catch (...) {
        return false;
    }
}

// A compaction's chain that cannot be read on.
struct BrokenChain {
    Exception error;
};

} // namespace

bool creat_bf(const AnsiString& name, int n, const char* ver)
{
    CheckFileCount(name, n);
    AnsiString copy;
    try {
        // The new file is made beside an existing one, which it replaces
        // whole once the user agrees, or not at all.
        const AnsiString real = GetRealName(name);
        if (FileExists(real))
            ConfirmReplace(real);
        copy = NewCopyOf(real);
        {
            SFile file(copy, zfm_Create);
            ChunkWriter out(file);
            const uint32_t count = uint32_t(n);
            out.PutU32(16 * count + 8);
            out.PutU32(count);
            for (uint32_t i = 0; i < count; ++i) {
                out.PutU32(8 + 8 * count + 8 * i);
                out.PutU32(LenEof);
            }
            for (uint32_t i = 0; i < count; ++i)
                out.Put(BF_eof, LenEof);
            out.Flush();
        }
        if (ver) {
            WFile file(copy);
            file.ChangeVersion(ver);
            file.WClose();
        }
        PutNewCopyInPlace(real);
    } catch (...) {
        const DWORD code = GetLastError();
        if (!copy.empty())
            DeleteFile(copy);
        RaiseSystemAfter(code, name);
    }
    return false;
}

bool creat_bf(const AnsiString& name, int n) { return creat_bf(name, n, QIRVER); }

bool creat_bfsp(const AnsiString& name, int n)
{
    CheckFileCount(name, n);
    try {
        SFile file(name, zfm_CreateAsk);
        ChunkWriter out(file);
        out.PutU32(0);
        out.PutU32(uint32_t(n));
        for (int i = 0; i < n; ++i) {
            out.PutU32(0);
            out.PutU32(0);
        }
        out.Flush();
    } catch (...) {
        OutSystemError(name);
    }
    return false;
}

bool copy_file(WFile* src, WFile* dst, int srcN, int dstN)
{
    if (!src->Composite || !dst->Composite)
        SetError("При копировании логических файлов " + src->Name + " или " + dst->Name + " не составной", 0);
    // A number outside a table is the caller's error, told as such.
    src->CheckLogNumber(srcN, "");
    dst->CheckLogNumber(dstN, "");
    try {
        if (src->RLenLogFile(srcN) == LenEof && dst->RLenLogFile(dstN) != LenEof) {
            dst->WClear_file(uint32_t(dstN));
        } else {
            unsigned long start = 0;
            src->WOpen_file(uint32_t(srcN), start);
            dst->WCreat_file(uint32_t(dstN));
            WRec rec;
            unsigned long adr = start;
            // Positioned before every read: src and dst may be one object.
            while (src->WRead(&rec, adr))
                dst->WWrite(&rec);
            dst->WClose_file(uint32_t(dstN), true);
        }
    } catch (...) {
        const DWORD code = GetLastError();
        // A commit or a clearing whose change stands: the copy is made, and
        // the caller must not make it again.
        if (HandlingChangeStands())
            throw;
        // Half a copy is dropped here, not committed when dst is closed.
        if (dst->CreatNum == uint32_t(dstN) && dst->TmpFile) {
            try {
                dst->WClose_file(uint32_t(dstN), false);
            } catch (...) {
            }
        }
        RaiseSystemAfter(code, "Copy from" + src->Name + " to " + dst->Name);
    }
    return false;
}

bool CheckHeader(const AnsiString& name, int n, int* count)
{
    if (n < 0)
        CheckFileCount(name, n);
    SFile file(name, zfm_Read);
    // Only the count and how many bytes a header of n entries would find
    // are needed: the header is not read whole.
    unsigned char head[OfsLogTable] = {};
    file.SRead(reinterpret_cast<char*>(head), int(OfsLogTable));
    if (count) {
        *count = int(LeU32(head + OfsFileCount));
        return false;
    }
    if (file.Size() < LogInfoAdr(uint32_t(n))) {
        if (WFileOutErr)
            WFileOutErr(name, 619);
        return true;
    }
    return false;
}

int SearchEmptyFile(WFile* f, int skip, int start)
{
    for (int64_t i = start; i < int64_t(f->FileCount); ++i)
        if (f->WOpen_file(uint32_t(i)) == unsigned(LenEof) && i != skip)
            return int(i);
    SetError("Необходимо увеличить количество логических файлов", 0);
}

namespace {

uint32_t LiveSum(const WFile& f)
{
    uint32_t sum = 0;
    for (const LogInfo& info : f.LogTable)
        sum += info.Len;
    return sum;
}

} // namespace

int def_unused(const AnsiString& name)
{
    double area = 0, live = 0;
    try {
        WFile f(name);
        area = double(f.FileLen) - double(uint32_t(8 * f.FileCount)) - 8;
        live = double(LiveSum(f));
        f.WClose();
    } catch (const Exception& e) {
        ShowError(e);
        return 0;
    }
    // Without a record area the share has no value: nothing to compact.
    const double share = std::trunc(100 * live / area);
    if (!std::isfinite(share))
        return 0;
    const double figure = 100 - share;
    return figure > 0x7FFFFFFF ? 0x7FFFFFFF : figure < -0x7FFFFFFF ? -0x7FFFFFFF : int(figure);
}

bool bBF_Fragmented(const AnsiString& name)
{
    try {
        WFile f(name);
        const bool whole = f.FileLen - 8 * f.FileCount - 8 == LiveSum(f);
        f.WClose();
        return whole;
    } catch (const Exception& e) {
        ShowError(e);
        return false;
    }
}

namespace {

// The compacted copy of f in tmp: header, table and the live chains.
void WriteCompacted(WFile& f, const AnsiString& tmp)
{
    creat_bfsp(tmp, int(f.FileCount));
    SFile file(tmp, zfm_ReadWrite);
    const uint32_t count = f.FileCount;
    uint64_t pos = LogInfoAdr(count);
    file.Seek(uint32_t(pos));
    ChunkWriter out(file);
    std::vector<LogInfo> table(count);
    WRec rec;
    for (uint32_t i = 0; i < count; ++i) {
        f.WOpen_file(i);
        table[i] = {uint32_t(pos), 0};
        for (;;) {
            bool more, salvaged;
            try {
                // A live record with a bad next field is kept, and the
                // chain read on behind it. Any other failure would repeat
                // at the same place: the chain cannot be read on.
                more = f.WReadSalvaging(&rec, salvaged);
            } catch (const Exception& e) {
                throw BrokenChain{e};
            }
            const uint32_t size = LenPrefix + rec.len;
            if (pos + size > MaxFileLen)
                SetError("Файл " + f.Name + " длиннее 4 ГБ", 0);
            unsigned char prefix[LenPrefix];
            rec.next = EmptyAdr;
            EncodePrefix(rec, prefix);
            out.Put(prefix, LenPrefix);
            out.Put(rec.data, rec.len);
            table[i].Len += size;
            pos += size;
            if (!more)
                break; // the end record went too
        }
    }
    out.Flush();
    file.Seek(uint32_t(0));
    ChunkWriter head(file);
    head.PutU32(uint32_t(pos));
    head.PutU32(count);
    for (const LogInfo& info : table) {
        head.PutU32(info.Start);
        head.PutU32(info.Len);
    }
    head.Flush();
}

} // namespace

namespace {

// Every logical file of the composite file reads to its end record.
bool IsWholeCompositeFile(const AnsiString& physical)
{
    try {
        WFile f(physical, true);
        if (uint64_t(f.FileLen) > f.File->Size() || LogInfoAdr(f.FileCount) > f.FileLen)
            return false;
        WRec rec;
        for (uint32_t i = 0; i < f.FileCount; ++i) {
            f.WOpen_file(i);
            while (f.WRead(&rec)) {
            }
            if (!rec.IsEof())
                return false;
        }
        f.WClose();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A compaction broken off between the removal of the original and the
// rename of its copy (as the library once did it) leaves the data only in
// the copy: a whole one goes back under the original's name.
void PutBackLeftoverCopy(const AnsiString& name)
{
    AnsiString physical;
    try {
        physical = GetRealName(name);
    } catch (const Exception&) {
        return; // the measuring that follows shows the error
    }
    const AnsiString copy = NewCopyOf(physical);
    if (!FileExists(physical) && FileExists(copy) && IsWholeCompositeFile(copy) &&
        !ReplaceFileDurably(copy, physical))
        OutSystemError(copy + "=>" + physical);
}

} // namespace

bool compress_bf(const AnsiString& name, int threshold)
{
    PutBackLeftoverCopy(name);
    if (def_unused(name) < threshold)
        return false;
    AnsiString real, tmp;
    try {
        WFile f(name);
        real = f.Name;
        tmp = NewCopyOf(real);
        DeleteFile(tmp); // a leftover of a compaction that failed; the original is here
        WriteCompacted(f, tmp);
        f.WClose();
    } catch (const BrokenChain& broken) {
        if (!tmp.empty())
            DeleteFile(tmp);
        throw broken.error;
    } catch (...) {
        const DWORD code = GetLastError();
        if (!tmp.empty())
            DeleteFile(tmp);
        RaiseSystemAfter(code, name);
    }
    // The compacted copy takes the original's place in one step.
    PutNewCopyInPlace(real);
    return false;
}

bool WfSf(const AnsiString& src, const AnsiString& dst)
{
    // Its first step deletes the destination: it may not be the source.
    const AnsiString from = GetRealName(src), to = GetRealName(dst);
    if (SameText(ExpandFileName(from), ExpandFileName(to)))
        SetError("Файл " + to + " совпадает с исходным файлом " + from, 0);
    const AnsiString copy = NewCopyOf(to);
    try {
        {
            // The source is opened first: a missing one leaves the destination.
            WFile in(src, zfm_Read);
            SFile file(copy, zfm_Create);
            ChunkWriter out(file);
            WRec rec;
            while (in.WRead(&rec)) {
                // The record holds the text behind its u16 length; a shorter
                // record holds no text and gives an empty line.
                if (rec.len > 2)
                    out.Put(rec.data + 2, rec.len - 2u);
                out.Put("\r\n", 2);
            }
            out.Flush();
            in.WClose();
        }
        PutNewCopyInPlace(to);
    } catch (...) {
        const DWORD code = GetLastError();
        DeleteFile(copy);
        RaiseSystemAfter(code, src);
    }
    return false;
}
