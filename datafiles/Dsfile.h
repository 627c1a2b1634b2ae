#pragma once
// The library's simple file: a Windows file opened by a plain or logical
// name in one of the library's open modes, with byte and record access.
// Every failure raises the library's numbered exception.
#include "datafiles/Drec.h"
#include "rtl/AnsiString.h"
#include "rtl/Handle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <windows.h>

enum ZFileMode : int {
    zfm_Read = 1,           // read, no sharing, the file must exist
    zfm_ShareRead = 2,      // read, others may read, the file must exist
    zfm_ReadWrite = 3,      // read and write, no sharing, the file must exist
    zfm_ShareReadWrite = 4, // read and write, others may read and write
    zfm_CreateAsk = 5,      // write only; an existing file is replaced after a yes
    zfm_Create = 6,         // write only; an existing file is replaced
    zfm_Append = 7,         // the record file's own mode; refused here
};

// The yes/no question before mode zfm_CreateAsk replaces a file, asked
// with the file's name: the message layer's OutSel from the start. A test
// may put another here (and puts OutSel back); while none is set the file
// is not replaced (message 999).
using SFileQuestion = bool (*)(const AnsiString& args, int number);
extern SFileQuestion SFileAsk;
// Asks before an existing file is replaced; raises 999 unless the user agrees.
void ConfirmReplace(const AnsiString& physical);

class SFile;

// A test's stand-in for a failing disk: asked before every open, write,
// flush and change of size of a simple file; when it answers true, the call
// fails as if Windows had refused it (ERROR_ACCESS_DENIED for an open,
// ERROR_WRITE_FAULT for the others). Empty in the program.
enum class SFileCall { Open, Write, Flush, Size };
extern std::function<bool(const SFile& file, SFileCall call)> SFileFault;

// Open tries on a sharing violation, and the pause after each.
inline constexpr int SFileOpenTries = 5;
inline constexpr DWORD SFileRetryPauseMs = 250;

class SFile {
public:
    // Resolves the name with GetRealName and opens the file by the mode.
    // Raises 0 (bad mode), 1 (missing file), 999 (replacement refused) or,
    // when the file could not be opened, 99 with the Windows error.
    SFile(const AnsiString& name, ZFileMode mode);
    // Writes out buffered bytes, then closes the file.
    ~SFile();
    SFile(const SFile&) = delete;
    SFile& operator=(const SFile&) = delete;

    // Opens by the mode rules; leaves the file closed when the open fails.
    void OpenSFile();
    // CreateFile with the mode's sharing, tried again on sharing violations.
    bool SFileOpen(DWORD access, DWORD disposition);

    // Up to count bytes at the current position; fewer at the end of file.
    int SRead(char* buffer, int count);
    // No message: true only when all count bytes came (see LastRead).
    bool SPRead(char* buffer, unsigned long count);
    int SWrite(const char* buffer, int count);
    int SWrite(const AnsiString& text); // the text and CR LF
    // Overwrites bytes at or before the current position, then moves to
    // the end of the file.
    int SReWrite(unsigned long position, const char* buffer, int count);
    void WLenBuf(int size);
    void SWriteBuf(const char* buffer, int count);

    void Seek(uint32_t position);
    void Seek(int32_t distance, unsigned long origin); // 0 start, 1 current, 2 end
    unsigned long Tell();
    // Waits until what was written is on the disk (raises 99 when it cannot).
    void Flush();
    // The file ends at size (cut or made longer); the position goes there.
    void SetSize(uint32_t size);
    bool ReOpen(unsigned long access);
    // Copies the whole file to target; the object stays on its own file.
    void CopyTo(const AnsiString& target);
    unsigned long XClose();
    void XOpen(unsigned long position);

    // The next live record of a simple record stream; false at the end record.
    bool WRead(WRec* record);
    // Prefix and data at the current position; returns 7 + length.
    int WWrite(const WRec* record);

    // The version text in the record's data against the program's version:
    // the version bits, and the parsed text in text. The name is not used.
    int CheckVer(WRec* record, AnsiString& text, const AnsiString& name);

    const AnsiString& Name() const { return name_; }
    ZFileMode Mode() const { return mode_; }
    HANDLE Handle() const { return handle_ ? handle_.Get() : INVALID_HANDLE_VALUE; }
    bool IsOpen() const { return bool(handle_); }
    unsigned long LastRead() const { return lastRead_; }
    uint64_t Size() const; // 0 while the file is closed

private:
    [[noreturn]] void RaiseSystem(const AnsiString& text) const;
    // A write, flush or change of size that the test's failing disk refuses.
    void RaiseIfFaulted(SFileCall call) const;
    void FlushWriteBuffer();

    AnsiString name_;
    UniqueHandle handle_;
    ZFileMode mode_;
    DWORD lastError_ = 0;
    int bufCapacity_ = 0;
    std::unique_ptr<char[]> buf_;
    int bufCount_ = 0;
    unsigned long lastRead_ = 0;
};
