/*
 * Wraps Windows file, folder and command-line calls behind 8-bit names, converting each name to
 * wide text for the W call and the results back. Changes to files and folders go through the Disk
 * calls so the change hook sees them, while existence tests and size queries only read. The path
 * helpers work on the text alone, treating "\" and ":" as delimiters.
 */
#include "rtl/FileUtils.h"

#include "rtl/DiskCalls.h"

#include <shellapi.h>
#include <vector>

bool FileExists(const AnsiString& name)
{
    DWORD attr = GetFileAttributesW(ToWide(name).c_str());
    // INVALID_FILE_ATTRIBUTES covers any failed query, a missing path included, so every such
    // failure answers false.
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const AnsiString& name)
{
    DWORD attr = GetFileAttributesW(ToWide(name).c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFile(const AnsiString& name) { return Disk::Delete(name); }

// As MoveFileW.
bool RenameFile(const AnsiString& from, const AnsiString& to) { return Disk::Move(from, to, MOVEFILE_COPY_ALLOWED); }

bool ReplaceFileDurably(const AnsiString& from, const AnsiString& to)
{
    return Disk::Move(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool FlushFileToDisk(const AnsiString& path)
{
    // Opened for the flush alone: the opening changes nothing.
    HANDLE h = CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = Disk::Flush(path, h);
    // The flush's error is saved across CloseHandle, which may overwrite it, so the caller can
    // read why the flush failed.
    const DWORD error = GetLastError();
    CloseHandle(h);
    SetLastError(error);
    return ok;
}

bool CreateDir(const AnsiString& name) { return Disk::MakeFolder(name); }

bool RemoveDir(const AnsiString& name) { return Disk::RemoveFolder(name); }

bool ForceDirectories(const AnsiString& name)
{
    AnsiString dir = name;
    // Trailing backslashes are stripped, so "C:\a\b\\" builds the same folders as "C:\a\b".
    while (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    if (dir.empty())
        return false;
    // Two characters or fewer, such as "C:", end the recursion as if the folder were present.
    if (DirectoryExists(dir) || dir.size() <= 2)
        return true;
    AnsiString parent = ExtractFileDir(dir);
    if (!parent.empty() && parent != dir && !ForceDirectories(parent))
        return false;
    // A refusal still counts as success when the folder exists afterwards.
    return CreateDir(dir) || DirectoryExists(dir);
}

int64_t FileSizeOf(const AnsiString& name)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(ToWide(name).c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

static size_t LastDelimiter(const AnsiString& name, const char* delims) { return name.find_last_of(delims); }

AnsiString ExtractFilePath(const AnsiString& name)
{
    size_t pos = LastDelimiter(name, "\\:");
    return pos == AnsiString::npos ? AnsiString() : name.substr(0, pos + 1);
}

AnsiString ExtractFileDir(const AnsiString& name)
{
    size_t pos = LastDelimiter(name, "\\:");
    if (pos == AnsiString::npos)
        return {};
    // A closing "\" is dropped unless it follows a drive or another "\": "C:\dir\file" gives
    // "C:\dir", but "C:\file" gives "C:\".
    if (pos > 0 && name[pos] == '\\' && name[pos - 1] != ':' && name[pos - 1] != '\\')
        return name.substr(0, pos);
    return name.substr(0, pos + 1);
}

AnsiString ExtractFileName(const AnsiString& name)
{
    size_t pos = LastDelimiter(name, "\\:");
    return pos == AnsiString::npos ? name : name.substr(pos + 1);
}

AnsiString ExtractFileExt(const AnsiString& name)
{
    // The point must come after the last "\" or ":", so "a.b\c" has no extension.
    size_t pos = LastDelimiter(name, ".\\:");
    if (pos == AnsiString::npos || name[pos] != '.')
        return {};
    return name.substr(pos);
}

AnsiString ChangeFileExt(const AnsiString& name, const AnsiString& ext)
{
    size_t pos = LastDelimiter(name, ".\\:");
    // With no extension the new one is appended: "a\b" and ".txt" give "a\b.txt".
    if (pos == AnsiString::npos || name[pos] != '.')
        return name + ext;
    return name.substr(0, pos) + ext;
}

AnsiString ExpandFileName(const AnsiString& name)
{
    WideString wide = ToWide(name);
    // A first call with no buffer returns the length including its terminating null; the second
    // returns the length without it. On a failure the name comes back unchanged.
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return name;
    std::vector<wchar_t> buf(n + 1);
    n = GetFullPathNameW(wide.c_str(), DWORD(buf.size()), buf.data(), nullptr);
    return ToAnsi(std::wstring_view(buf.data(), n));
}

AnsiString WithBackslash(const AnsiString& folder)
{
    return folder.empty() || folder.back() == '\\' ? folder : folder + '\\';
}

AnsiString WithoutBackslash(const AnsiString& path)
{
    return !path.empty() && path.back() == '\\' ? path.substr(0, path.size() - 1) : path;
}

AnsiString WithoutBackslashKeepingRoot(const AnsiString& path)
{
    return path.size() > 3 ? WithoutBackslash(path) : path;
}

AnsiString GetCurrentDir()
{
    wchar_t buf[MAX_PATH * 2];
    DWORD n = GetCurrentDirectoryW(DWORD(std::size(buf)), buf);
    // A result as large as the buffer means the buffer was too small, and an empty text is
    // returned.
    return ToAnsi(std::wstring_view(buf, n < std::size(buf) ? n : 0));
}

bool SetCurrentDir(const AnsiString& dir) { return SetCurrentDirectoryW(ToWide(dir).c_str()) != 0; }

AnsiString ModuleFileName()
{
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
        // A result that fills the whole buffer may have been cut short, so the buffer doubles and
        // the call repeats.
        if (n < buf.size())
            return ToAnsi(std::wstring_view(buf.data(), n));
        buf.resize(buf.size() * 2);
    }
}

namespace {

std::vector<WideString> CommandLineArgs()
{
    std::vector<WideString> args;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv) {
        for (int i = 0; i < argc; ++i)
            args.emplace_back(argv[i]);
        LocalFree(argv);
    }
    return args;
}

} // namespace

int ParamCount()
{
    size_t n = CommandLineArgs().size();
    // The first argument is the program itself and is not counted.
    return n > 0 ? int(n - 1) : 0;
}

AnsiString ParamStr(int index)
{
    // Index 0 is the module's file name, not the first command-line word.
    if (index == 0)
        return ModuleFileName();
    auto args = CommandLineArgs();
    if (index < 0 || size_t(index) >= args.size())
        return {};
    return ToAnsi(args[size_t(index)]);
}
