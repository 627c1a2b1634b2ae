#include "updater/engine/uBackup.h"

#include "datafiles/Dcfg.h"
#include "rtl/FileStream.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Exception.h"
#include "ui/Application.h"
#include "updater/destination/Useldstqir.h"
#include "updater/destination/uSelFolderEx.h"
#include "updater/engine/RunLog.h"
#include "updater/engine/Uroutines.h"
#include "updater/engine/uFolderTree.h"
#include "updater/engine/uRecovery.h"
#include "updater/logwindow/uMsgForm.h"
#include "updater/uTexts.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace {

// The recovery file of the run, made anew. False after its own lines when
// it cannot be made: nothing may change that a replay could not undo.
bool CreateRunRecoveryFile(UpdateJob& job)
{
    RunLog().AddLogLine(FormatText1(1144, RecoveryFileName), lfStep);
    try {
        job.RecoveryStream = CreateRecoveryFile(RecoveryFileName);
        return true;
    } catch (const std::exception& e) {
        job.RecoveryStream.reset();
        RunLog().AddLogLine(FormatText1(1040, e.what()), lfError);
        return LogFailure(FormatText1(1028, RecoveryFileName));
    }
}

void DropRecoveryFile(UpdateJob& job)
{
    job.RecoveryStream.reset();
    DeleteFile(RecoveryFileName);
}

// The root of the path as the free-space message names it: "C:\", or the
// share of a network path.
AnsiString DriveOf(const AnsiString& path)
{
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 1) + ":\\";
    if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
        size_t server = path.find('\\', 2);
        size_t share = server == AnsiString::npos ? server : path.find('\\', server + 1);
        return share == AnsiString::npos ? path : path.substr(0, share + 1);
    }
    return path;
}


int64_t SizeOfFile(const AnsiString& path)
{
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    return file.Size();
}

// The changes of the backup that hide an original wait until every line is
// written and on the disk once: a patch source goes to its "$S$" name; the
// database, whose version text the pre-step rewrites in its "$S$" file,
// gets a work copy there when its backup is a link, and its own name goes.
//
// The lines wait too, in their order, until the backups they name are made:
// they go into the file together, with the backups' names on the disk
// (RecoveryBatch).
struct PendingBackup {
    std::vector<AnsiString> SavedSources, WorkCopies;
    RecoveryBatch Lines;
};

void FlushBackupLines(UpdateJob& job, PendingBackup& pending) { pending.Lines.WriteThrough(*job.RecoveryStream); }

// The package's files that the run will change, and the files they will
// be restored from. Lines are written batched: they reach the disk together
// before the first change that hides or destroys an original.
bool CopyIntoBackup(const AnsiString& source, const AnsiString& copy, PendingBackup& pending)
{
    RunLog().AddLogLine(FormatText2(1140, source, copy), lfStep);
    if (!CopyFileStream(source, copy))
        return LogFailure(FormatText2(1026, source, copy));
    pending.Lines.BackupCopy(source, copy);
    return true;
}

// A file that the run only deletes or renames, never writes, is backed up
// as a second name of its data where the file system has hard links (its
// line waits in pending); a copy where it has not. A link or junction is
// copied as before (a hard link would take the link itself into the
// backup, not its data).
bool LinkIntoBackup(const AnsiString& source, const AnsiString& copy, PendingBackup& pending, bool& linked)
{
    linked = !IsReparsePoint(source) && MakeHardLink(copy, source);
    if (!linked)
        return CopyIntoBackup(source, copy, pending);
    RunLog().AddLogLine(FormatText2(1140, source, copy), lfStep);
    pending.Lines.BackupLink(source, copy);
    return true;
}

bool SetSourcesAside(const PendingBackup& pending)
{
    for (const AnsiString& path : pending.SavedSources)
        RenameFile(path, AppendTempSuffix(path, SuffixSavedSource));
    for (const AnsiString& path : pending.WorkCopies) {
        // A work file: the backup holds the original, so no flush.
        const AnsiString saved = AppendTempSuffix(path, SuffixSavedSource);
        if (!CopyFileStream(path, saved))
            return LogFailure(FormatText2(1026, path, saved));
        DWORD error = 0;
        if (!DeleteFileForced(path, error)) {
            RunLog().AddLogLine(FormatText1(1022, path), lfError);
            return false;
        }
    }
    return true;
}

