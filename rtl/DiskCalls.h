#pragma once
// Every call by which the program changes the file system is made here, and
// nowhere else: each tells the change hook (rtl/ChangeHook.h) first what the
// call asks of Windows, read from the very arguments it then passes (a
// rename with MOVEFILE_WRITE_THROUGH is journalled as one, a rename without
// it as a plain rename), so that the tests see what the code asks for, not
// what a caller says it asks for. Paths are 8-bit (code page 1251); each
// function returns what its Windows call returns, the last error set by it.
#include "rtl/AnsiString.h"

#include <objidl.h>
#include <windows.h>

namespace Disk {

// CreateFileW. A disposition that makes the file or makes it empty is a
// change of names ("create": CREATE_ALWAYS, CREATE_NEW, TRUNCATE_EXISTING,
// OPEN_ALWAYS of a missing file); opening an existing file for writing is
// a change too ("open", nothing journalled); opening one for reading is
// none.
HANDLE Open(const AnsiString& path, DWORD access, DWORD share, DWORD disposition,
            DWORD attributes = FILE_ATTRIBUTE_NORMAL);
// WriteFile of count bytes at the file's position; false without writing
// where the hook fails it as on a full disk.
bool Write(const AnsiString& path, HANDLE file, const void* data, DWORD count, DWORD& put);
// SetEndOfFile at the file's position.
bool SetEnd(const AnsiString& path, HANDLE file);
// FlushFileBuffers: what was written to the file is on the disk.
bool Flush(const AnsiString& path, HANDLE file);
// MoveFileExW with these flags.
bool Move(const AnsiString& from, const AnsiString& to, DWORD flags);
bool Delete(const AnsiString& path);
bool MakeFolder(const AnsiString& path);
bool RemoveFolder(const AnsiString& path);
// CopyFileW: a new file to with the bytes of from.
bool Copy(const AnsiString& from, const AnsiString& to, bool failIfExists);
// A second name, link, of the file existing, made by call (CreateHardLinkW,
// or a test's stand-in).
using HardLinkCall = BOOL(WINAPI*)(LPCWSTR link, LPCWSTR existing, LPSECURITY_ATTRIBUTES);
bool Link(const AnsiString& link, const AnsiString& existing, HardLinkCall call = CreateHardLinkW);
bool SetAttributes(const AnsiString& path, DWORD attributes);
// The shell link saved to path (IPersistFile::Save), a file the system
// writes for the program.
bool SaveShortcut(IPersistFile& shortcut, const WideString& path);

} // namespace Disk
