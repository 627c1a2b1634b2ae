#include "updater/engine/uRecovery.h"

#include "datafiles/Dnewcopy.h"
#include "rtl/DiskCalls.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "rtl/SysError.h"
#include "updater/engine/RunLog.h"
#include "updater/engine/Ucrlnk.h"
#include "updater/engine/Uroutines.h"
#include "updater/engine/uExecutor.h"
#include "updater/engine/uFolderTree.h"
#include "updater/uTexts.h"

#include <vector>
#include <windows.h>

namespace {

constexpr const char* LineEnd = "\r\n";
constexpr const char* CommitLine = "C";
constexpr const char* RolledBackLine = "R";
constexpr char Separator = '|';
// The second name of a backup on its way to its target, in the backup
// folder's root (no package folder has this name).
constexpr const char* RestoreLinkName = "~RESTORE.~UP";
// Far beyond any run's file (a line per package file), and small enough to
// hold in memory; a larger file is not one this program wrote.
constexpr int64_t MaxRecoveryFileSize = int64_t(64) << 20;

// ---- Writing ----

// The line as the format holds it; raises for a line that cannot be one.
AnsiString LineBytes(const AnsiString& line, const AnsiString& file)
{
    for (char c : line)
        if (c == '\r' || c == '\n' || c == '\0')
            throw EWriteError(FormatText2(1212, line, file));
    return line + LineEnd;
}

// Appended at the end of the stream and on the disk before the call returns.
void WriteRecoveryLine(TFileStream& stream, const AnsiString& line)
{
    const AnsiString bytes = LineBytes(line, stream.FileName());
    stream.Seek(0, SeekOrigin::End);
    stream.WriteBuffer(bytes.data(), bytes.size());
    if (!stream.Flush())
        throw EWriteError(FormatText2(1214, stream.FileName(), SysErrorMessage(GetLastError())));
}

// The file written anew beside itself with the bytes at its end, flushed,
// and put in its own place by a rename with write-through: the bytes reach
// the file's name only with that rename, which returns once it, and every
// change of names before it, is on the disk. The stream is open on the new
// file afterwards (on the old one when the rename fails).
void AppendThrough(TFileStream& stream, const AnsiString& bytes)
{
    const AnsiString name = stream.FileName();
    AnsiString text(size_t(stream.Size()), '\0');
    stream.Seek(0, SeekOrigin::Begin);
    stream.ReadBuffer(text.data(), text.size());
    text += bytes;
    const AnsiString work = NewCopyOf(name);
    {
        TFileStream copy(work, fmCreate | fmShareExclusive);
        copy.WriteBuffer(text.data(), text.size());
        if (!copy.Flush())
            throw EWriteError(FormatText2(1214, work, SysErrorMessage(GetLastError())));
    }
    {
        // Closed, so that the new file can take its name.
        TFileStream closed = std::move(stream);
    }
    const bool replaced = ReplaceFileDurably(work, name);
    const DWORD error = GetLastError();
    stream = TFileStream(name, fmOpenReadWrite | fmShareExclusive);
    if (!replaced) {
        DeleteFile(work);
        throw EWriteError(FormatText2(1218, name, SysErrorMessage(error)));
    }
}

// ---- Paths allowed to a replay ----

bool KeyInside(const AnsiString& key, const AnsiString& baseKey)
{
    return key.size() > baseKey.size() && key.compare(0, baseKey.size(), baseKey) == 0 &&
           key[baseKey.size()] == '\\';
}

// The length of the root: "C:\" or "\\server\share\"; 0 when there is none.
size_t RootLength(const AnsiString& path)
{
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return 3;
    if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
        size_t server = path.find('\\', 2);
        if (server == AnsiString::npos || server == 2)
            return 0;
        size_t share = path.find('\\', server + 1);
        if (share == server + 1)
            return 0;
        return share == AnsiString::npos ? path.size() : share + 1;
    }
    return 0;
}

// A full path made of plain names: a root, then names of allowed characters
// separated by single backslashes, none of them "." or "..", at most one
// closing backslash. Nothing that Windows would read as another place.
bool IsPlainFullPath(const AnsiString& path)
{
    size_t root = RootLength(path);
    if (root == 0)
        return false;
    size_t start = root;
    while (start < path.size()) {
        size_t end = path.find('\\', start);
        if (end == AnsiString::npos)
            end = path.size();
        AnsiString name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..")
            return false;
        for (char c : name)
            if (uint8_t(c) < 0x20 || AnsiString("/:*?\"<>|").find(c) != AnsiString::npos)
                return false;
        start = end + 1;
    }
    // Also checks the server and share names of a network root.
    for (size_t i = 2; i < root; ++i)
        if (uint8_t(path[i]) < 0x20 || AnsiString("/:*?\"<>|").find(path[i]) != AnsiString::npos)
            return false;
    return true;
}