bool BackUpEntry(UpdateJob& job, const ContainerEntry& entry, const AnsiString& backupDir, PendingBackup& pending)
{
    const AnsiString path = job.ProductDir + entry.Name;
    const AnsiString copy = backupDir + entry.Name;
    const bool existed = FileExists(path);
    bool linked = false;
    if (existed) {
        if (!LinkIntoBackup(path, copy, pending, linked))
            return false;
    } else {
        pending.Lines.NewFile(path);
    }
    switch (entry.ItemKind) {
    case ikBinDiff:
    case ikDbDiff:
        // A missing file is passed over: the patch then finds no source.
        if (existed)
            (entry.ItemKind == ikDbDiff && linked ? pending.WorkCopies : pending.SavedSources).push_back(path);
        return true;
    case ikAddRepm: {
        // The variant is unpacked under the file's own name.
        if (existed)
            FlushBackupLines(job, pending);
        DWORD error = 0;
        if (!DeleteFileForced(path, error)) {
            RunLog().AddLogLine(FormatText1(1022, path), lfError);
            return false;
        }
        if (existed)
            RunLog().AddLogLine(FormatText1(1138, path), lfStep);
        return true;
    }
    default:
        return true; // overwritten when the entry is unpacked
    }
}

} // namespace

bool IsSelected(const ContainerEntry& entry)
{
    switch (entry.ItemKind) {
    case ikBinDiff:
    case ikDbDiff:
    case ikAddRepl:
        return true;
    case ikAddRepm:
        return entry.DiffSum == uint32_t(Cfg.Variant()) + 1;
    default:
        return false;
    }
}

bool BackupBeforeChanges(UpdateJob& job)
{
    const AnsiString drive = DriveOf(job.ProductDir);
    RunLog().AddLogLine(LoadLangStr(1084), lfStep);
    LogLevelScope level;

    uint64_t need = uint64_t(uint32_t(job.BackupSpace + job.GrowthSpace)) + BackupReserveBytes;
    uint64_t freeBytes = 0;
    if (!DriveQuery().FreeBytes(job.ProductDir, freeBytes))
        freeBytes = 0;

    RunLog().AddLogLine(LoadLangStr(1090), lfStep);
    try {
        need += uint64_t(SizeOfFile(job.CfgPath));
        for (const ContainerEntry& entry : job.EntryList) {
            if (!IsSelected(entry))
                continue;
            const AnsiString path = job.ProductDir + entry.Name;
            if (FileExists(path))
                need += uint64_t(SizeOfFile(path));
        }
    } catch (const std::exception& e) {
        return LogFailure(FormatText1(1040, e.what()));
    }
    const int64_t needed = int64_t(std::min<uint64_t>(need, INT64_MAX));
    const int64_t available = int64_t(std::min<uint64_t>(freeBytes, INT64_MAX));
    RunLog().AddLogLine(FormatText2(1096, SizeToText(need), FormatBytesGrouped(' ', needed)), lfInfo);
    if (available < needed) {
        ShowErrorBox(FormatText3(1094, drive, FormatBytesGrouped(' ', available), FormatBytesGrouped(' ', needed)));
        return false;
    }

    if (!CreateRunRecoveryFile(job))
        return false;

    const AnsiString backupDir = job.ProductDir + BackupFolderName;
    AnsiString cfgRel = job.CfgPath.size() > job.ProductDir.size() ? job.CfgPath.substr(job.ProductDir.size())
                                                                    : ExtractFileName(job.CfgPath);
    PendingBackup pending;
    if (!CopyIntoBackup(job.CfgPath, backupDir + cfgRel, pending))
        return false;
    for (const ContainerEntry& entry : job.EntryList)
        if (IsSelected(entry) && !BackUpEntry(job, entry, backupDir, pending))
            return false;
    pending.Lines.NewFolderTree(backupDir);
    // Every line on the disk before the first original is hidden and before
    // the execution phase changes anything.
    FlushBackupLines(job, pending);
    return SetSourcesAside(pending);
}

