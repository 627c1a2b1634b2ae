/*
 * Prepares one update run from its container file. The container is opened and its trailer
 * checked, and the downloaded-file mark is removed. The updater's mutex is then taken and the
 * package folder found, and a failed earlier run is replayed. The main program is waited for, and
 * the installed build, edition and container index are read. Last, the package is either backed up
 * in place (supplement) or copied to a folder the user picks (update). Preparation's steps run in
 * a fixed order from Run, passing their results through the shared UpdateJob and a few fields; Run
 * stops at the first step that returns false and ends with true once RunCancelled is set. Calls to
 * the system go through g_calls, which a test can replace through PrepareSystem.
 */
#include "updater/engine/uPrepare.h"

#include "rtl/FileStream.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "ui/Application.h"
#include "updater/destination/Useldstqir.h"
#include "updater/destination/uSelFolderEx.h"
#include "updater/engine/RunLog.h"
#include "updater/engine/Uroutines.h"
#include "updater/engine/Usum32.h"
#include "updater/engine/uBackup.h"
#include "updater/engine/uContainer.h"
#include "updater/engine/uEdition.h"
#include "updater/engine/uExecutor.h"
#include "updater/engine/uFolderTree.h"
#include "updater/engine/uRecovery.h"
#include "updater/logwindow/uMsgForm.h"
#include "updater/uTexts.h"

#include <memory>

namespace {

bool SystemStreamExists(const AnsiString& stream) { return FileExists(stream); }

// A failed delete with ERROR_PATH_NOT_FOUND or ERROR_INVALID_PARAMETER still counts as success
// once the stream is seen to be absent; any other failure leaves its code in error for the
// caller's log line.
bool SystemDeleteStream(const AnsiString& stream, DWORD& error)
{
    if (DeleteFileForced(stream, error))
        return true;
    // A file system without such streams has nothing to remove.
    return (error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_PARAMETER) && !SystemStreamExists(stream);
}

// The real system calls; g_calls starts with them and RestorePrepareSystemCalls puts them back.
PrepareSystemCalls SystemCalls()
{
    // The window answers and shows the run's lines while the run waits.
    return {[](DWORD ms) { Application->WaitProcessingMessages(ms); }, SystemStreamExists, SystemDeleteStream};
}

PrepareSystemCalls g_calls = SystemCalls();

// Logs the generic failure line and returns false, so that a step can end with return FailLine().
bool FailLine()
{
    RunLog().AddLogLine(LoadLangStr(1006), lfFail);
    return false;
}

AnsiString Quoted(const AnsiString& text) { return "\"" + text + "\""; }

// One object per run. Run calls the steps in order, and later steps read what earlier ones stored:
// name_ and zonePath_ from Run, exeEntry_ from FindProductFolder, backupDir_ from
// RecoverFailedRun, start_ and fileSize_ from FindContainerStart.
class Preparation {
public:
    explicit Preparation(UpdateJob& job) : job_(job) {}
    bool Run(const AnsiString& containerPath);

private:
    bool OpenContainer(const AnsiString& containerPath);
    void RemoveZoneStream();
    bool HoldUpdateMutex();
    bool FindProductFolder();
    bool RecoverFailedRun();
    bool ReadTargetVersion();
    bool FindMainProgram();
    bool WaitForMainProgram();
    bool ReadBuild();
    bool SecondRecoveryCheck();
    bool MeasureProduct(uint64_t& size);
    bool PrepareSupplement();
    bool PrepareUpdateCopy(uint64_t size);
    void ManualRecoveryLines(const AnsiString& third);
    // A replay whose exception is a failure of the replay, logged;
    // runFinished as RecoverFromBackup sets it.
    bool Replay(bool& runFinished);