// True when no item below base on the way to path (path included) is a
// link or junction, so that path stays where its text says.
bool NoLinkBelow(const AnsiString& path, const AnsiString& base)
{
    size_t pos = base.size();
    while (pos < path.size()) {
        size_t end = path.find('\\', pos);
        if (end == AnsiString::npos)
            end = path.size();
        AnsiString prefix = path.substr(0, end);
        DWORD attr = GetFileAttributesW(ToWide(prefix).c_str());
        if (attr == INVALID_FILE_ATTRIBUTES)
            return true; // nothing below a missing item exists
        if (attr & FILE_ATTRIBUTE_REPARSE_POINT)
            return false;
        pos = end + 1;
    }
    return true;
}

class Replay {
public:
    explicit Replay(const AnsiString& fileName)
        : fileName_(fileName),
          package_(ExtractFilePath(fileName)),
          backup_(package_ + BackupFolderName),
          packageKey_(PathKey(package_)),
          backupKey_(PathKey(backup_))
    {
    }

    bool Run();
    bool RunFinished() const { return committed_; }

private:
    struct Line {
        AnsiString text;
    };

    void ReadLines();
    void FindDestination();
    void ReplayLine(const AnsiString& line, bool& stop);
    // The handlers of the kinds of lines: the whole line (for a refusal),
    // its text after the kind, and whether the replay must stop here.
    using LineHandler = void (Replay::*)(const AnsiString& line, const AnsiString& text, bool& stop);
    struct LineKind {
        const char* Prefix;
        bool EmptyIsDamage;
        LineHandler Handler;
    };
    static const LineKind LineKinds[];
    void RestoreBackup(const AnsiString& line, const AnsiString& text, bool& stop);
    bool RestoreByRename(const AnsiString& target, const AnsiString& backup);
    void RestoreFolder(const AnsiString& line, const AnsiString& folder, bool& stop);
    void RemoveFolder(const AnsiString& line, const AnsiString& folder, bool& stop);
    void RemoveFile(const AnsiString& line, const AnsiString& file, bool& stop);
    void RemoveShortcut(const AnsiString& line, const AnsiString& name, bool& stop);
    void CleanUp();
    void RepeatRemovals();
    void RemoveWorkFilesOf(const AnsiString& line);
    void RemoveWorkFiles(const AnsiString& target);
    bool AppendRolledBack();

    // The target and backup of a "BF" or "BL" line; false when it has no
    // separator (the caller decides what that means).
    static bool SplitCopyLine(const AnsiString& line, AnsiString& target, AnsiString& backup);

    [[noreturn]] void Malformed(const AnsiString& line) const
    {
        throw Exception(LoadLangStr(1030) + ": " + line);
    }
    // True when every path may be touched; otherwise logs the refusal.
    bool Allowed(const AnsiString& line, const AnsiString& path);
    bool AllowedBackup(const AnsiString& line, const AnsiString& path);
    bool IsAllowedPath(const AnsiString& path) const;
    bool IsPackageOrAbove(const AnsiString& key) const;
    void Refuse(const AnsiString& line);

    void DeleteLogged(const AnsiString& path, const AnsiString& shown);

    AnsiString fileName_;
    AnsiString package_;
    AnsiString backup_;
    AnsiString packageKey_;
    AnsiString backupKey_;
    AnsiString dest_;
    AnsiString destKey_;
    std::vector<AnsiString> lines_;
    bool endsWithLineEnd_ = true;
    bool committed_ = false;   // by the run: all its changes were made
    bool rolledBack_ = false;  // by a replay: all the run's changes were undone
    bool result_ = true;
    TStringList work_;
};

void Replay::ReadLines()
{
    TFileStream stream(fileName_, fmOpenRead | fmShareDenyWrite);
    int64_t size = stream.Size();
    if (size < 0 || size > MaxRecoveryFileSize)
        throw EReadError(LoadLangStr(1030) + ": " + fileName_);
    AnsiString text(size_t(size), '\0');
    stream.ReadBuffer(text.data(), text.size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == AnsiString::npos) {
            // Cut while it was written: the change it covers never began.
            endsWithLineEnd_ = false;
            break;
        }
        // Zeros are data that never reached the disk (a power loss kept the
        // file's new size, or a later sector, without it): never a line.
        if (text.find('\0', start) >= end)
            lines_.push_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    for (const AnsiString& line : lines_) {
        if (line == CommitLine)
            committed_ = true;
        else if (line == RolledBackLine)
            rolledBack_ = true;
    }
}

