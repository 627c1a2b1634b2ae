#include "updater/engine/uFolderTree.h"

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

} // namespace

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
        size_t slash = destPath.rfind('\\');
        if (slash != AnsiString::npos) {
            AnsiString dir = destPath.substr(0, slash);
            if (dir.size() == 2 && dir[1] == ':')
                dir += '\\';
            if (!dir.empty() && !DirectoryExists(dir))
                ForceDirectories(dir);
        }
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