    UpdateJob& job_;
    AnsiString name_;     // the container's file name
    AnsiString zonePath_; // its downloaded-file mark
    AnsiString backupDir_;
    AnsiString exeEntry_; // the package's "exe" entry as the disk spells it
    // Set by FindContainerStart; fileSize_ bounds every read that ReadTargetVersion makes from the
    // end of the container.
    uint32_t start_ = 0;
    uint32_t fileSize_ = 0;
};

// The stream stays in the job for every later read of the container; on an exception it is reset,
// so no half-made stream is left behind.
bool Preparation::OpenContainer(const AnsiString& containerPath)
{
    try {
        RunLog().AddLogLine(FormatText1(1008, containerPath), lfStep);
        job_.ContainerStream = std::make_unique<TFileStream>(containerPath, fmOpenRead | fmShareDenyWrite);
        return true;
    } catch (const std::exception& e) {
        job_.ContainerStream.reset();
        return LogFailure(FormatText1(1040, e.what()));
    }
}

// Presence is only logged; the delete is tried in every case, and the system's DeleteStream
// reports success for a stream that was never there.
void Preparation::RemoveZoneStream()
{
    const AnsiString shown = name_ + ZoneStreamSuffix;
    const bool present = g_calls.StreamExists(zonePath_);
    if (present)
        RunLog().AddLogLine(FormatText1(1018, shown), lfInfo);
    DWORD error = 0;
    if (g_calls.DeleteStream(zonePath_, error))
        return;
    // Reported, but the run goes on: the mark only makes Windows ask.
    RunLog().AddLogLine(LoadLangStr(1006) + ": " + TrimRight(SysErrorText(error)), lfError);
    RunLog().AddLogLine(FormatText1(1022, shown), lfError);
    RunLog().AddLogLine(FormatText1(1032, shown), lfError);
    RunLog().AddLogLine(LoadLangStr(1006), lfFail);
}

bool Preparation::HoldUpdateMutex()
{
    RunLog().AddLogLine(LoadLangStr(1066), lfStep);
    // The error code is read at once, before any other call can overwrite it. ERROR_ALREADY_EXISTS
    // means another updater already holds the mutex named after this container, which counts as a
    // failure even though a handle was returned.
    HANDLE made = CreateMutexW(nullptr, FALSE, ToWide(UpdateMutexName(name_)).c_str());
    const DWORD error = GetLastError();
    UpdateMutex.Reset(made);
    if (!UpdateMutex || error == ERROR_ALREADY_EXISTS)
        return LogFailure(FormatText1(1074, name_));
    return true;
}

bool Preparation::FindProductFolder()
{
    RunLog().AddLogLine(FormatText1(1012, "qir.exe"), lfStep);
    AnsiString folder = WithTrailingBackslash(ExtractFilePath(job_.ContainerPath));
    AnsiString exe = folder.empty() ? AnsiString() : FindFirstEntry(folder + "exe", true);
    if (exe.empty()) {
        // The container may lie in a folder directly inside the package.
        AnsiString parent = WithoutTrailingBackslash(folder);
        size_t slash = parent.rfind('\\');
        if (slash == AnsiString::npos)
            return LogFailure(FormatText1(1034, name_));
        folder = parent.substr(0, slash + 1);
        exe = FindFirstEntry(folder + "exe", true);
        if (exe.empty())
            return LogFailure(FormatText1(1034, name_));
    }
    job_.ProductDir = folder;
    exeEntry_ = exe;
    return true;
}

void Preparation::ManualRecoveryLines(const AnsiString& third)
{
    RunLog().AddLogLines(FormatText3(1042, backupDir_, job_.ProductDir, third), lfError);
}

// Works back from the file's end: a little-endian word g at size - BuildCountBack, then the length
// word in front of g build entries, then l version bytes in front of that. For g = 2, lengthPos =
// size - BuildCountBack - LengthSize - 2 * BuildSize. readAt refuses any range outside the file,
// so a damaged trailer yields false rather than a read past the end.
bool Preparation::ReadTargetVersion()
{
    TFileStream& stream = *job_.ContainerStream;
    auto readAt = [&](int64_t pos, void* buffer, size_t count) {
        if (pos < 0 || pos + int64_t(count) > int64_t(fileSize_))
            return false;
        stream.SetPosition(pos);
        return stream.Read(buffer, count) == count;
    };
    unsigned char word[2];
    const int64_t size = fileSize_;
    if (!readAt(size - TrailerLayout::BuildCountBack, word, 2))
        return false;
    const int64_t g = LeU16(word);
    // The target version's length word stands before the build table.
    const int64_t lengthPos = size - TrailerLayout::BuildCountBack - TrailerLayout::LengthSize -
                              int64_t(TrailerLayout::BuildSize) * g;
    if (!readAt(lengthPos, word, 2))
        return false;
    const int64_t l = LeU16(word);
    AnsiString version(size_t(l), '\0');
    if (l > 0 && !readAt(lengthPos - l, version.data(), size_t(l)))
        return false;
    job_.TargetVersion = version;
    // It names the recovery file: nothing but a version may get there.
    return IsSafeTargetVersion(version);
}

bool Preparation::Replay(bool& runFinished)
{
    try {
        return RecoverFromBackup(&runFinished);
    } catch (const std::exception& e) {
        RunLog().AddLogLine(FormatText1(1040, e.what()), lfError);
        return false;
    }
}

// Acts only when the package holds a backup folder. The target version is needed first, since
// SetRunFileNames derives the recovery file's name from it. Every failure logs the lines for a
// manual recovery naming the backup folder, the package and a third item.
bool Preparation::RecoverFailedRun()
{
    backupDir_ = job_.ProductDir + WithoutTrailingBackslash(BackupFolderName);
    if (!DirectoryExists(backupDir_))
        return true;
    RunLog().AddLogLine(FormatText1(1080, name_), lfStepNote);
    RunLog().AddLogLine(LoadLangStr(1082), lfRecovery);

    bool read = false;
    try {
        read = ReadTargetVersion();
    } catch (const std::exception&) {
        ManualRecoveryLines(backupDir_);
        return FailLine();
    }
    if (!read) {
        RunLog().AddLogLine(FormatText1(1036, name_), lfError);
        ManualRecoveryLines(backupDir_);
        return FailLine();
    }
    SetRunFileNames(job_.ProductDir, job_.TargetVersion);

    if (!FileExists(RecoveryFileName)) {
        ProtocolFileName = "Протокол_qir_0.0.0.txt";
        RunLog().AddLogLine(FormatText1(1014, RecoveryFileName), lfError);
        ManualRecoveryLines(backupDir_);
        return FailLine();
    }
    bool runFinished = false;
    bool replayed = Replay(runFinished);
    if (replayed && DirectoryExists(backupDir_)) {
        // A backup folder left behind would stop every later start here;
        // the recovery file stays until it is gone.
        TStringList work;
        replayed = DeleteFolderTree(work, backupDir_ + "\\");
    }
    // The third item here names both the recovery file and the backup folder, the embedded quote,
    // line break and quote turning them into two quoted lines.
    if (!replayed) {
        ManualRecoveryLines(RecoveryFileName + "\"\r\n\"" + backupDir_);
        return FailLine();
    }
    DeleteFile(RecoveryFileName);
    RunLog().AddLogLine(FormatText1(1136, "OK"), lfEcho);
    // The broken run had made every change: its result stands, and this
    // container has nothing left to do to the package.
    if (runFinished) {
        RunLog().AddLogLine(FormatText1(1200, name_), lfRecovery);
        job_.RunCancelled = true;
        return true;
    }
    // Reached after the broken run was rolled back; the user decides whether this container goes
    // on, and No cancels the run.
    if (!AskYesNo(LoadLangStr(1070))) {
        job_.RunCancelled = true;
        RunLog().AddLogLine(LoadLangStr(1162), lfCancel);
    }
    return true;
}

// The main program is searched inside the package's exe folder as FindFirstEntry spells it, and
// its found name is kept as the disk spells it.
bool Preparation::FindMainProgram()
{
    const AnsiString exeFolder = WithTrailingBackslash(job_.ProductDir + exeEntry_);
    AnsiString found = FindFirstEntry(exeFolder + "qir.exe", false);
    if (found.empty())
        return LogFailure(FormatText1(1014, exeFolder + "qir.exe"));
    job_.MainExePath = exeFolder + found;
    RunLog().AddLogLine(FormatText1(1018, job_.MainExePath), lfInfo);
    RunLog().AddLogLine(LoadLangStr(1068), lfStep);
    return true;
}

// Tries to create the mutex the running program holds. With ProductMutexTries = 4, attempts come
// after waits of 0, 1000, 2000 and 3000 ms; triesLeft runs 4, 3, 2, 1, 0, and then the user is
// asked. Each Yes allows one more attempt after 500 ms, and a failure of that attempt asks again.
// The log shows the delay in whole seconds.
bool Preparation::WaitForMainProgram()
{
    const WideString mutexName = ToWide(ProductMutexName(job_.MainExePath));
    int triesLeft = ProductMutexTries;
    DWORD delay = 0;
    for (;;) {
        g_calls.Wait(delay);
        HANDLE made = CreateMutexW(nullptr, FALSE, mutexName.c_str());
        const DWORD error = GetLastError();
        ProductMutex.Reset(made);
        if (ProductMutex && error != ERROR_ALREADY_EXISTS)
            return true; // held until the program ends
        ProductMutex.Close();
        if (--triesLeft > 0) {
            delay += ProductRetryStepMs;
            RunLog().AddLogLine(FormatText1(1136, "Повтор через " + UIntToStr(delay / 1000) + " сек."), lfError);
            continue;
        }
        if (AskYesNo(FormatText2(1072, "QIR-5", "qir.exe"))) {
            triesLeft = 1;
            delay = ProductAskedRetryMs;
            continue;
        }
        RunLog().AddLogLine(LoadLangStr(1076), lfError);
        RunLog().AddLogLine(LoadLangStr(1006), lfFail);
        return false;
    }
}

bool Preparation::ReadBuild()
{
    try {
        RunLog().AddLogLine(FormatText1(1010, job_.MainExePath), lfStep);
        job_.InstalledBuild = ReadInstalledBuild(job_.MainExePath);
        return true;
    } catch (const std::exception& e) {
        return LogFailure(FormatText1(1040, e.what()));
    }
}

// A failed replay ends the run here. A recovery file that is still there after the delete and a 5
// ms wait is only logged, and the run goes on.
bool Preparation::SecondRecoveryCheck()
{
    RunLog().AddLogLine(LoadLangStr(1078), lfStep);
    if (!FileExists(RecoveryFileName))
        return true;
    // Left by a run that made no backup folder, an update for one.
    RunLog().AddLogLine(FormatText1(1080, name_), lfCancel);
    RunLog().AddLogLine(LoadLangStr(1082), lfRecovery);
    bool runFinished = false;
    if (!Replay(runFinished))
        return FailLine();
    DeleteFile(RecoveryFileName);
    g_calls.Wait(5);
    if (FileExists(RecoveryFileName))
        RunLog().AddLogLine(FormatText1(1022, RecoveryFileName), lfFail);
    // As after a replay with the backup folder: the broken run's result stands.
    if (runFinished) {
        RunLog().AddLogLine(FormatText1(1200, name_), lfRecovery);
        job_.RunCancelled = true;
    }
    return true;
}

// The file list is rebuilt for the later steps, and a measured size of zero counts as failure.
bool Preparation::MeasureProduct(uint64_t& size)
{
    RunLog().AddLogLine(LoadLangStr(1088), lfStep);
    job_.FolderFiles->Clear();
    size = FolderSize(job_.ProductDir, *job_.FolderFiles);
    if (size == 0)
        return FailLine();
    RunLog().AddLogLine(FormatText3(1092, job_.ProductDir, SizeToText(size), FormatBytesGrouped(' ', int64_t(size))),
                     lfInfo);
    return true;
}

// A supplement changes the package in place: both options are cleared, the backup is made before
// any change, and the destination is the package folder itself.
bool Preparation::PrepareSupplement()
{
    job_.CleanCopy = false;
    job_.NoAutoSave = false;
    if (!BackupBeforeChanges(job_))
        return false;
    job_.DestDir = job_.ProductDir;
    return true;
}

// need is the package size plus the job's backup and growth space; it is shown to the user and
// passed to the folder dialog.
bool Preparation::PrepareUpdateCopy(uint64_t size)
{
    RunLog().AddLogLine(FormatText1(1098, job_.TargetVersion), lfStep);
    const uint64_t need = size + uint32_t(job_.BackupSpace + job_.GrowthSpace);
    RunLog().AddLogLine(FormatText2(1096, SizeToText(need), FormatBytesGrouped(' ', int64_t(need))), lfInfo);

    // The dialog's lists start on the package's drive.
    AnsiString root = WithoutTrailingBackslash(job_.ProductDir);
    // Example: "D:\Apps\QIR5" gives find('\\') = 2, so root becomes "D:\".
    root = WithTrailingBackslash(root.substr(0, root.find('\\')));
    job_.DestDir = root;
    SetCurrentDir(root);

    // The suggested folder name drops the version's dots: "5.2.14" gives "QIR5_5214".
    AnsiString folderName = "QIR5_";
    for (char c : job_.TargetVersion)
        if (c != '.')
            folderName += c;
    {
        // Made here, after the configuration has set the package's language.
        auto dialog = std::make_unique<TFrm_SelDst>(Application->MainForm);
        dialog->Prepare(FormatText1(1098, job_.TargetVersion), folderName, int64_t(need));
        if (dialog->Execute()) {
            job_.DestDir = WithTrailingBackslash(dialog->DestinationFolder());
            job_.LinkName = dialog->LinkName();
            job_.CleanCopy = dialog->CleanCopy();
            if (job_.CleanCopy)
                RunLog().AddLogLine(dialog->ChkBx_CleanCopy->Caption(), lfOption);
            job_.NoAutoSave = dialog->NoAutoSave();
            if (job_.NoAutoSave)
                RunLog().AddLogLine(dialog->ChkBx_NoAutoSaveFolder->Caption(), lfOption);
            RunLog().AddLogLine(dialog->LblPath->Caption(), lfSuccess);
            RunLog().AddLogLine(Quoted(job_.DestDir), lfEcho);
            RunLog().AddLogLine(dialog->Lbl_NQIRL->Caption(), lfSuccess);
            RunLog().AddLogLine(Quoted(job_.LinkName), lfEcho);
        } else {
            job_.RunCancelled = true;
            RunLog().AddLogLine(LoadLangStr(1162), lfCancel);
        }
    }
    // A cancel in the dialog ends this step with true and no copy.
    if (job_.RunCancelled)
        return true;

    RunLog().AddLogLine(FormatText2(1140, job_.ProductDir, job_.DestDir), lfStep);
    if (!CopyProductFolder(job_))
        return LogFailure(FormatText2(1026, job_.ProductDir, job_.DestDir));
    // CopyProductFolder may set RunCancelled itself; the completion line is then left out.
    if (!job_.RunCancelled)
        RunLog().AddLogLine(FormatText2(1140, job_.ProductDir, job_.DestDir) + " завершено", lfDone);
    return true;
}

// The order matters. The container is checked before anything in the package is touched. The mutex
// is held before the package is searched. A broken run is replayed before the main program, build
// or index are read from the package.
bool Preparation::Run(const AnsiString& containerPath)
{
    // Every later name (package folder, recovery lines) is a full path.
    job_.ContainerPath = ExpandFileName(containerPath);
    if (!OpenContainer(job_.ContainerPath))
        return false;
    // Quotes and surrounding blanks are removed from the path before the stream's suffix is
    // appended.
    zonePath_ = Trim(DequotePath(job_.ContainerPath)) + ZoneStreamSuffix;
    name_ = ExtractFileName(job_.ContainerPath);

    RunLog().AddLogLine(LoadLangStr(1062), lfStep);
    if (!CheckFileTrailer(*job_.ContainerStream))
        return LogFailure(FormatText1(1036, name_));
    // FindContainerStart also fills fileSize_; a start of 0, or one at or past the end, means
    // there is no container data.
    start_ = FindContainerStart(*job_.ContainerStream, fileSize_);
    if (start_ == 0 || start_ >= fileSize_)
        return LogFailure(FormatText1(1038, name_));

    // A failure here is only logged and never stops the run.
    RemoveZoneStream();
    if (!HoldUpdateMutex() || !FindProductFolder() || !RecoverFailedRun())
        return false;
    // A cancel or a finished broken run ends the preparation without an error.
    if (job_.RunCancelled)
        return true;
    if (!FindMainProgram() || !WaitForMainProgram() || !ReadBuild())
        return false;
    if (!DetectEdition(job_))
        return FailLine();
    RunLog().AddLogLine(LoadLangStr(1086), lfStep);
    if (!ReadContainerIndex(job_, start_, fileSize_))
        return FailLine();
    if (!SecondRecoveryCheck())
        return false;
    if (job_.RunCancelled)
        return true;
    uint64_t size = 0;
    if (!MeasureProduct(size))
        return false;
    return job_.SupplementMode ? PrepareSupplement() : PrepareUpdateCopy(size);
}

} // namespace

// Returns the live calls themselves; anything a test assigns stays in force until
// RestorePrepareSystemCalls.
PrepareSystemCalls& PrepareSystem() { return g_calls; }

void RestorePrepareSystemCalls() { g_calls = SystemCalls(); }

// Example: "upd.bin" gives "UPDATEPROCQIR5_UPD.BIN".
AnsiString UpdateMutexName(const AnsiString& containerName)
{
    return "UPDATEPROCQIR5_" + AnsiUpperCase(containerName);
}

// Example: "C:\QIR\exe\qir.exe" gives "C:_QIR_EXE_QIR.EXE".
AnsiString ProductMutexName(const AnsiString& mainExePath)
{
    return AnsiUpperCase(StringReplaceAll(mainExePath, "\\", "_"));
}

// A new Preparation for each call, so its fields always start empty.
bool PrepareUpdate(UpdateJob& job, const AnsiString& containerPath)
{
    LogLevelScope level; // the phase's own level
    return Preparation(job).Run(containerPath);
}
