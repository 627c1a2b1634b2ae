#pragma once
// File, folder and process-argument functions over 8-bit (code page 1251)
// names. Every call into Windows uses its W form.
#include "rtl/AnsiString.h"

#include <cstdint>
#include <windows.h>

bool FileExists(const AnsiString& name);       // a file, not a folder
bool DirectoryExists(const AnsiString& name);
bool DeleteFile(const AnsiString& name);
bool RenameFile(const AnsiString& from, const AnsiString& to);
// from takes the name to, replacing a file of that name in one step, and the
// call returns once the change of names is on the disk
// (MOVEFILE_WRITE_THROUGH): under to there is always either the old file or
// the whole new one. False when Windows refuses (the last error says why).
bool ReplaceFileDurably(const AnsiString& from, const AnsiString& to);
// Waits until what was written to the file is on the disk; false when it
// cannot (the last error says why).
bool FlushFileToDisk(const AnsiString& path);
bool CreateDir(const AnsiString& name);
bool RemoveDir(const AnsiString& name);
bool ForceDirectories(const AnsiString& name);
int64_t FileSizeOf(const AnsiString& name);    // -1 when absent

AnsiString ExtractFilePath(const AnsiString& name); // up to and with the last "\" or ":"
AnsiString ExtractFileDir(const AnsiString& name);  // the same without a closing "\"
AnsiString ExtractFileName(const AnsiString& name);
AnsiString ExtractFileExt(const AnsiString& name);  // with the point
AnsiString ChangeFileExt(const AnsiString& name, const AnsiString& ext);
AnsiString ExpandFileName(const AnsiString& name);

// The plain trailing-backslash rules. A folder gains a closing "\" when it
// has none (an empty text stays empty); a path loses one closing "\".
AnsiString WithBackslash(const AnsiString& folder);
AnsiString WithoutBackslash(const AnsiString& path);
// As WithoutBackslash, but a path of three characters or fewer keeps it: a
// drive's root without its "\" ("C:") names the drive's current folder.
AnsiString WithoutBackslashKeepingRoot(const AnsiString& path);

AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString& dir);
AnsiString ModuleFileName(); // the program's own file

// Command-line parameters as the framework splits them (quotes group blanks).
int ParamCount();
AnsiString ParamStr(int index);
