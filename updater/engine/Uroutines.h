#pragma once
// Small path and file routines of the update engine. Texts are 8-bit, code
// page 1251. None of them logs or raises: failures come back as results.
#include "rtl/AnsiString.h"
#include "rtl/LittleEndian.h"
#include "rtl/StringList.h"

#include <cstdint>
#include <windows.h>

// Work-file suffixes: the saved source of a patched file, the unpacked difference.
inline constexpr const char* SuffixSavedSource = "$S$";
inline constexpr const char* SuffixDifference = "$D$";

// A text enclosed in double quotes loses them (a doubled quote inside stands
// for one); any other text, an unterminated quote among them, is unchanged.
AnsiString DequotePath(const AnsiString& text);

// The engine's forms of WithBackslash and WithoutBackslash (rtl/FileUtils.h),
// for paths that may come quoted: the path is dequoted first, and a text too
// short to be a path gives the empty text.
//   WithTrailingBackslash: the dequoted path ending in "\"; empty for a
//   text of fewer than 2 characters.
//   WithoutTrailingBackslash: the dequoted path without one final "\";
//   empty for fewer than 3 characters.
AnsiString WithTrailingBackslash(const AnsiString& path);
AnsiString WithoutTrailingBackslash(const AnsiString& path);
// Upper case, without a closing "\": the form in which paths are compared.
AnsiString PathKey(const AnsiString& path);
// The dequoted name and the suffix, with a dot between them when the name
// holds no dot anywhere (a dot in a folder name counts).
AnsiString AppendTempSuffix(const AnsiString& name, const AnsiString& suffix);

// Clears the file's read-only attribute, keeping its others; nothing when
// it has none or cannot be read.
void ClearReadOnlyAttribute(const AnsiString& name);
// Removes a file, read-only or not. True when the file is gone: deleted, or
// missing (error 2) or badly named (error 123). A file that cannot be opened
// for reading is reported as not deleted. error is set on every path.
bool DeleteFileForced(const AnsiString& name, DWORD& error);

// The on-disk name of the first entry, file or folder, that the search
// pattern finds, hidden and system entries passed over when visibleOnly;
// empty when there is none.
AnsiString FindFirstEntry(const AnsiString& pattern, bool visibleOnly);

// The code in decimal, a blank and the system's text for it as the system
// gives it (with its line end); the number and the blank alone when there
// is no text.
AnsiString SysErrorText(DWORD code);

// The total size of all files below folder (which ends in "\"). Appends to
// list, in search order, each folder (with its "\", object 1) followed by
// its files (object 0) and sub-folders.
uint64_t FolderSize(const AnsiString& folder, TStringList& list);

// The value in decimal, grouped by threes from the right with separator.
AnsiString FormatBytesGrouped(char separator, int64_t value);
