/*
 * Creates a uniquely named folder under the temporary path for each TempFolder, and the destructor
 * deletes the whole tree through RemoveTree; the other functions read and write whole files and
 * catch library exceptions for tests to inspect.
 */
#include "TempFolder.h"

#include "rtl/DirectoryWalk.h"
#include "rtl/FileStream.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <atomic>
#include <stdexcept>
#include <windows.h>

TempFolder::TempFolder()
{
    static std::atomic<unsigned> counter{0};
    wchar_t temp[MAX_PATH + 1];
    // The result does not count the terminator; zero means failure and a value above MAX_PATH
    // means the buffer was too small.
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH)
        throw std::runtime_error("no temporary folder");
    const AnsiString base = WithBackslash(ToAnsi(std::wstring_view(temp, n)));
    // Process id, tick count and a process-wide counter make the name; when it exists the loop
    // retries with the next counter value, and any other error throws.
    for (;;) {
        path_ = base + "qirtest_" + UIntToStr(GetCurrentProcessId()) + "_" + UIntToStr(GetTickCount()) + "_" +
                UIntToStr(counter++) + "\\";
        if (CreateDirectoryW(ToWide(path_).c_str(), nullptr))
            return;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot make a temporary folder");
    }
}

TempFolder::~TempFolder() { RemoveTree(path_); }

void RemoveTree(const AnsiString& folder)
{
    const AnsiString dir = WithBackslash(folder);
    for (const DirEntry& entry : DirectoryWalk(dir + "*")) {
        const AnsiString full = dir + entry.Name;
        if (entry.IsFolder() && entry.IsReparsePoint()) {
            RemoveDirectoryW(ToWide(full).c_str()); // the link alone, never what it points to
        } else if (entry.IsFolder()) {
            RemoveTree(full);
        } else {
            // The read-only attribute is cleared first because it makes DeleteFileW fail.
            SetFileAttributesW(ToWide(full).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(ToWide(full).c_str());
        }
    }
    RemoveDirectoryW(ToWide(dir).c_str());
}

void WriteBytes(const AnsiString& file, const AnsiString& bytes)
{
    TFileStream stream(file, fmCreate);
    stream.WriteBuffer(bytes.data(), bytes.size());
}

AnsiString ReadBytes(const AnsiString& file)
{
    try {
        // fmShareDenyNone lets a file that another process holds open still be read; any library
        // Exception, a missing file included, gives empty bytes.
        TFileStream stream(file, fmOpenRead | fmShareDenyNone);
        AnsiString bytes(size_t(stream.Size()), '\0');
        stream.ReadBuffer(bytes.data(), bytes.size());
        return bytes;
    } catch (const Exception&) {
        return {};
    }
}

std::optional<Exception> Raised(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e;
    }
    return std::nullopt;
}
