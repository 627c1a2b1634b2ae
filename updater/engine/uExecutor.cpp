/*
 * Holds the run's shared file names and mutex handles, resets and frees an UpdateJob, and drives a
 * run through its Prepare and then its Perform phase. After each phase EndOfPhase decides whether
 * the run stops there. Start and end lines are logged only for phases that actually run.
 */
#include "updater/engine/uExecutor.h"

#include "updater/engine/RunLog.h"
#include "updater/uTexts.h"

AnsiString RecoveryFileName = "qir_0.0.0.txt";
AnsiString ProtocolFileName = "Протокол_qir_0.0.0.txt";
UniqueHandle UpdateMutex;
UniqueHandle ProductMutex;

bool LogFailure(const AnsiString& detail)
{
    RunLog().AddLogLine(detail, lfError);
    RunLog().AddLogLine(LoadLangStr(1006), lfFail);
    return false;
}

namespace {

void ClearTexts(UpdateJob& job)
{
    for (AnsiString* text : {&job.ModeName, &job.ProductDir, &job.DestDir, &job.LinkName, &job.CfgPath,
                             &job.MainExePath, &job.ContainerPath, &job.TargetVersion, &job.SourceVersion,
                             &job.InstalledEdition})
        text->clear();
}

} // namespace

void InitUpdateJob(UpdateJob& job)
{
    job.ContainerStream.reset();
    job.RecoveryStream.reset();
    ClearTexts(job);
    // Only the streams, the texts, FolderFiles and the two flags are reset. Builds, EntryList and
    // the counters keep their earlier values.
    job.FolderFiles = std::make_unique<TStringList>();
    job.RunCancelled = false;
    job.RunFailed = false;
}

void FreeUpdateJob(UpdateJob& job)
{
    job.FolderFiles.reset();
    job.Ahead.reset();
    job.ContainerStream.reset();
    job.Inflate = {};
    ClearTexts(job);
}

namespace {

// A cancel ends the run with the phase's own result; a phase that failed
// is a failure whether or not the user also cancelled.
bool EndOfPhase(UpdateJob& job, bool ok, bool& finished)
{
    // Example: ok with RunCancelled set returns true and finished, so RunUpdate returns true
    // without logging the phase's done line.
    finished = true;
    if (!ok) {
        RunLog().AddLogLine(LoadLangStr(1006), lfFail);
        job.RunFailed = true;
        return false;
    }
    if (job.RunCancelled)
        return true;
    finished = false;
    return true;
}

} // namespace

bool RunUpdate(UpdateJob& job, const AnsiString& containerPath, const UpdatePhases& phases)
{
    // The flags are cleared so that a cancel or failure from an earlier run does not end this one.
    job.RunCancelled = false;
    job.RunFailed = false;
    RunLog().AddLogLine(LoadLangStr(1004), lfPhase);
    bool finished = false;
    bool ok = EndOfPhase(job, phases.Prepare(job, containerPath), finished);
    if (finished)
        return ok;
    // The preparation's done line and the next phase's start line are logged only when the run
    // continues.
    RunLog().AddLogLine(LoadLangStr(1004) + " завершена", lfDone);
    RunLog().AddLogLine(job.ModeName, lfPhase);
    ok = EndOfPhase(job, phases.Perform(job), finished);
    if (finished)
        return ok;
    RunLog().AddLogLine(job.ModeName + " завершено", lfDone);
    return true;
}
