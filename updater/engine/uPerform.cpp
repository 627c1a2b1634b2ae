#include "updater/engine/uPerform.h"

#include "datafiles/Dcfg.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/StringList.h"
#include "ui/Application.h"
#include "updater/engine/RunLog.h"
#include "updater/engine/Ucrlnk.h"
#include "updater/engine/Uroutines.h"
#include "updater/engine/uBackup.h"
#include "updater/engine/uFlushResults.h"
#include "updater/engine/uFolderTree.h"
#include "updater/engine/uPatch.h"
#include "updater/engine/uRecovery.h"
#include "updater/engine/uUnpack.h"
#include "updater/uTexts.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <windows.h>

namespace {

TFileStream& Recovery(UpdateJob& job)
{
    // Nothing is changed that the recovery file could not undo.
    if (!job.RecoveryStream)
        throw Exception(LoadLangStr(1202));
    return *job.RecoveryStream;
}

// Runs a piece of the phase that may raise: a locked target, a corrupt
// payload or a recovery line that cannot be written ends that piece as a
// failure with the exception's message, at the phase's level (the steps' log
// levels close as it unwinds).
// The recovery file stays for the next start.
template <class Step>
bool Guarded(Step&& step)
{
    try {
        return step();
    } catch (const std::exception& e) {
        RunLog().AddLogLine(FormatText1(1040, e.what()), lfError);
        return false;
    }
}

bool Fail()
{
    RunLog().AddLogLine(LoadLangStr(1006), lfFail);
    return false;
}

AnsiString ParentFolder(const AnsiString& folder)
{
    return ExtractFilePath(folder.substr(0, folder.size() - 1));
}

// The folder of a whole-file item is made when it is missing (a new item in
// a new folder). In a supplement the highest folder made is recorded first,
// so that a replay removes it with everything in it; in an update the whole
// destination is removed anyway.
bool EnsureTargetFolder(UpdateJob& job, const AnsiString& target)
{
    const AnsiString folder = ExtractFilePath(target);
    if (folder.size() <= job.DestDir.size() || DirectoryExists(folder))
        return true;
    AnsiString top = folder;
    for (;;) {
        AnsiString parent = ParentFolder(top);
        if (parent.size() <= job.DestDir.size() || DirectoryExists(parent))
            break;
        top = parent;
    }
    // A file where a folder must go: not ours to record or remove.
    if (GetFileAttributesW(ToWide(WithoutTrailingBackslash(top)).c_str()) != INVALID_FILE_ATTRIBUTES) {
        RunLog().AddLogLine(FormatText1(1028, folder), lfError);
        return false;
    }
    RunLog().AddLogLine(FormatText1(1144, top), lfStep);
    if (job.SupplementMode)
        RecordNewFolderTree(Recovery(job), top);
    if (!ForceDirectories(folder)) {
        RunLog().AddLogLine(FormatText1(1028, folder), lfError);
        return false;
    }
    return true;
}

// Kinds without an action of their own leave the file as it was. The
// update's copy put it into the new folder under its saved-source name
// only; it goes back to its own name there.
bool KeepFileUnchanged(UpdateJob& job, const ContainerEntry& entry, const AnsiString& target)
{
    if (job.SupplementMode || entry.Name.empty())
        return true;
    const AnsiString saved = AppendTempSuffix(target, SuffixSavedSource);
    if (!FileExists(saved) || FileExists(target))
        return true;
    if (RenameFile(saved, target))
        return true;
    RunLog().AddLogLine(FormatText2(1024, saved, target), lfError);
    return false;
}

// The saved source and the unpacked difference of a patched file go when
// the entry ends, whatever its result (failed deletions are passed over).
struct PatchWorkFiles {
    AnsiString Source, Diff;
    explicit PatchWorkFiles(const AnsiString& target)
        : Source(AppendTempSuffix(target, SuffixSavedSource)), Diff(AppendTempSuffix(target, SuffixDifference))
    {
    }
    ~PatchWorkFiles()
    {
        DWORD error = 0;
        DeleteFileForced(Source, error);
        DeleteFileForced(Diff, error);
    }
    PatchWorkFiles(const PatchWorkFiles&) = delete;
    PatchWorkFiles& operator=(const PatchWorkFiles&) = delete;
};

bool ApplyEntry(UpdateJob& job, const ContainerEntry& entry, const AnsiString& target)
{
    switch (entry.ItemKind) {
    case ikDbDiff:
        // A failed pre-step keeps its saved source for the replay.
        if (!PrepareDbDiffSource(job, AppendTempSuffix(target, SuffixSavedSource)))
            return false;
        [[fallthrough]];
    case ikBinDiff: {
        PatchWorkFiles work(target);
        return ApplyBinaryDiffEntry(job, entry, work.Source, target, work.Diff);
    }
    case ikAddRepl:
        return EnsureTargetFolder(job, target) && UnpackEntryToFile(job, entry, target);
    case ikAddRepm:
        // Only the variant of this installation; the others are passed over.
        if (entry.DiffSum != uint32_t(Cfg.Variant()) + 1)
            return true;
        return EnsureTargetFolder(job, target) && UnpackEntryToFile(job, entry, target);
    case ikPlaceholder:
        return true;
    default:
        // PE_D1FF, PE_D2FF, DIFFCNV and unknown kinds have no action here,
        // first in the container or not.
        return KeepFileUnchanged(job, entry, target);
    }
}

// The payloads the entries will inflate, in their order.
std::vector<PayloadRef> InflationPlan(const UpdateJob& job)
{
    std::vector<PayloadRef> plan;
    for (const ContainerEntry& entry : job.EntryList) {
        if (!IsSelected(entry))
            continue;
        const bool patch = entry.ItemKind == ikBinDiff || entry.ItemKind == ikDbDiff;
        plan.push_back({entry.PayloadPos(), patch ? entry.DiffSize : entry.DstSize});
    }
    return plan;
}

// The second thread stops on every way out of the entries.
class InflateAheadScope {
public:
    explicit InflateAheadScope(UpdateJob& job) : job_(job) { StartInflateAhead(job, InflationPlan(job)); }
    ~InflateAheadScope() { StopInflateAhead(job_); }
    InflateAheadScope(const InflateAheadScope&) = delete;
    InflateAheadScope& operator=(const InflateAheadScope&) = delete;

private:
    UpdateJob& job_;
};

bool ApplyEntries(UpdateJob& job)
{
    InflateAheadScope ahead(job);
    for (const ContainerEntry& entry : job.EntryList) {
        RunLog().StepProgress();
        Application->ProcessMessagesEvery(RunPumpIntervalMs);
        const AnsiString target = job.DestDir + entry.Name;
        if (!entry.Name.empty()) {
            AnsiString text = FormatText1(1108, entry.Name);
            RunLog().SetFileLabel(text);
            RunLog().AddLogLine(text, lfStep);
        }
        if (!Guarded([&] { return ApplyEntry(job, entry, target); }))
            return Fail();
    }
    return true;
}

bool ConfigurationStep(UpdateJob& job)
{
    if (job.SupplementMode)
        RunLog().AddLogLine(FormatText1(1146, job.ProductDir + "CFG\\cfg.qir"), lfStep);
    else
        RunLog().AddLogLine(FormatText1(1144, job.DestDir + "CFG\\cfg.qir"), lfStep);
    return UpdateCfgFile(job) || Fail();
}

bool ShortcutStep(UpdateJob& job)
{
    RunLog().AddLogLine(FormatText1(1150, job.LinkName), lfStep);
    bool made = Guarded([&] {
        // The line goes first: a run broken off just after the shortcut was
        // made must still have it removed. A name that cannot be a
        // shortcut's gets no line (and no shortcut).
        if (IsShortcutName(job.LinkName))
            RecordShortcut(Recovery(job), job.LinkName);
        return CreateDesktopShortcut(job.DestDir + "EXE\\qir.exe", job.LinkName, job.DestDir + "EXE\\");
    });
    return made || Fail();
}

// From the commit line on, a replay only cleans up: a run whose changes all
// succeeded is never rolled back, even when it is broken off in the clean-up.
bool CommitStep(UpdateJob& job)
{
    return Guarded([&] {
        if (!FlushRunResults(job))
            return false;
        RecordCommit(Recovery(job));
        return true;
    }) || Fail();
}

} // namespace

