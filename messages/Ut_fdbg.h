#pragma once
// The debug trace of the package's programs: once started, lines go to
// "trassa.txt", each written through to the file and ended by CR LF. Until
// StartDbg succeeds nothing is written.
#include "rtl/AnsiString.h"
#include "rtl/DateTime.h"
#include "rtl/FileStream.h"

#include <memory>

// The open trace stream; null while tracing is off.
extern std::unique_ptr<TFileStream> FDBG;

inline constexpr char TraceFileName[] = "trassa.txt";

// Opens folder\trassa.txt (the program's folder when folder is empty),
// empties it and starts the time stamp. The new file is opened before an
// earlier trace stream is let go: a failure (EFOpenError, EFCreateError)
// leaves tracing as it was.
void StartDbg(const AnsiString& folder);
// Writes text and CR LF when tracing is on; a failed write goes unnoticed.
void wPDBG(const AnsiString& text);
// Takes the time since the last stamp and stamps again; unless text is
// empty, writes that time as "hh:nn:ss.zzz " (whole days dropped) and text.
void wMeasurePerfTime(const AnsiString& text);

// The clock of the trace: the local time, unless a test sets its own.
using TDbgClock = TDateTime (*)();
TDateTime DbgNow();
void SetDbgClock(TDbgClock clock); // null: the local time again