namespace {

enum class FilterKind { None, Include, Exclude };

struct FolderFilter {
    FilterKind Kind = FilterKind::None;
    std::vector<AnsiString> Folders; // upper case, relative to the package

    bool Skips(const AnsiString& key) const
    {
        if (Kind == FilterKind::None)
            return false;
        bool matched = false;
        for (const AnsiString& folder : Folders)
            if (IsPathInside(key, folder))
                matched = true;
        return Kind == FilterKind::Include ? !matched : matched;
    }
};

FolderFilter MakeFilter(const UpdateJob& job)
{
    constexpr int AutoSave = InstallSubfolderCount - 1;
    FolderFilter filter;
    if (job.CleanCopy) {
        filter.Kind = FilterKind::Include;
        int count = job.NoAutoSave ? AutoSave : InstallSubfolderCount;
        for (int i = 0; i < count; ++i)
            filter.Folders.push_back(AnsiUpperCase(InstallSubfolders[i]));
    } else if (job.NoAutoSave) {
        filter.Kind = FilterKind::Exclude;
        filter.Folders.push_back(AnsiUpperCase(InstallSubfolders[AutoSave]));
    }
    return filter;
}

// What the entries will do with a file of the package, by its upper-cased
// path relative to the package.
enum class FileFate { Copy, SavedSource, Unpacked };

class EntryFates {
public:
    explicit EntryFates(const UpdateJob& job)
    {
        const uint32_t variant = uint32_t(Cfg.Variant()) + 1;
        for (const ContainerEntry& entry : job.EntryList) {
            if (entry.Name.empty())
                continue;
            const AnsiString key = AnsiUpperCase(entry.Name);
            switch (entry.ItemKind) {
            case ikBinDiff:
            case ikDbDiff:
            case ikPeD1ff:
            case ikPeD2ff:
            case ikDiffCnv:
                fates_.emplace(key, FileFate::SavedSource);
                break;
            case ikAddRepl:
                fates_.emplace(key, FileFate::Unpacked);
                break;
            case ikAddRepm:
                // Only a variant that fits this installation replaces the
                // file; without one the installed file must stay.
                if (entry.DiffSum == variant)
                    fates_[key] = FileFate::Unpacked;
                else
                    fates_.emplace(key, FileFate::Copy);
                break;
            default:
                break;
            }
        }
    }

