#pragma once
// A point just before every change the program makes to the file system
// (a file made, opened for writing, written, resized, renamed or deleted, an
// attribute set, a folder made or removed, a shortcut saved), so that the
// tests can end the process at any one of them and prove that the next
// start puts the package right.
//
// Compiled in for the test build only (QIR_CHANGE_HOOK); in the release
// build the call is empty. Environment variables, read once, drive it:
//   QIR_KILL_AT_CHANGE=N   the process ends (TerminateProcess, exit code
//                          KilledAtChangeExitCode) just before its N-th change;
//   QIR_CHANGE_LOG=<file>  one line "N kind path" per change is appended to
//                          the file (those writes are not counted);
//   QIR_PAUSE_AT_CHANGE=N[,M...] with QIR_PAUSE_FILE=<file>
//                          just before each of those changes the process
//                          makes the file and stands still until it is
//                          deleted, its windows answering meanwhile (as
//                          between the run's steps): a test looks at them in
//                          the middle of a run.
// Without them nothing happens.
#include "rtl/AnsiString.h"

// The exit code of a process ended by the hook.
inline constexpr unsigned long KilledAtChangeExitCode = 0x0BADC0DE;

#ifdef QIR_CHANGE_HOOK
void BeforeFileChange(const char* kind, const AnsiString& path);
void BeforeFileChange(const char* kind, const AnsiString& path, const AnsiString& other);
#else
inline void BeforeFileChange(const char*, const AnsiString&) {}
inline void BeforeFileChange(const char*, const AnsiString&, const AnsiString&) {}
#endif
