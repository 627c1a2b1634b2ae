/*
 * Lists folder trees and their files and deletes trees, using DirectoryWalk's entries and Win32
 * attribute calls. WalkFolders is the single recursive walk: GetDirList, GetFileList and
 * DeleteFolder all take their folder lists from it, and AddFiles then collects each folder's plain
 * files by mask. DeleteFolder walks twice, once for files and once for folders and folder links.
 * That order lets files go first, then links, then folders in reverse walk order.
 */
#include "controls/ourio.h"

#include "rtl/DirectoryWalk.h"
#include "rtl/DiskCalls.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <windows.h>

namespace {

bool IsListedFolder(const DirEntry& entry)
{
    // A folder the walk enters and lists; hidden, system and reparse-point folders are left out.
    return entry.IsFolder() && !entry.IsHiddenOrSystem() && !entry.IsReparsePoint();
}

bool IsFolderLink(const DirEntry& entry)
{
    // A visible folder link; the walk records it only when DeleteFolder asks for links.
    return entry.IsFolder() && !entry.IsHiddenOrSystem() && entry.IsReparsePoint();
}

// GetDirList's walk; folder links met on the way go to links when given.
void WalkFolders(const AnsiString& folder, TStringList& list, TStringList* links)
{
    list.Add(folder);
    // The pattern is appended to folder directly, so folder must end in "\". Subfolders are passed
    // on as Name plus "\" to keep that form. Links are recorded without the backslash, the form
    // RemoveDir is given.
    for (const DirEntry& entry : DirectoryWalk(folder + "*.*")) {
        if (IsListedFolder(entry))
            WalkFolders(folder + entry.Name + "\\", list, links);
        else if (links && IsFolderLink(entry))
            links->Add(folder + entry.Name);
    }
}

int AddFiles(const AnsiString& folder, const AnsiString& mask, TStringList& list)
{
    int added = 0;
    for (const DirEntry& entry : DirectoryWalk(folder + mask)) {
        // Folders and hidden or system files are skipped and not counted, so the return value is
        // the number of names added.
        if (entry.IsFolder() || entry.IsHiddenOrSystem())
            continue;
        list.Add(folder + entry.Name);
        ++added;
    }
    return added;
}

bool IsLinkItself(const AnsiString& folder)
{
    // The closing backslash is dropped so the attributes read are the folder's own entry; a root
    // such as "C:\" keeps its backslash.
    DWORD attr = GetFileAttributesW(ToWide(WithoutBackslashKeepingRoot(folder)).c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

void GetDirList(const AnsiString& folder, TStringList* list)
{
    WalkFolders(folder, *list, nullptr);
}

int GetFileList(const AnsiString& folder, const AnsiString& mask, TStringList* list, bool append)
{
    TStringList folders;
    WalkFolders(folder, folders, nullptr);
    if (!append)
        list->Clear();
    int added = 0;
    for (const TStringList::Item& dir : folders.Items())
        added += AddFiles(dir.Text, mask, *list);
    return added;
}

int GetFileListOneLevel(const AnsiString& folder, const AnsiString& mask, TStringList* list, bool append)
{
    if (!append)
        list->Clear();
    return AddFiles(folder, mask, *list);
}

int DeleteFolder(AnsiString folder)
{
    if (folder.empty())
        throw ERangeError("DeleteFolder: no folder named");
    folder = WithBackslash(folder);
    // A tree whose own folder is a link is that link alone: what it points
    // to lies outside.
    if (IsLinkItself(folder))
        return RemoveDir(WithoutBackslashKeepingRoot(folder)) ? 0 : 1;

    int failures = 0;
    TStringList list;
    // Files go first because a folder still holding files cannot be removed.
    GetFileList(folder, "*.*", &list, false);
    for (const TStringList::Item& file : list.Items())
        if (!DeleteFile(file.Text))
            ++failures;

    list.Clear();
    TStringList links;
    WalkFolders(folder, list, &links);
    // A folder link goes as the link it is, before the folder that holds it.
    for (const TStringList::Item& link : links.Items())
        if (!RemoveDir(link.Text))
            ++failures;
    // The walk adds each folder before its subfolders, so walking backwards removes children
    // before parents and index 0, the folder itself, last.
    for (int i = list.Count() - 1; i >= 0; --i)
        if (!RemoveDir(WithoutBackslashKeepingRoot(list[i])))
            ++failures;
    return failures;
}

AnsiString AddSlash(const AnsiString& path)
{
    if (path.empty())
        return path;
    // Example: "\"C:\\x\"" is dequoted to C:\x, gets its backslash, and is quoted again as
    // "\"C:\\x\\\"".
    const bool quoted = path[0] == '"';
    AnsiString plain = quoted ? AnsiDequotedStr(path, '"') : path;
    if (plain.empty() || plain.back() != '\\')
        plain += '\\';
    return quoted ? AnsiQuotedStr(plain, '"') : plain;
}

bool ClearReadOnly(const AnsiString& fileName)
{
    const WideString name = ToWide(fileName);
    DWORD attr = GetFileAttributesW(name.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES)
        return false;
    if (!(attr & FILE_ATTRIBUTE_READONLY))
        return true;
    // Setting the archive attribute alone clears read-only along with every other attribute.
    return Disk::SetAttributes(fileName, FILE_ATTRIBUTE_ARCHIVE);
}

bool ClearReadOnly(const char* fileName) { return ClearReadOnly(AnsiString(fileName ? fileName : "")); }