bool PerformUpdate(UpdateJob& job)
{
    RunLog().SetProgressMax(int(std::min<size_t>(job.EntryList.size(), INT_MAX)));
    LogLevelScope level;
    // The log shows the entries' lines and the progress together, a few
    // times a second (the window's own pace).
    bool ok = ApplyEntries(job) && ConfigurationStep(job) && (job.SupplementMode || ShortcutStep(job)) &&
              CommitStep(job);
    RunLog().FillProgress();
    Application->ProcessMessages();
    if (ok && job.SupplementMode) {
        ok = Guarded([&] {
            TStringList work;
            return DeleteFolderTree(work, job.ProductDir + BackupFolderName);
        });
    }
    return ok;
}

bool UpdateCfgFile(UpdateJob& job)
{
    using namespace CfgUpdate;
    // The version and its terminator must stay inside the version field.
    if (job.TargetVersion.size() > MaxTargetVersionLen)
        return false;
    try {
        ReadCfg(job.DestDir + "CFG\\", nullptr, "");
        std::memcpy(Cfg.PrevVersion(), Cfg.Version(), s_Cfg::VersionLen);
        Cfg.SetOptions(Cfg.Options() & ~CleanInstall);
        std::memcpy(Cfg.Block + OfsTargetVersion, job.TargetVersion.c_str(), job.TargetVersion.size() + 1);
        if (job.SupplementMode) {
            Cfg.SetOptions(Cfg.Options() | Supplemented);
        } else {
            Cfg.SetOptions(Cfg.Options() | Updated);
            Cfg.SetFlags137(uint8_t(Cfg.Flags137() | Flags137Updated));
            Cfg.SetFlags126(uint8_t(Cfg.Flags126() | Flags126Updated));
            if (job.CleanCopy) {
                Cfg.SetOptions(Cfg.Options() | CleanInstall);
                Cfg.ClearUserData();
            }
            Cfg.SetValue224(Value224Updated);
        }
        Cfg.SetValue183(Value183);
        Cfg.Texts[s_Cfg::TextInstallFolder] = job.DestDir;
        WriteCfg(job.DestDir + "CFG\\cfg.qir");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
