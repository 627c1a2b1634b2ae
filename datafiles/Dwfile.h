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
// temporary file Name + "$$" and is then appended at FileLen, and FileLen
// and its table entry are switched over it; the old chain stays as dead
// space until the file is compacted. That commit, and every edit, append
// and clearing in place, is one change made whole (datafiles/DwfilePending.h).
//
// Every failure raises the library's numbered exception. Closing is
// explicit (WClose); the destructor closes too, but never throws: it
// reports what failed, and while an exception unwinds it discards a
// pending rewrite instead of committing it.
#include "datafiles/Drec.h"
#include "datafiles/Dsfile.h"
#include "datafiles/DwfilePending.h"
#include "datafiles/Usqirver.h"
#include "rtl/AnsiString.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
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

// Positions are unsigned 32-bit: a file, and its append position, end below this.
inline constexpr uint64_t MaxFileLen = 0xFFFFFFFEu;

// The temporary file of a rewrite: the physical name with this appended.
inline constexpr const char* TmpSuffix = "$$";

// The version check's boxes (arguments, message number), from the message
// layer: OutErr and OutWar from the start. A test may put others here (and
// puts them back); while none is set nothing is shown.
using WFileMessage = void (*)(const AnsiString& args, int number);
extern WFileMessage WFileOutErr;
extern WFileMessage WFileOutWar;

struct LogInfo {
    uint32_t Start = 0;
    uint32_t Len = 0;
};

// The operations of WEditFile (adr1, adr2: its two address arguments).
enum WEdit : int {
    we_Delete = 1,          // delete the record at adr1
    we_Replace = 2,         // a copy of rec at FileLen supersedes adr1; the copy leads to adr2
    we_Insert = 3,          // rec at FileLen behind adr1 (EmptyAdr: first); rec leads to adr2
    we_Update = 4,          // rec's data over the record at adr1, of the same length
    we_UpdateOrReplace = 5, // the live record from adr1 on: update when the lengths agree, else replace
    we_GroupFirst = 6,      // rec at FileLen, first of a group, not linked yet
    we_GroupNext = 7,       // rec right behind the group's previous record
    we_GroupLast = 8,       // rec ends the group (leads to adr2); the group goes behind adr1
};