bool Replay::IsPackageOrAbove(const AnsiString& key) const
{
    return key == packageKey_ || KeyInside(packageKey_, key) || RootLength(key + "\\") == key.size() + 1;
}

void Replay::FindDestination()
{
    // An update's copy writes the line of its new folder first of all.
    for (const AnsiString& line : lines_) {
        if (line.empty())
            continue;
        if (line.size() < 2 || line[0] != 'D')
            return;
        AnsiString folder = line.substr(1);
        AnsiString key = PathKey(folder);
        if (!IsPlainFullPath(folder) || IsPackageOrAbove(key) || IsReparsePoint(folder))
            return;
        // The same folder under another name (a substituted drive, a short
        // name) must not pass for a new one.
        AnsiString above = package_;
        for (;;) {
            if (SameFile(folder, above))
                return;
            size_t root = RootLength(above);
            if (above.size() <= root)
                break;
            above.pop_back();
            above = above.substr(0, above.rfind('\\') + 1);
        }
        dest_ = folder;
        destKey_ = key;
        return;
    }
}

bool Replay::IsAllowedPath(const AnsiString& path) const
{
    if (!IsPlainFullPath(path) || package_.empty())
        return false;
    AnsiString key = PathKey(path);
    if (IsPackageOrAbove(key))
        return false;
    if (KeyInside(key, packageKey_))
        return NoLinkBelow(path, package_);
    if (!destKey_.empty() && (key == destKey_ || KeyInside(key, destKey_)))
        return NoLinkBelow(path, WithBackslash(dest_));
    return false;
}

void Replay::Refuse(const AnsiString& line)
{
    RunLog().AddLogLine(LoadLangStr(1030) + ": \"" + line + "\"", lfError);
    result_ = false;
}

bool Replay::Allowed(const AnsiString& line, const AnsiString& path)
{
    if (IsAllowedPath(path))
        return true;
    Refuse(line);
    return false;
}

bool Replay::AllowedBackup(const AnsiString& line, const AnsiString& path)
{
    if (IsAllowedPath(path) && KeyInside(PathKey(path), backupKey_))
        return true;
    Refuse(line);
    return false;
}

void Replay::DeleteLogged(const AnsiString& path, const AnsiString& shown)
{
    if (DeleteFile(path)) {
        RunLog().AddLogLine(FormatText1(1138, shown), lfStep);
    } else {
        RunLog().AddLogLine(FormatText1(1022, shown), lfError);
        result_ = false;
    }
}

void Replay::RemoveWorkFiles(const AnsiString& target)
{
    // The configuration step writes the configuration's new copy beside it
    // (datafiles/Dnewcopy.h): a broken run can leave it behind.
    for (const AnsiString& work : {AppendTempSuffix(target, SuffixSavedSource),
                                   AppendTempSuffix(target, SuffixDifference), NewCopyOf(target)})
        if (FileExists(work))
            DeleteLogged(work, work);
}

bool Replay::SplitCopyLine(const AnsiString& line, AnsiString& target, AnsiString& backup)
{
    AnsiString rest = line.substr(2);
    size_t bar = rest.find(Separator);
    if (bar == AnsiString::npos)
        return false;
    target = rest.substr(0, bar);
    backup = rest.substr(bar + 1);
    return true;
}

void Replay::RestoreBackup(const AnsiString& line, const AnsiString&, bool& stop)
{
    AnsiString target, backup;
    if (!SplitCopyLine(line, target, backup)) {
        stop = true;
        return;
    }
    if (target.empty() || backup.empty())
        Malformed(line);
    if (!Allowed(line, target) || !AllowedBackup(line, backup))
        return;
    if (!FileExists(backup)) {
        stop = true;
        return;
    }
    RunLog().AddLogLine(FormatText2(1140, backup, target), lfStep);
    // A linked backup whose target the run had not replaced yet is the
    // target's own second name: the target holds the original, and a copy
    // of one name onto the other would truncate both.
    if (!SameFile(backup, target)) {
        // A read-only target would refuse the copy or the rename.
        ClearReadOnlyAttribute(target);
        if ((!RestoreByRename(target, backup) && !CopyFileStream(backup, target)) || !FlushFileToDisk(target)) {
            RunLog().AddLogLine(FormatText2(1026, backup, target), lfError);
            RunLog().AddLogLine(LoadLangStr(1006), lfFail);
            stop = true;
            return;
        }
    }
    // The backup stays until the clean-up, so that a broken replay can be
    // repeated.
    RemoveWorkFiles(target);
}

