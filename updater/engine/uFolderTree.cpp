#include "updater/engine/uFolderTree.h"

#include "rtl/DiskCalls.h"
#include "rtl/DirectoryWalk.h"
#include "rtl/FileStream.h"
#include "rtl/FileUtils.h"
#include "ui/Application.h"
#include "updater/engine/RunLog.h"
#include "updater/engine/uExecutor.h"
#include "updater/uTexts.h"

#include <algorithm>
#include <memory>
#include <windows.h>

namespace {

constexpr size_t CopyBufferSize = size_t(1) << 20;

// Lists what the search pattern finds, each name under base, and the
// contents of every sub-folder that is not a link.
void ListMatches(const AnsiString& pattern, const AnsiString& base, TStringList& list)
{
    for (const DirEntry& entry : DirectoryWalk(pattern)) {
        if (!entry.IsFolder()) {
            list.AddObject(base + entry.Name, 0);
            continue;
        }
        AnsiString sub = base + entry.Name + "\\";
        list.AddObject(sub, TreeFolderEntry);
        // A folder link is removed as the link it is; what it points to
        // is not part of this tree.
        if (!entry.IsReparsePoint())
            ListMatches(sub + "*", sub, list);
    }
}

// The folder of a file about to be made, with all missing levels.
void MakeFolderOf(const AnsiString& path)
{
    size_t slash = path.rfind('\\');
    if (slash == AnsiString::npos)
        return;
    AnsiString dir = path.substr(0, slash);
    if (dir.size() == 2 && dir[1] == ':')
        dir += '\\';
    if (!dir.empty() && !DirectoryExists(dir))
        ForceDirectories(dir);
}

HardLinkCall LinkCall = CreateHardLinkW;

bool FileIdentity(const AnsiString& path, BY_HANDLE_FILE_INFORMATION& info)
{
    HANDLE h = CreateFileW(ToWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

} // namespace

void SetHardLinkCall(HardLinkCall call) { LinkCall = call ? call : CreateHardLinkW; }

bool MakeHardLink(const AnsiString& link, const AnsiString& existing)
{
    MakeFolderOf(link);
    return Disk::Link(link, existing, LinkCall);
}

bool SameFile(const AnsiString& a, const AnsiString& b)
{
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return FileIdentity(a, ia) && FileIdentity(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

DWORD FileLinkCount(const AnsiString& path)
{
    BY_HANDLE_FILE_INFORMATION info{};
    return FileIdentity(path, info) ? info.nNumberOfLinks : 0;
}

bool IsReparsePoint(const AnsiString& path)
{
    DWORD attr = GetFileAttributesW(ToWide(WithoutBackslashKeepingRoot(path)).c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT);
}

void ListFolderTree(const AnsiString& folder, TStringList& list)
{
    if (folder.empty() || folder.back() != '\\') {
        // Not a folder path: the text is the search pattern itself.
        ListMatches(folder, ExtractFilePath(folder), list);
        return;
    }
    list.AddObject(folder, TreeFolderEntry);
    // A tree whose own folder is a link is that link alone.
    if (!IsReparsePoint(folder))
        ListMatches(folder + "*", folder, list);
}

bool DeleteFolderTree(TStringList& list, const AnsiString& folder)
{
    if (!DirectoryExists(WithoutBackslashKeepingRoot(folder)))
        return true;
    list.Clear();
    ListFolderTree(folder, list);
    list.Sort();

    bool result = true;
    auto report = [&](const AnsiString& path, bool deleted) {
        if (deleted) {
            RunLog().AddLogLine(FormatText1(1138, path), lfStep);
        } else {
            RunLog().AddLogLine(FormatText1(1022, path), lfError);
            result = false;
        }
    };
    for (int i = 0; i < list.Count(); ++i)
        if (list.Objects(i) == 0)
            report(list[i], DeleteFile(list[i]));
    for (int i = list.Count() - 1; i >= 0; --i)
        if (list.Objects(i) != 0)
            report(list[i], RemoveDir(WithoutBackslashKeepingRoot(list[i])));
    return result;
}

bool CopyFileStream(const AnsiString& sourcePath, const AnsiString& destPath)
{
    bool ok = false;
    try {
        TFileStream source(sourcePath, fmOpenRead | fmShareDenyWrite);
        int64_t size = source.Size();
        if (size < 0)
            return false;
        MakeFolderOf(destPath);
        TFileStream dest(destPath, fmCreate);
        // The program copies on its one thread, through one buffer: a fresh
        // one would cost its pages' first touch on every file.
        static const std::unique_ptr<char[]> buffer = std::make_unique<char[]>(CopyBufferSize);
        int64_t copied = 0;
        while (copied < size) {
            size_t chunk = size_t(std::min<int64_t>(size - copied, int64_t(CopyBufferSize)));
            size_t got = source.Read(buffer.get(), chunk);
            if (got == 0)
                break;
            if (dest.Write(buffer.get(), got) != got)
                break;
            copied += int64_t(got);
        }
        ok = copied == size;
        Application->ProcessMessagesEvery(RunPumpIntervalMs);
    } catch (const std::exception&) {
        return false;
    }
    return ok;
}

bool IsPathInside(const AnsiString& path, const AnsiString& folder)
{
    if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '\\';
}
