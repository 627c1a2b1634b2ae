#pragma once
// Whole-folder and whole-file routines of the update engine: list a folder
// tree, delete one with a log line per item, copy one file, and the text
// test of a path lying in a folder. Paths are 8-bit, code page 1251.
//
// A walk never passes through a link or a junction (any reparse point): it
// is listed as the item it is (a folder entry for a folder link) and never
// entered, so a walk cannot loop and a deletion never reaches outside the
// tree; deleting a folder link removes the link, not what it points to.
#include "rtl/AnsiString.h"
#include "rtl/DiskCalls.h"
#include "rtl/StringList.h"

#include <windows.h>

// Object value of a folder's entry in a tree list; a file's entry has 0.
inline constexpr intptr_t TreeFolderEntry = 1;

// Appends the tree of folder (which ends in "\") to list, depth first: each
// folder (its path with "\", object 1) before its contents, each file with
// object 0. A folder that cannot be searched adds only its own entry.
void ListFolderTree(const AnsiString& folder, TStringList& list);

// Deletes every file and folder of the tree, folder included, using list as
// work space (cleared, then left holding the sorted tree). Logs a deletion
// line (text 1138) for each item removed and a failure line (text 1022) for
// each one that stays; never stops early. True when everything went, or
// when folder is not there.
bool DeleteFolderTree(TStringList& list, const AnsiString& folder);

// Copies the contents of sourcePath to destPath (created or truncated),
// creating the destination's folder with all missing levels, then lets the
// application process pending messages once. True when every byte was
// copied; false on any failure, without a log line and without raising.
bool CopyFileStream(const AnsiString& sourcePath, const AnsiString& destPath);

// A second name, link, for the existing file (CreateHardLinkW), its folder
// made first when missing. False where the file system has no hard links
// (FAT, many shares), or when link exists already.
bool MakeHardLink(const AnsiString& link, const AnsiString& existing);

// The call that makes hard links: the system's, or a test's (nullptr puts
// the system's back), so that a test can stand on a drive without links.
using HardLinkCall = Disk::HardLinkCall;
void SetHardLinkCall(HardLinkCall call);

// True when both paths name one file (the same volume and file index);
// false when either cannot be opened.
bool SameFile(const AnsiString& a, const AnsiString& b);

// The number of names of the file at path (1 for a file without hard
// links); 0 when it cannot be opened.
DWORD FileLinkCount(const AnsiString& path);

// True when path equals folder, or begins with it followed by "\"; byte for
// byte, case-sensitive. Callers pass folder without a closing "\".
bool IsPathInside(const AnsiString& path, const AnsiString& folder);

// True when the item at path is a link, a junction or another reparse point.
bool IsReparsePoint(const AnsiString& path);