bool Replay::RestoreByRename(const AnsiString& target, const AnsiString& backup)
{
    // Only a backup that is the run's own: one name alone, or a second name
    // of the target's saved source. A backup that shares its data with
    // anything else is copied, so the package never shares a file with it.
    const DWORD links = FileLinkCount(backup);
    if (links != 1 && !(links == 2 && SameFile(backup, AppendTempSuffix(target, SuffixSavedSource))))
        return false;
    // A second name of the backup takes the target's place in one rename;
    // the backup keeps its own name for a repeated replay. A broken-off
    // restore leaves the second name inside the backup folder, which the
    // clean-up removes.
    const AnsiString second = backup_ + RestoreLinkName;
    for (const AnsiString& line : lines_) {
        AnsiString lineTarget, lineBackup;
        if (line.size() >= 3 && line[0] == 'B' && SplitCopyLine(line, lineTarget, lineBackup) &&
            PathKey(lineBackup) == PathKey(second))
            return false; // a package file of that name has its backup there
    }
    if (FileExists(second) && !DeleteFile(second))
        return false;
    if (!MakeHardLink(second, backup))
        return false;
    if (Disk::Move(second, target, MOVEFILE_REPLACE_EXISTING))
        return true;
    DeleteFile(second);
    return false;
}

void Replay::RestoreFolder(const AnsiString& line, const AnsiString& folder, bool& stop)
{
    if (!Allowed(line, folder) || DirectoryExists(folder))
        return;
    if (!CreateDir(folder))
        stop = true;
}

void Replay::RemoveFolder(const AnsiString& line, const AnsiString& folder, bool&)
{
    // The backup folder goes last, in the clean-up.
    if (PathKey(folder) == backupKey_)
        return;
    if (!Allowed(line, folder))
        return;
    if (!DeleteFolderTree(work_, WithBackslash(folder)))
        result_ = false;
}

void Replay::RemoveFile(const AnsiString& line, const AnsiString& file, bool&)
{
    if (!Allowed(line, file))
        return;
    if (FileExists(file))
        DeleteLogged(file, file);
    RemoveWorkFiles(file);
}

void Replay::RemoveShortcut(const AnsiString& line, const AnsiString& name, bool&)
{
    if (!IsShortcutName(name)) {
        Refuse(line);
        return;
    }
    if (DeleteDesktopShortcut(name)) {
        RunLog().AddLogLine(FormatText1(1138, name + ".lnk"), lfStep);
    } else {
        RunLog().AddLogLine(FormatText1(1022, name + ".lnk"), lfError);
        result_ = false;
    }
}

// What each kind of line undoes. A line of a kind not listed, and a backup
// line without its text, is passed over; any other line without its text is
// damage.
const Replay::LineKind Replay::LineKinds[] = {
    {"BF", false, &Replay::RestoreBackup}, {"BL", false, &Replay::RestoreBackup},
    {"BD", false, &Replay::RestoreFolder}, {"D", true, &Replay::RemoveFolder},
    {"F", true, &Replay::RemoveFile},      {"L", true, &Replay::RemoveShortcut},
};

void Replay::ReplayLine(const AnsiString& line, bool& stop)
{
    for (const LineKind& kind : LineKinds) {
        const AnsiString::size_type prefix = std::char_traits<char>::length(kind.Prefix);
        if (line.compare(0, prefix, kind.Prefix) != 0)
            continue;
        if (line.size() == prefix) {
            if (kind.EmptyIsDamage)
                Malformed(line);
            return;
        }
        (this->*kind.Handler)(line, line.substr(prefix), stop);
        return;
    }
}

void Replay::RemoveWorkFilesOf(const AnsiString& line)
{
    AnsiString target;
    if (line.size() >= 3 && line[0] == 'B' && (line[1] == 'F' || line[1] == 'L')) {
        AnsiString backup;
        if (!SplitCopyLine(line, target, backup))
            return;
    } else if (line.size() >= 2 && line[0] == 'F') {
        target = line.substr(1);
    } else {
        return;
    }
    if (IsAllowedPath(target))
        RemoveWorkFiles(target);
}

bool Replay::AppendRolledBack()
{
    try {
        TFileStream stream(fileName_, fmOpenReadWrite | fmShareExclusive);
        // A cut line is closed first, so that the mark stands on its own;
        // the mark reaches the disk only after every restore.
        AppendThrough(stream, AnsiString(endsWithLineEnd_ ? "" : LineEnd) + LineBytes(RolledBackLine, fileName_));
        return true;
    } catch (const Exception& e) {
        RunLog().AddLogLine(FormatText1(1040, e.Message), lfError);
        return false;
    }
}

