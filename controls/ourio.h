#pragma once
// Folder listing and file routines beside the open/save dialog: the folders
// of a tree, the files of a tree or of one folder by a mask, deleting a
// folder tree, a folder name with its closing backslash, and clearing a
// file's read-only attribute.
//
// Folder names given to the listing functions end in "\": names, masks and
// "*.*" are appended to them directly. Entries are full paths (the folder
// text unchanged, then the name), in the file system's order. Hidden and
// system entries are neither listed nor entered. Links and junctions (the
// reparse-point attribute) are not part of a tree: a walk neither lists a
// folder link nor enters it, so what it points to is never listed or
// deleted through it.
#include "rtl/AnsiString.h"
#include "rtl/StringList.h"

// Adds folder itself, then every subfolder of the tree, each directly
// followed by its own subfolders. Nothing is removed from the list first; a
// folder that cannot be read adds only itself.
void GetDirList(const AnsiString& folder, TStringList* list);

// The plain files matching mask in every folder of the tree (folder first,
// then its subfolders in GetDirList's order); without append the list is
// cleared first. Returns the number of files added.
int GetFileList(const AnsiString& folder, const AnsiString& mask, TStringList* list, bool append);

// The same for folder alone, its subfolders left out.
int GetFileListOneLevel(const AnsiString& folder, const AnsiString& mask, TStringList* list, bool append);

// Deletes the plain files of the tree, then its folders, deepest first and
// folder itself last; a backslash is added when folder has none. Read-only,
// hidden and system files are not deleted (and keep their folders). A
// folder link inside the tree, or a folder that is itself a link, is
// removed as the link it is. Never stops at a failure; returns how many
// files, folders and links could not be removed (0: the tree is gone). An
// empty folder name raises ERangeError: it would name the current drive.
int DeleteFolder(AnsiString folder);

// The path with a closing "\" (an empty path stays empty); a quoted path
// gets it inside its quotes.
AnsiString AddSlash(const AnsiString& path);

// Makes a read-only file writable: its attributes become the archive
// attribute alone (hidden and system go too). A file that is not read-only
// is left as it is and gives true; false when the file is missing or its
// attributes cannot be changed.
bool ClearReadOnly(const AnsiString& fileName);
bool ClearReadOnly(const char* fileName);
