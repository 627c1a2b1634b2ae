/*
 * Holds the trace stream and the time stamp that wMeasurePerfTime measures from. Every time comes
 * from DbgNow, so a clock set by SetDbgClock drives both the start stamp and the measured
 * intervals.
 */
#include "messages/Ut_fdbg.h"

#include "rtl/FileUtils.h"

std::unique_ptr<TFileStream> FDBG;

namespace {

// Start of the interval wMeasurePerfTime reports; StartDbg and each measurement set it anew.
TDateTime Stamp = 0;
TDbgClock Clock = nullptr;

} // namespace

TDateTime DbgNow() { return Clock ? Clock() : Now(); }
void SetDbgClock(TDbgClock clock) { Clock = clock; }

void StartDbg(const AnsiString& folder)
{
    AnsiString path = folder.empty() ? ExtractFilePath(ModuleFileName()) : folder;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += TraceFileName;
    unsigned mode = FileExists(path) ? fmOpenReadWrite | fmShareDenyNone : fmCreate | fmShareDenyNone;
    auto stream = std::make_unique<TFileStream>(path, mode);
    // An existing trace file is opened and cut to zero length rather than created again.
    stream->SetSize(0);
    FDBG = std::move(stream);
    Stamp = DbgNow();
}

void wPDBG(const AnsiString& text)
{
    if (!FDBG)
        return;
    AnsiString line = text + "\r\n";
    FDBG->Write(line.data(), line.size());
}

void wMeasurePerfTime(const AnsiString& text)
{
    TDateTime now = DbgNow();
    TDateTime elapsed = now - Stamp;
    Stamp = now;
    if (!text.empty())
        wPDBG(FormatDateTime("hh:nn:ss.zzz ", elapsed) + text);
}
