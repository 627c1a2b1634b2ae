/*
 * Turns time spans into text and writes them to the trace, reading the clock through DbgNow so
 * that a test clock applies.
 */
#include "messages/Utimetext.h"

#include "messages/Ut_fdbg.h"

AnsiString CreateLineForTime(TDateTime start, TDateTime end) { return FormatDateTime("nn ss zzz", end - start); }

TDateTime PrintTime(const AnsiString& label, TDateTime start)
{
    TDateTime now = DbgNow();
    wPDBG(label + ": " + CreateLineForTime(start, now));
    return now;
}
