#pragma once
// The record file of the library, in one of two forms:
//
// A simple file: one stream of records from byte 0, ended by the end record;
// no header, its size is its length.
//
// A composite file: numbered logical files in one physical file, each a
// chain of records ended by the end record (little-endian, unsigned):
//   +0          u32 FileLen    bytes in use; committed data are appended here
//   +4          u32 FileCount  number of logical files
//   +8 + 8n     u32 Start      address of logical file n's first record
//   +12 + 8n    u32 Len        bytes of its live chain (7 + length each, 8 for the end)
//   +8 + 8 * FileCount ...     the chains, with dead records between them
// Logical file 0 holds the version record: the version text of the program
// that wrote it, without terminator.
//
// A chain: a record whose next field is EmptyAdr is followed by the record
// physically behind it, otherwise by the record at that address. Deleted
// records (kind bit 7) are passed over, records of length 0 or above
// UseLenRec skipped; the first live record of length 1 holding "@" ends it.
//
// A logical file is never rewritten in place: its new chain goes to the
// temporary file Name + "$$" and is then appended at FileLen, and its table
// entry switched (FileLen written first, the entry second); the old chain
// stays as dead space until the file is compacted.
//
// Every failure raises the library's numbered exception. Closing is
// explicit (WClose); the destructor closes too, but never throws: it
// reports what failed, and while an exception unwinds it discards a
// pending rewrite instead of committing it.
#include "datafiles/Drec.h"
#include "datafiles/Dsfile.h"
#include "datafiles/Usqirver.h"
#include "rtl/AnsiString.h"

#include <cstdint>
#include <memory>
#include <vector>
#include <windows.h>

// Offsets of the composite file's header and table.
inline constexpr uint32_t OfsFileLen = 0;
inline constexpr uint32_t OfsFileCount = 4;
inline constexpr uint32_t OfsLogTable = 8;
inline constexpr uint32_t LenLogInfo = 8; // Start, then Len
inline constexpr uint32_t OfsLogStart = 0;
inline constexpr uint32_t OfsLogLen = 4;

// The address of logical file n's table entry.
inline constexpr uint64_t LogInfoAdr(uint64_t n) { return OfsLogTable + LenLogInfo * n; }

// The temporary file of a rewrite: the physical name with this appended.
inline constexpr const char* TmpSuffix = "$$";

// The version check's boxes (arguments, message number), from the message
// layer; the program sets them. While none is set nothing is shown.
using WFileMessage = void (*)(const AnsiString& args, int number);
extern WFileMessage WFileOutErr;
extern WFileMessage WFileOutWar;

struct LogInfo {
    uint32_t Start = 0;
    uint32_t Len = 0;
};

class WFile {
public:
    // A composite file, read and write.
    explicit WFile(const AnsiString& name);
    // A simple file in mode; mode 0 opens a composite file read and write.
    WFile(const AnsiString& name, ZFileMode mode);
    // A composite file, read only (the flag is not looked at).
    WFile(const AnsiString& name, bool flag);
    // A composite file: access 1 read only, 2 shared read and write, any
    // other value read and write.
    WFile(const AnsiString& name, char access);
    ~WFile();
    WFile(const WFile&) = delete;
    WFile& operator=(const WFile&) = delete;

    // --- opening, positioning and reading ---

    void CreatWFile(const AnsiString& name, ZFileMode mode, char access);
    // Positions at adr, which may not lie beyond FileLen (message 10).
    void WSeek(unsigned long adr);
    void WAbsSeek(unsigned long adr);
    void SetOfs(unsigned long a) { Ofs = uint32_t(a); }
    void SetAdr(unsigned long a) { Adr = uint32_t(a); }
    // Positions on the first record of logical file n; returns its Len.
    unsigned long WOpen_file(unsigned long n);
    unsigned long WOpen_file(unsigned long n, unsigned long& start);
    // The next record of the current chain; false at its end record, which
    // the buffer then holds. rec must hold UseLenRec bytes.
    bool WRead(WRec* rec);
    // WSeek(adr), WRead; adr gets where reading goes on.
    bool WRead(WRec* rec, unsigned long& adr);
    bool WRead(unsigned long adr, WRec* rec);
    // As WRead, delivering the prefix and the first data byte only.
    bool WReadPrefix(WRec* rec);
    // WSeek(adr), WReadPrefix; adr gets the address of the record delivered.
    bool WReadPrefix(unsigned long& adr, WRec* rec);
    // The address that follows, in its chain, the first live record from adr on.
    unsigned long GetNextAdr(unsigned long adr);
    // FileLen, FileCount and the table again from the file.
    void ReReadHeader();
    // Len of logical file n.
    int RLenLogFile(int n) const;
    unsigned long GetLenFile() const { return FileLen; }

