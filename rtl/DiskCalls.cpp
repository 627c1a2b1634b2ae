/*
 * Wraps each Windows call that changes files so that the change hook hears of it first, from the
 * same arguments the call then receives. Calls that change names pass their outcome through Made,
 * which reports a refusal to the hook after the fact. Writes, size changes and flushes go through
 * their own hook entries, and a flush is reported only once it has succeeded.
 */
#include "rtl/DiskCalls.h"

#include "rtl/ChangeHook.h"
#include "rtl/FileUtils.h"

namespace Disk {

namespace {

// Any of these rights counts as opening for writing, so an existing file opened with them is
// reported as "open".
bool Writes(DWORD access) { return access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA); }

// A change of names that Windows refused changed nothing, and the journal
// must not hold it as made. (A copy or a shortcut that fails may have made
// part of its file, and stays as asked.)
bool Made(bool done)
{
    if (!done)
        AfterFileChangeRefused();
    return done;
}

} // namespace

HANDLE Open(const AnsiString& path, DWORD access, DWORD share, DWORD disposition, DWORD attributes)
{
    // Decided before CreateFileW: for OPEN_ALWAYS the file's existence must be checked while it
    // may still be missing, since afterwards it exists.
    const bool makes = disposition == CREATE_ALWAYS || disposition == CREATE_NEW ||
                       disposition == TRUNCATE_EXISTING || (disposition == OPEN_ALWAYS && !FileExists(path));
    if (makes)
        BeforeFileChange("create", path);
    else if (Writes(access))
        BeforeFileChange("open", path);
    const HANDLE file = CreateFileW(ToWide(path).c_str(), access, share, nullptr, disposition, attributes, nullptr);
    // Only a disposition that makes the file reports a refusal; a failed open of an existing file
    // changed no names.
    if (makes)
        Made(file != INVALID_HANDLE_VALUE);
    return file;
}

bool Write(const AnsiString& path, HANDLE file, const void* data, DWORD count, DWORD& put)
{
    // Cleared first, so a write the hook refuses reports zero bytes moved.
    put = 0;
    return BeforeFileWrite(path, file, data, count) && WriteFile(file, data, count, &put, nullptr);
}

bool SetEnd(const AnsiString& path, HANDLE file)
{
    BeforeFileSize(path, file);
    return SetEndOfFile(file) != 0;
}

bool Flush(const AnsiString& path, HANDLE file)
{
    // The hook hears of a flush only when Windows has done it.
    if (!FlushFileBuffers(file))
        return false;
    AfterFileFlush(path);
    return true;
}

bool Move(const AnsiString& from, const AnsiString& to, DWORD flags)
{
    // Only the write-through flag promises that the rename is on the disk
    // when the call returns.
    BeforeFileChange(flags & MOVEFILE_WRITE_THROUGH ? "rename-through" : "rename", from, to);
    return Made(MoveFileExW(ToWide(from).c_str(), ToWide(to).c_str(), flags) != 0);
}

bool Delete(const AnsiString& path)
{
    BeforeFileChange("delete", path);
    return Made(DeleteFileW(ToWide(path).c_str()) != 0);
}

bool MakeFolder(const AnsiString& path)
{
    BeforeFileChange("mkdir", path);
    return Made(CreateDirectoryW(ToWide(path).c_str(), nullptr) != 0);
}

bool RemoveFolder(const AnsiString& path)
{
    BeforeFileChange("rmdir", path);
    return Made(RemoveDirectoryW(ToWide(path).c_str()) != 0);
}

bool Copy(const AnsiString& from, const AnsiString& to, bool failIfExists)
{
    BeforeFileChange("copy", from, to);
    return CopyFileW(ToWide(from).c_str(), ToWide(to).c_str(), failIfExists) != 0;
}

bool Link(const AnsiString& link, const AnsiString& existing, HardLinkCall call)
{
    BeforeFileChange("link", link, existing);
    return Made(call(ToWide(link).c_str(), ToWide(existing).c_str(), nullptr) != 0);
}

bool SetAttributes(const AnsiString& path, DWORD attributes)
{
    BeforeFileChange("attrib", path);
    return Made(SetFileAttributesW(ToWide(path).c_str(), attributes) != 0);
}

bool SaveShortcut(IPersistFile& shortcut, const WideString& path)
{
    BeforeFileChange("shortcut", ToAnsi(path));
    return SUCCEEDED(shortcut.Save(path.c_str(), TRUE));
}

} // namespace Disk