void Replay::RepeatRemovals()
{
    for (const AnsiString& line : lines_) {
        if (line.empty() || (line[0] != 'F' && line[0] != 'D' && line[0] != 'L'))
            continue;
        if (line[0] == 'L' && !(IsShortcutName(line.substr(1)) && DesktopShortcutOrCopyExists(line.substr(1))))
            continue;
        bool stop = false;
        ReplayLine(line, stop);
    }
}

void Replay::CleanUp()
{
    if (committed_ || rolledBack_)
        for (const AnsiString& line : lines_)
            RemoveWorkFilesOf(line);
    // A power loss can keep the "R" line and lose removals made before it
    // (nothing makes a removal durable but the changes of names after it):
    // they are made again, each a no-op once it is done.
    if (rolledBack_ && !committed_)
        RepeatRemovals();
    // The new file of lines that a broken run or replay had not put in place.
    const AnsiString lines = NewCopyOf(fileName_);
    if (FileExists(lines))
        DeleteLogged(lines, lines);
    if (!DeleteFolderTree(work_, backup_))
        result_ = false;
}

bool Replay::Run()
{
    ReadLines();
    FindDestination();
    if (!committed_ && !rolledBack_) {
        for (const AnsiString& line : lines_) {
            bool stop = false;
            try {
                ReplayLine(line, stop);
            } catch (const Exception& e) {
                RunLog().AddLogLine(FormatText1(1040, e.Message), lfError);
                result_ = false;
            }
            if (stop)
                return false;
        }
        // The package is whole again: from here on only the clean-up is left.
        if (!result_ || !AppendRolledBack())
            return false;
        rolledBack_ = true;
    }
    try {
        CleanUp();
    } catch (const Exception& e) {
        RunLog().AddLogLine(FormatText1(1040, e.Message), lfError);
        result_ = false;
    }
    return result_;
}

} // namespace

std::unique_ptr<TFileStream> CreateRecoveryFile(const AnsiString& fileName)
{
    return std::make_unique<TFileStream>(fileName, fmCreate | fmShareExclusive);
}

void RecoveryBatch::BackupCopy(const AnsiString& target, const AnsiString& backup)
{
    lines_.push_back({Line::Backup, target, backup, true});
}

void RecoveryBatch::BackupLink(const AnsiString& target, const AnsiString& backup)
{
    lines_.push_back({Line::Backup, target, backup, false});
}

void RecoveryBatch::NewFile(const AnsiString& file) { lines_.push_back({Line::NewFile, file, {}, false}); }

void RecoveryBatch::NewFolderTree(const AnsiString& folder)
{
    lines_.push_back({Line::NewFolderTree, folder, {}, false});
}

void RecoveryBatch::WriteThrough(TFileStream& stream)
{
    AnsiString bytes;
    for (const Line& line : lines_) {
        switch (line.Of) {
        case Line::Backup:
            if (line.Path.find(Separator) != AnsiString::npos)
                throw EWriteError(FormatText1(1216, line.Path));
            if (line.FlushBackup && !FlushFileToDisk(line.BackupPath))
                throw EWriteError(FormatText2(1218, line.BackupPath, SysErrorMessage(GetLastError())));
            bytes += LineBytes("BF" + line.Path + Separator + line.BackupPath, stream.FileName());
            break;
        case Line::NewFile: bytes += LineBytes("F" + line.Path, stream.FileName()); break;
        case Line::NewFolderTree: bytes += LineBytes("D" + line.Path, stream.FileName()); break;
        }
    }
    AppendThrough(stream, bytes);
    lines_.clear();
}

void RecordBackupCopy(TFileStream& stream, const AnsiString& target, const AnsiString& backup)
{
    RecoveryBatch batch;
    batch.BackupCopy(target, backup);
    batch.WriteThrough(stream);
}

void RecordNewFile(TFileStream& stream, const AnsiString& file) { WriteRecoveryLine(stream, "F" + file); }

void RecordNewFolderTree(TFileStream& stream, const AnsiString& folder) { WriteRecoveryLine(stream, "D" + folder); }

void RecordShortcut(TFileStream& stream, const AnsiString& name) { WriteRecoveryLine(stream, "L" + name); }

void RecordCommit(TFileStream& stream) { AppendThrough(stream, LineBytes(CommitLine, stream.FileName())); }

bool RecoverFromBackup(bool* runFinished)
{
    LogLevelScope level;
    Replay replay(RecoveryFileName);
    const bool ok = replay.Run();
    if (runFinished)
        *runFinished = replay.RunFinished();
    return ok;
}
