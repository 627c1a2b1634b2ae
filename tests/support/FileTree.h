#pragma once
// A folder tree as a value: relative path -> bytes. A key ending in "\" is a
// folder; folders that hold something need no key of their own. Used to
// build a package folder (or any tree) for a test and to read one back byte
// for byte for comparison.
#include "rtl/AnsiString.h"

#include <map>

using FileTree = std::map<AnsiString, AnsiString>;

// The value a snapshot gives a link or junction (key with "\" for a folder
// link); the snapshot never enters one.
inline constexpr const char* TreeLinkMark = "<link>";

// Writes every file and folder of tree under root (which ends in "\"),
// making the folders on the way; existing files are replaced.
void WriteFileTree(const AnsiString& root, const FileTree& tree);

// Every file under root with its bytes, and every empty folder, relative to
// root; links and junctions as TreeLinkMark. Empty when root is missing.
FileTree ReadFileTree(const AnsiString& root);