    FileFate Of(const AnsiString& key) const
    {
        auto it = fates_.find(key);
        return it == fates_.end() ? FileFate::Copy : it->second;
    }

private:
    std::map<AnsiString, FileFate> fates_;
};

void LogSkipped(const AnsiString& shown)
{
    RunLog().AddLogLine(FormatText1(1136, "Пропуск \"" + shown + "\""), lfStep);
}

bool MakeFolder(const AnsiString& folder)
{
    RunLog().AddLogLine(FormatText1(1144, folder), lfStep);
    if (!ForceDirectories(folder))
        return LogFailure(FormatText1(1028, folder));
    return true;
}

// The package's files in text order, without the package folder itself
// and without the container file.
void OrderPackageFiles(UpdateJob& job)
{
    TStringList& files = *job.FolderFiles;
    if (files.Count() > 0)
        files.Delete(0);
    files.Sort();
    for (int i = 0; i < files.Count(); ++i)
        if (SameText(files[i], job.ContainerPath)) {
            files.Delete(i);
            break;
        }
}

bool CopyPackageFiles(UpdateJob& job, const FolderFilter& filter, const EntryFates& fates)
{
    const TStringList& files = *job.FolderFiles;
    for (int i = 0; i < files.Count(); ++i) {
        const AnsiString& path = files[i];
        const bool isFolder = files.Objects(i) == TreeFolderEntry;
        const AnsiString rel = path.size() > job.ProductDir.size() ? path.substr(job.ProductDir.size()) : "";
        RunLog().SetFileLabel(rel);
        RunLog().StepProgress();
        const AnsiString key = PathKey(rel);
        if (rel.empty() || (!isFolder && ExtractFileExt(key) == ".ADM") || filter.Skips(key)) {
            LogSkipped(rel);
            continue;
        }
        AnsiString dest = job.DestDir + rel;
        if (isFolder) {
            if (!MakeFolder(dest))
                return false;
            continue;
        }
        switch (fates.Of(key)) {
        case FileFate::Unpacked:
            LogSkipped(dest);
            continue;
        case FileFate::SavedSource:
            dest = AppendTempSuffix(dest, SuffixSavedSource);
            break;
        case FileFate::Copy:
            break;
        }
        RunLog().AddLogLine(FormatText2(1140, path, dest), lfStep);
        if (!CopyFileStream(path, dest))
            return LogFailure(FormatText2(1026, path, dest));
    }
    return true;
}

// The folders that the entries' new files need in the copy.
bool MakeItemFolders(const UpdateJob& job)
{
    std::set<AnsiString> folders;
    std::vector<AnsiString> ordered;
    for (const ContainerEntry& entry : job.EntryList) {
        if (entry.Name.empty())
            continue;
        if (entry.ItemKind != ikBinDiff && entry.ItemKind != ikDbDiff && entry.ItemKind != ikAddRepl &&
            entry.ItemKind != ikAddRepm)
            continue;
        AnsiString folder = ExtractFilePath(job.DestDir + entry.Name);
        if (folders.insert(AnsiUpperCase(folder)).second)
            ordered.push_back(folder);
    }
    TStringList sorted;
    for (const AnsiString& folder : ordered)
        sorted.Add(folder);
    sorted.Sort();
    for (int i = 0; i < sorted.Count(); ++i)
        if (!DirectoryExists(WithoutTrailingBackslash(sorted[i])) && !MakeFolder(sorted[i]))
            return false;
    return true;
}

bool CopySteps(UpdateJob& job)
{
    const FolderFilter filter = MakeFilter(job);

    // A replay removes the whole destination: it must be a new folder, never
    // one that holds somebody's files.
    if (GetFileAttributesW(ToWide(WithoutTrailingBackslash(job.DestDir)).c_str()) != INVALID_FILE_ATTRIBUTES)
        return LogFailure(FormatText1(1028, job.DestDir));

    if (!CreateRunRecoveryFile(job))
        return false;
    RunLog().AddLogLine(FormatText1(1144, job.DestDir), lfStep);
    // Written through: the recovery file's name, on the package's drive, is
    // on the disk with the line before the new folder, perhaps on another
    // drive, is made.
    RecoveryBatch line;
    line.NewFolderTree(job.DestDir);
    line.WriteThrough(*job.RecoveryStream);
    if (!ForceDirectories(job.DestDir)) {
        DropRecoveryFile(job);
        return LogFailure(FormatText1(1028, job.DestDir));
    }
    if (!AskYesNo(FormatText3(1168, job.DestDir, job.ProductDir, job.DestDir))) {
        DropRecoveryFile(job);
        RemoveDir(WithoutTrailingBackslash(job.DestDir));
        job.RunCancelled = true;
        RunLog().AddLogLine(LoadLangStr(1162), lfCancel);
        return true;
    }

    const EntryFates fates(job);
    OrderPackageFiles(job);
    RunLog().SetProgressMax(job.FolderFiles->Count());
    RunLog().AddLogLine(LoadLangStr(1142), lfEcho);
    return CopyPackageFiles(job, filter, fates) && MakeItemFolders(job);
}

// Every way out of the copy resets the progress display. (The log shows the
// copy's lines together with the progress, a few times a second: drawing
// each line would cost more than copying its file.)
void EndCopy(UpdateJob& job)
{
    job.ItemNames.reset();
    RunLog().SetFileLabel("");
    RunLog().FillProgress();
    Application->ProcessMessages();
}

} // namespace

bool CopyProductFolder(UpdateJob& job)
{
    LogLevelScope level;
    bool ok;
    try {
        ok = CopySteps(job);
    } catch (...) {
        EndCopy(job);
        throw;
    }
    EndCopy(job);
    return ok;
}
