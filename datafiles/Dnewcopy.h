#pragma once
// Whole files that the library writes again (a compaction, the
// configuration, a text file, a copy onto a file) are written first as a
// new copy beside the file, its physical name + NewCopySuffix, which then
// takes the file's name in one durable step: under the name there is always
// either the old file or the whole new one. A failure or a power loss can
// leave the new copy behind, never in the file's place; the next write of
// the same file makes it anew.
#include "rtl/AnsiString.h"

#include <functional>

inline constexpr const char* NewCopySuffix = "$";

// The new copy beside a physical name.
AnsiString NewCopyOf(const AnsiString& physical);

// The new copy, written and closed, goes to the disk and takes the physical
// name. When Windows refuses, the new copy is removed, the file stays as it
// was, and message 99 names the new copy => the physical name.
void PutNewCopyInPlace(const AnsiString& physical);

// from copied onto the physical name to through a new copy; a failure leaves
// to as it was and raises message 99 naming from => to.
void CopyOntoFile(const AnsiString& from, const AnsiString& to);

// A test's stand-in for Windows refusing a new copy its place: asked before
// the new copy of physical takes the name; true fails that step as if
// Windows had refused it (ERROR_ACCESS_DENIED). Empty in the program.
extern std::function<bool(const AnsiString& physical)> NewCopyFault;
