/*
 * Forces the run's written files onto the disk before the commit line. For an update that is the
 * whole new folder; for a supplement it is the configuration file and each entry's file. The first
 * file that cannot be flushed ends the walk, after an error line with its path and the system's
 * message.
 */
#include "updater/engine/uFlushResults.h"

#include "rtl/DirectoryWalk.h"
#include "rtl/FileUtils.h"
#include "rtl/SysError.h"
#include "updater/engine/RunLog.h"
#include "updater/engine/uExecutor.h"
#include "updater/engine/uRecovery.h"
#include "updater/uTexts.h"

namespace {

bool FlushLogged(const AnsiString& path)
{
    if (FlushFileToDisk(path))
        return true;
    // The system's error text is taken from GetLastError immediately after the failed flush.
    RunLog().AddLogLine(FormatText2(1218, path, SysErrorMessage(GetLastError())), lfError);
    return false;
}

// Every file below the folder (ends in "\"); links and junctions are not
// entered: nothing the run wrote lies behind one.
bool FlushTree(const AnsiString& folder)
{
    for (const DirEntry& entry : DirectoryWalk(folder + "*")) {
        if (entry.IsReparsePoint())
            continue;
        const AnsiString path = folder + entry.Name;
        if (!(entry.IsFolder() ? FlushTree(path + "\\") : FlushLogged(path)))
            return false;
    }
    return true;
}

} // namespace

bool FlushRunResults(const UpdateJob& job)
{
    // An update flushes the entire new folder, since every file in it came from the run.
    if (!job.SupplementMode)
        return FlushTree(job.DestDir);
    if (!FlushLogged(job.ProductDir + "CFG\\cfg.qir"))
        return false;
    for (const ContainerEntry& entry : job.EntryList) {
        const AnsiString path = job.DestDir + entry.Name;
        // Entries with empty names, and entries whose file does not exist at this point, are
        // skipped rather than treated as failures.
        if (!entry.Name.empty() && FileExists(path) && !FlushLogged(path))
            return false;
    }
    return true;
}