// The filter of WAddAllRecsFrom: true takes the record. Empty takes all.
using WRecFilter = std::function<bool(void* ctx, WRec* rec)>;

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
    // FileLen, FileCount and the table again from the file: a shared
    // writer's way to take the others' changes. A change another writer
    // left at the file's end is made first, as an opening makes it.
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
    // ends a simple file opened for writing with the end record, makes a
    // kept change (raising when it still cannot be made).
    void WClose();
    bool IsOpen() const { return bool(File); }

    // --- editing in place (composite files) ---
    //
    // A record that is added or takes another's place is written at
    // FileLen and linked into its chain by the next field of the record
    // before it (or Start); a removed or replaced record gets kind bit 7 and
    // stays as dead space. FileLen and the logical file's Len go back into
    // the file in the same call. Each call is one change (below): a failure
    // or a power loss leaves the old chains or the new ones, never a part of
    // the change, and once the call has returned the change is on the disk.
    // A logical-file number at or above FileCount is refused before anything
    // is written.

    // op on logical file n; the result is the address of the record that
    // holds the data (ops 1 to 5), 0 for the group operations.
    unsigned long WEditFile(WEdit op, int n, unsigned long adr1, unsigned long adr2, WRec* rec);
    // Sets the next field of the record at adr and ORs flags into its kind;
    // returns the record's length. The file is closed and opened again.
    unsigned short WUpdatePrefix(unsigned long adr, unsigned long next, char flags);
    unsigned short WUpdatePrefix(unsigned long adr, char flags);
    // Start of logical file n, in memory and in the file (closed and opened again).
    void WUpdateLogInfo(int n, unsigned long start);
    // The address that follows the record at adr itself, deleted or not.
    unsigned long ReadNextAdr(unsigned long adr);
    // count bytes at adr + offset; the file is left at adr. n is not used.
    void WriteBuf(int n, unsigned long adr, unsigned long offset, const void* buffer, int count);
    void ReadBuf(int n, unsigned long adr, unsigned long offset, unsigned char* buffer, int count);
    // Moves the segment first ... last (prev: the record before first, 0 for
    // the front) behind after (0: to the front).
    void MoveChain(int n, unsigned long prev, unsigned long first, unsigned long last, unsigned long after);
    // Moves the record behind prev (0: the first) behind after; returns its address.
    unsigned long MovRec(int n, unsigned long prev, unsigned long after);
    // Writes rec at FileLen behind prev (0: as the first); returns its address.
    unsigned long InsRec(int n, unsigned long prev, WRec* rec);
    // Replaces first by rec and moves the segment first ... last behind
    // after; returns the new record's address.
    unsigned long ReChain(int n, unsigned long first, unsigned long last, unsigned long after, WRec* rec);
    // rec's data over the record at adr, whose length it must have (8: the
    // record is deleted, 16: another length); then the file goes to rec's
    // next field (EmptyAdr: it stays behind the record).
    void WUpdate(unsigned long adr, WRec* rec);
    // Rewrites a record already written into the file being produced (the
    // rewrite's temporary file, or a simple file being written), count data
    // bytes when 0 < count < its length; writing goes on where it was.
    void WUpdateTmp(unsigned long adr, WRec* rec, int count);

    // --- appends ---

    // A simple file: rec where its readers reach it, behind its last record.
    // Opened for reading and writing, a change another writer left at the
    // file's end is made first, as an opening makes it.
    void WWriteAppend(WRec* rec);
    // rec at the end of logical file n's chain; returns its address.
    unsigned long WAppendRecToLogFile(int n, WRec* rec);
    // Copies of the live records of logical file srcN of src (another
    // object) that filter takes, at the end of logical file n.
    void WAddAllRecsFrom(WFile* src, int srcN, int n, const WRecFilter& filter, void* ctx);
    // Every record of the simple record file name at the end of logical file n.
    void WAppendGroup(int n, const AnsiString& name);

    // As WRead, but a live record whose next field leads outside the data
    // in use is delivered all the same, and reading goes on with the record
    // physically behind it (salvaged is then true): the compaction's way
    // past a damaged link.
    bool WReadSalvaging(WRec* rec, bool& salvaged);

    // --- the version record ---

    // The version bits of logical file 0's version text against the program's.
    int CompareVersion();
    // Logical file 0 becomes one record holding ver.
    void ChangeVersion(const char* ver);
    // CompareVersion with messages: 989 or 990 (strict, another edition
    // type), warning 12 (a newer file, when name is given); out gets the
    // file's version text.
    int CheckVer(AnsiString& out, const AnsiString& name, bool strict);

    // Refuses a simple file (with simpleRefusal) and a logical-file number
    // outside the table.
    void CheckLogNumber(int64_t n, const AnsiString& simpleRefusal) const;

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
    void OpenWFile(const AnsiString& name, ZFileMode mode, char access);
    bool ReadNext(WRec* rec, bool whole, bool* salvaged = nullptr);
    void ReadLivePrefix(WRec* rec);
    void FollowTo(uint32_t adr);
    uint64_t ReadLimit() const;
    void CountHop(uint64_t limit);
    void ReadHeader(bool reread);
    void CheckEndRecord();

    SFile& WriteTarget(const char* refusal);
    void CheckRecord(int8_t kind, uint64_t len, const char* data) const;
    void CheckBuffer(const WRec* rec) const;
    // dataBytes < 0: all len data bytes; otherwise only that many (the
    // length field still says len).
    int PutRecord(SFile& target, int8_t kind, uint32_t next, uint16_t len, const char* data, int dataBytes = -1);
    int WriteEdit(int8_t kind, uint32_t next, uint16_t len, const char* data);
    bool WritesSequentially() const;
    void PutU32(uint64_t position, uint32_t value);

    // Editing helpers (DwfileEdit.cpp).
    void CheckEditNumber(int64_t n) const;
    uint32_t AppendAt(uint64_t size) const;
    uint16_t ReadPrefixAt(uint32_t adr);
    void PutFileLen(uint32_t fileLen);
    void PutLogLen(int n, uint32_t len);
    void PutLogEntry(int n, uint32_t start, uint32_t len);
    void Link(int n, uint32_t prev, uint32_t to);
    uint32_t NextOrStart(int n, uint32_t adr);
    uint32_t WriteAtEnd(WRec* rec, uint32_t next);
    uint32_t ReplaceRec(int n, uint32_t adr1, uint32_t adr2, WRec* rec);
    uint32_t InsertRec(int n, uint32_t adr1, uint32_t adr2, WRec* rec);
    void GroupRec(WEdit op, int n, uint32_t adr1, uint32_t adr2, WRec* rec);
    unsigned long EditInPlace(WEdit op, int n, uint32_t a1, uint32_t a2, WRec* rec);

    // Append helpers (DwfileAppend.cpp).
    struct ChainEnd {
        uint32_t last; // the last live record, EmptyAdr when there is none
        uint32_t end;  // where the chain goes on behind it
    };
    ChainEnd FindChainEnd(int n);
    uint32_t PutAppendedCopy(const WRec& rec, uint64_t written);
    void LinkAppended(int n, const ChainEnd& at, uint32_t total, uint32_t lastLen);
    int WriteNew(int8_t kind, uint16_t len, const char* data, const char* refusal);
    void Commit(uint32_t n);
    void DropRewrite();
    void ReleaseAll();

    // --- a change in place (DwfileChange.cpp) ---
    //
    // Every operation that changes bytes the readers follow (a next field,
    // Start, Len, FileLen, an end record, a record's data) runs as one
    // change: its new records go behind FileLen at once, where nothing refers
    // to them, and its writes in place are gathered and made together when
    // the outermost operation ends, through a block behind the file's end
    // (datafiles/DwfilePending.h) that the next opening carries out should a
    // power loss come in between. The change is decided once its block is
    // written and flushed, and the call then returns: should a write in place
    // fail, the object keeps the change (kept_) until its next write, its
    // closing or the next opening makes it. A failure before that is undone:
    // the object goes back to its state before the call, a block it may have
    // left (left_) is cut at once, and the call raises its error, the change
    // not made.
    //
    // Should Windows refuse the undoing too (the cut, or reading whether the
    // block is whole), a whole block at the end belongs to the file from then
    // on: every opener takes such a block for a change decided and may have
    // read the file through it, so it is never cut. The object keeps it as
    // its own (kept_), takes the state the change leaves and makes it at its
    // next call, ReReadHeader or closing, or the next opening does; the call
    // raises MsgChangeStands (messages/Zmsg.h) instead, which says that its
    // change stands and must not be made again. Only a part of a block, which
    // no opening carries out, is still cut.
    //
    // The file's end is the object's own only while its bytes lie there: a
    // shared opening lets other writers make the change or write behind it,
    // so a kept change or a left block is checked byte for byte before it is
    // touched, and dropped when it is no longer there.
    //
    // Another process may take a whole block in the moment between its write
    // and its undoing, and make it (keeping the rest when a write fails): cut
    // then, the change would stay half made. So a whole left block is cut
    // only while every place its writes cover holds what it held before the
    // block was written (a write of the bytes already there tells nothing,
    // and needs none). Where one does not, the change has been begun (nothing
    // else writes to a file that ends with a whole block: a shared writer
    // that keeps to the format's rule makes it first, through ReReadHeader or
    // a simple file's append): the object makes it, every write, a flush and
    // the cut, as that opener would. Where the block is gone and every place
    // holds what the change leaves, that opener made it. Either way the
    // call's change stands, as when the undoing is refused.
    class ChangeScope {
    public:
        explicit ChangeScope(WFile& file) : file_(file) { file_.BeginChange(); }
        ~ChangeScope()
        {
            if (!done_)
                file_.AbandonChange();
        }
        ChangeScope(const ChangeScope&) = delete;
        ChangeScope& operator=(const ChangeScope&) = delete;
        void Done()
        {
            done_ = true;
            file_.EndChange();
        }

    private:
        WFile& file_;
        bool done_ = false;
    };
    // What a change moves in the object, and a call that raises puts back:
    // FileLen, the table and the group under way. Restore is the one place
    // that puts them back: every call that moves them runs in a change, a
    // group's first records included.
    struct ObjectState {
        uint32_t FileLen = 0;
        std::vector<LogInfo> Table;
        int GroupLen = 0;
    };
    ObjectState State() const { return {FileLen, LogTable, GroupLen}; }
    void Restore(ObjectState state);
    struct OpenChange {
        PendingChange Pending;
        ObjectState Before; // its FileLen: the change's new records lie behind it
    };
    // A block a call that raised may have left behind the file's end.
    struct LeftBlock {
        uint64_t CutTo = 0; // the file's size before the block (zeros up to it)
        FoundChange Found;
        std::vector<AnsiString> Before; // per write, the bytes its place held (none: unread)
        ObjectState After;              // the object's state with the change made
        bool Stands = false;            // its undoing was refused: a whole block is made, never cut
    };
    void BeginChange();
    void EndChange();
    void AbandonChange();
    // count bytes at a position: gathered into the change under way, or,
    // behind the FileLen it started from (new records), written at once.
    void PutInPlace(uint64_t at, const void* data, size_t count);
    // The bytes at a position as the change kept and the change under way
    // leave them.
    int ReadInPlace(uint64_t at, void* data, int count);
    // ReadInPlace at the file's position: every reader of the file reads
    // through this.
    int ReadHere(void* data, int count);
    // The file's size without a kept change's block or a left one.
    uint64_t DataSize() const;
    bool IsWritable() const;
    // Before anything else writes to the file: a left block is cut (or its
    // change made, where it stands), a kept change made, each only where it
    // still lies.
    void FinishKept();
    // The kept change's writes, their flush, the cut of its block.
    void MakeKept();
    void WriteBlock(uint64_t at, const AnsiString& block);
    // The bytes the file holds where a write goes (zeros behind its end).
    AnsiString HeldUnder(const PendingWrite& w);
    // Cuts the left block, or makes its change where it stands; true when
    // the change stands (made, or kept while a write fails), the object then
    // in the state the change leaves.
    bool CutLeftBlock();
    // The undoing of the block a failed call left, as above; true when the
    // change stands.
    bool UndoLeftBlock();
    // The undoing refused: a whole block left at the end is kept from now
    // on. True when the change stands (or may: where the end could not be
    // read, the left block is marked to be made should it be whole).
    bool KeepLeftBlock();
    // What the places the left block's writes cover hold, read once: each
    // still what it held before the block was written (Untouched), or each
    // what the change leaves there (Made).
    struct LeftPlaces {
        bool Untouched;
        bool Made;
    };
    LeftPlaces ReadLeftPlaces();
    // Whether the bytes from `from` to the file's end are zeros up to
    // blockStart and then block (a part of it from its start, unless whole).
    bool EndHolds(uint64_t from, uint64_t blockStart, const AnsiString& block, bool whole);
    // Whether the change's block ends the file whole and the new records it
    // relies on are as it was written with.
    bool LiesAtTheEnd(const FoundChange& found);
    bool KeptIsAtTheEnd() { return LiesAtTheEnd(*kept_); }
    bool EndsWithPendingMark(const FoundChange& found, uint64_t end);
    void FlushCut();
    // Raises MsgChangeStands with the text of the failure refusal.
    [[noreturn]] void RaiseChangeStands(std::exception_ptr refusal) const;
    void FinishPendingAtOpen();
    // A whole block at the file's end that passes AcceptsChange; the file
    // is left at its start.
    std::optional<FoundChange> FindAcceptedChange();
    // Makes a change found at the end; when a write fails it stays kept.
    void MakeFound(FoundChange found);
    // A writer sharing the file: drops a kept change another opener made,
    // and makes one another writer left at the end.
    void TakeOthersChanges();
    // Whether a block found at an opening is one the library writes and
    // leaves every chain that read before readable. It reads the chains with
    // the object's own readers: the opening sets the reading state anew.
    bool AcceptsChange(const FoundChange& found);
    bool WritesOnlyWhatAChangeWrites(const FoundChange& found);
    // count bytes at a position with writes (none: nullptr) laid over them.
    int ReadOver(uint64_t at, void* data, int count, const std::vector<PendingWrite>* writes);
    std::vector<bool> ChainsThatRead();
    void CutBehindEndRecord();
    std::optional<OpenChange> change_;
    int changeDepth_ = 0;
    bool cutPending_ = false; // a block was cut off; the cut is not on the disk yet
    // A change decided whose writes are not all in place (a write failed,
    // or the file could not be written at its opening): its block is on the
    // disk, reads see the file through it, and before anything else writes
    // to the file it is made.
    std::optional<FoundChange> kept_;
    std::optional<LeftBlock> left_;

    // Records visited since the chain's start: a chain visiting more than
    // the file can hold runs in a circle.
    uint64_t hops_ = 0;
    // Exceptions in flight when the object was made: more at destruction
    // means the destructor runs during unwinding.
    int unwindBase_ = 0;
    std::vector<char> scratch_; // one record's bytes for a single write
};
