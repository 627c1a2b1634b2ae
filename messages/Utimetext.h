#pragma once
// Elapsed times as text, "nn ss zzz" (minutes, seconds, milliseconds; whole
// hours do not show), and their trace lines.
#include "rtl/AnsiString.h"
#include "rtl/DateTime.h"

AnsiString CreateLineForTime(TDateTime start, TDateTime end);
// Writes label + ": " + the time since start to the trace file (nothing
// while tracing is off) and returns the time it took as now, so that a
// caller can chain measurements.
TDateTime PrintTime(const AnsiString& label, TDateTime start);
