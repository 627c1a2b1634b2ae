#pragma once
// A point just before every change the program makes to the file system
// (a file made, opened for writing, written, resized, renamed or deleted, an
// attribute set, a folder made or removed, a shortcut saved), so that the
// tests can end the process at any one of them and prove that the next
// start puts the package right.
//
// Compiled in for the test build only (QIR_CHANGE_HOOK); in the release
// build the calls are empty. The calls that change the file system
// (rtl/DiskCalls.h) alone call the hook, each with what its own arguments
// ask of Windows. Environment variables, read once, drive it:
//   QIR_KILL_AT_CHANGE=N   the process ends (TerminateProcess, exit code
//                          KilledAtChangeExitCode) just before its N-th change;
//   QIR_CHANGE_LOG=<file>  one line "N kind path" per change is appended to
//                          the file (those writes are not counted);
//   QIR_PAUSE_AT_CHANGE=N[,M...] with QIR_PAUSE_FILE=<file>
//                          just before each of those changes the process
//                          makes the file and stands still until it is
//                          deleted, its windows answering meanwhile (as
//                          between the run's steps): a test looks at them in
//                          the middle of a run;
//   QIR_DISK_JOURNAL=<file> every change that reaches the disk is appended
//                          to the file, in the order the program asks for
//                          them: names (create, rename, rename-through: a
//                          rename asked with MOVEFILE_WRITE_THROUGH, which
//                          returns once it is on the disk, delete, link,
//                          folder made or removed, attribute, shortcut,
//                          copy), each write with its offset and bytes, each
//                          new size and each flush (FlushFileBuffers). The
//                          tests rebuild from it what a power loss could
//                          leave;
//   QIR_FAIL_WRITE_AT=N    the N-th write (writes alone counted) fails as on
//                          a full disk (ERROR_DISK_FULL), nothing written.
// Without them nothing happens. Flushes and journal records are no changes:
// they leave the count of changes as it is.
//
// Journal records: a header line of tab-separated fields ended by "\n",
// "kind<TAB>path<TAB>other<TAB>offset<TAB>count", then count bytes of data
// (writes only) and "\n". Kinds besides the names above: "write", "size"
// (offset is the new size), "flush", "mark" (no change: a test's note of a
// moment, its text as the path), and "refused": Windows refused the change
// of names just before it (a rename onto a file held open, say), which
// therefore never happened.
#include "rtl/AnsiString.h"

#include <cstdint>

// The exit code of a process ended by the hook.
inline constexpr unsigned long KilledAtChangeExitCode = 0x0BADC0DE;

#ifdef QIR_CHANGE_HOOK
// The hook's entry points, for rtl/DiskCalls.cpp alone.
void BeforeFileChange(const char* kind, const AnsiString& path);
void BeforeFileChange(const char* kind, const AnsiString& path, const AnsiString& other);
// A write of count bytes at the file's position: a change of kind "write".
// False when the write must fail as on a full disk (the last error is set).
bool BeforeFileWrite(const AnsiString& path, void* file, const void* data, unsigned long count);
// The file's end set at its position: a change of kind "size".
void BeforeFileSize(const AnsiString& path, void* file);
// What was written to the file has reached the disk.
void AfterFileFlush(const AnsiString& path);
// Windows refused the change of names just announced: nothing changed. The
// last error is kept.
void AfterFileChangeRefused();
// A test that journals its own process: from now on the journal goes to
// file (empty: no journal), in place of QIR_DISK_JOURNAL's.
void SetDiskJournal(const AnsiString& file);
// A record "mark" with the text, between the changes before and after it.
void MarkDiskJournal(const AnsiString& text);
#else
inline void BeforeFileChange(const char*, const AnsiString&) {}
inline void BeforeFileChange(const char*, const AnsiString&, const AnsiString&) {}
inline bool BeforeFileWrite(const AnsiString&, void*, const void*, unsigned long) { return true; }
inline void BeforeFileSize(const AnsiString&, void*) {}
inline void AfterFileFlush(const AnsiString&) {}
inline void AfterFileChangeRefused() {}
#endif