    // --- writing, rewriting and closing ---

    // Writes one record behind the last (a simple file opened for writing)
    // or into the pending rewrite; next is EmptyAdr. Returns WriteLen
    // before the write. Records the format cannot hold are refused.
    int WWrite(WRec* rec);
    int WWrite(const AnsiString& s); // kind 0, u16 length and the text's bytes
    int WWrite(char kind, unsigned short len, const char* data);
    // Writes rec as it is at the current position (files opened for reading
    // and writing); returns WriteLen before the write.
    int WWriteEdit(WRec* rec);
    // A simple file: positions on its end record, which the next write replaces.
    void WSeekEnd();
    // Starts the rewrite of logical file n.
    void WCreat_file(unsigned long n);
    // Ends the rewrite of logical file n: commit appends it and switches its
    // entry; otherwise it is discarded. Returns the new chain's length.
    int WClose_file(unsigned long n, bool commit);
    // Makes logical file n empty in place.
    void WClear_file(unsigned long n);
    // Closes the handle and opens the file again for reading and writing,
    // so that what was written reaches the disk.
    void WCloseOpen();
    // Closes the file: commits a pending rewrite (and reports the misuse),
    // ends a simple file opened for writing with the end record.
    void WClose();
    bool IsOpen() const { return bool(File); }

    // --- the version record ---

    // The version bits of logical file 0's version text against the program's.
    int CompareVersion();
    // Logical file 0 becomes one record holding ver.
    void ChangeVersion(const char* ver);
    // CompareVersion with messages: 989 or 990 (strict, another edition
    // type), warning 12 (a newer file, when name is given); out gets the
    // file's version text.
    int CheckVer(AnsiString& out, const AnsiString& name, bool strict);

    // The state, open to the editing, appending and maintenance routines.
    bool CheckClose = true;     // a pending rewrite at close is an error
    uint32_t FileLen = 0;       // composite: append position; simple: length in use
    uint32_t FileCount = 0;     // logical files; 1 for a simple file
    std::vector<LogInfo> LogTable; // composite files only
    AnsiString Name;            // the physical name
    int Composite = 0;          // 1 composite, 0 simple
    std::unique_ptr<SFile> File;
    std::unique_ptr<SFile> TmpFile; // Name + "$$" while a rewrite is pending
    uint32_t WriteLen = 0;      // bytes of the rewrite (simple: since opening)
    uint32_t TmpLen = 0;        // bytes written to TmpFile
    uint32_t Ofs = EmptyAdr;    // where the next sequential read takes place
    uint32_t Adr = EmptyAdr;    // the record the last read delivered or ended at
    uint32_t MaxFile = 0;       // highest logical file holding records or rewritten
    uint32_t CreatNum = EmptyAdr; // the logical file being rewritten
    int GroupLen = 0;           // the record group being appended
    ZFileMode Mode = zfm_Read;
    unsigned char Prefix[LenPrefix] = {};
    SQIRVER FileVer;
    FILETIME CreationTime{};

private:
    bool ReadNext(WRec* rec, bool whole);
    void ReadLivePrefix(WRec* rec);
    void FollowTo(uint32_t adr);
    uint64_t ReadLimit() const;
    void CountHop(uint64_t limit);
    void ReadHeader(bool reread);
    void CheckLogNumber(int64_t n, const AnsiString& simpleRefusal) const;
    void CheckEndRecord();

    SFile& WriteTarget(const char* refusal);
    void CheckRecord(int8_t kind, uint64_t len, const char* data) const;
    void CheckBuffer(const WRec* rec) const;
    int PutRecord(SFile& target, int8_t kind, uint32_t next, uint16_t len, const char* data);
    int WriteEdit(int8_t kind, uint32_t next, uint16_t len, const char* data);
    int WriteNew(int8_t kind, uint16_t len, const char* data, const char* refusal);
    void Commit(uint32_t n);
    void DropRewrite();
    void ReleaseAll();

    // Records visited since the chain's start: a chain visiting more than
    // the file can hold runs in a circle.
    uint64_t hops_ = 0;
    // Exceptions in flight when the object was made: more at destruction
    // means the destructor runs during unwinding.
    int unwindBase_ = 0;
    std::vector<char> scratch_; // one record's bytes for a single write
};
