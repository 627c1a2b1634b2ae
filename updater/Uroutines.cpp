/*
 * Path and file helpers for the updater: quoted and trailing-backslash forms of paths, a deletion
 * that clears read-only first, file searches, folder sizes and readable numbers for messages.
 * Before it changes a file, the deletion reports each change through BeforeFileChange.
 */
#include "updater/Uroutines.h"

#include "rtl/ChangeHook.h"
#include "rtl/StrUtils.h"

#include <charconv>

// Strips enclosing double quotes and reads a doubled quote inside as one quote: "C:\A" gives C:\A,
// "a""b" gives a"b, and "" gives an empty string. Text that does not start with a quote comes back
// unchanged, as does text whose opening quote is never closed.
AnsiString DequotePath(const AnsiString& text)
{
    const char quote = '"';
    if (text.empty() || text[0] != quote)
        return text;
    AnsiString inner;
    size_t i = 1;
    bool closed = false;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                inner += quote;
                i += 2;
                continue;
            }
            closed = true;
            ++i;
            break;
        }
        inner += text[i++];
    }
    bool nothingBehind = !closed || i == text.size();
    bool enclosed = text.size() >= 2 && text.back() == quote;
    if ((inner.empty() || nothingBehind) && !enclosed)
        return text;
    return inner;
}

AnsiString WithTrailingBackslash(const AnsiString& path)
{
    if (path.size() < 2)
        return {};
    AnsiString result = DequotePath(path);
    if (!result.empty() && result.back() != '\\')
        result += '\\';
    return result;
}

AnsiString PathKey(const AnsiString& path)
{
    AnsiString key = AnsiUpperCase(path);
    if (!key.empty() && key.back() == '\\')
        key.pop_back();
    return key;
}

AnsiString WithoutTrailingBackslash(const AnsiString& path)
{
    if (path.size() < 3)
        return {};
    AnsiString result = DequotePath(path);
    if (!result.empty() && result.back() == '\\')
        result.pop_back();
    return result;
}

// A dot is added only when the name has none: file with tmp gives file.tmp, and file.txt with tmp
// gives file.txttmp.
AnsiString AppendTempSuffix(const AnsiString& name, const AnsiString& suffix)
{
    AnsiString result = DequotePath(name);
    if (result.rfind('.') == AnsiString::npos)
        result += '.';
    return result + suffix;
}

// True when the file was deleted or was not there to begin with. A name that cannot be opened
// because it is missing or invalid counts as deleted; any other open failure gives false, with
// error set.
bool DeleteFileForced(const AnsiString& name, DWORD& error)
{
    WideString wide = ToWide(name);
    // Opening the file first tells a missing file apart from one that exists but cannot be
    // reached.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_NAME;
    }
    CloseHandle(h);
    DWORD attr = GetFileAttributesW(wide.c_str());
    // DeleteFileW refuses a read-only file, so the attribute is cleared first.
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY)) {
        BeforeFileChange("attrib", name);
        SetFileAttributesW(wide.c_str(), attr & ~DWORD(FILE_ATTRIBUTE_READONLY));
    }
    BeforeFileChange("delete", name);
    bool deleted = DeleteFileW(wide.c_str()) != 0;
    error = GetLastError();
    return deleted;
}

// Returns only the name, without its folder, of the first match; with visibleOnly, hidden and
// system entries are passed over. Gives an empty string when nothing matches.
AnsiString FindFirstEntry(const AnsiString& pattern, bool visibleOnly)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(ToWide(pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return {};
    AnsiString found;
    do {
        if (!visibleOnly || !(data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
            found = ToAnsi(data.cFileName);
            break;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return found;
}

// The decimal code, a blank, then the system's text for that code; when the system has no text,
// only the number and the blank remain.
AnsiString SysErrorText(DWORD code)
{
    char number[16];
    auto end = std::to_chars(number, number + sizeof number, uint32_t(code)).ptr;
    AnsiString result(number, end);
    result += ' ';
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                             reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n && text)
        result += ToAnsi(std::wstring_view(text, n));
    // FormatMessageW allocated this buffer, and LocalFree releases it.
    if (text)
        LocalFree(text);
    return result;
}

// folder must end in a backslash, because the search pattern and the child paths are joined to it
// directly. Each folder visited is added to list with object 1 and each file with 0, and the sum
// of all file sizes is returned. A folder that cannot be listed counts as 0 but stays in list.
uint64_t FolderSize(const AnsiString& folder, TStringList& list)
{
    list.AddObject(folder, 1);
    uint64_t total = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(ToWide(folder + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        AnsiString entry = ToAnsi(data.cFileName);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A link or junction is not part of the package: entering it
            // could loop for ever or reach outside the tree.
            if (entry != "." && entry != ".." && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                total += FolderSize(folder + entry + "\\", list);
        } else {
            list.AddObject(folder + entry, 0);
            // Joins the size's two 32-bit halves into 64 bits.
            total += uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return total;
}

// Groups the digits by threes from the right: 1234567 with a blank gives 1 234 567. Values of up
// to three digits come back unchanged.
AnsiString FormatBytesGrouped(char separator, int64_t value)
{
    char digits[24];
    int n = int(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    if (n <= 3)
        return AnsiString(digits, size_t(n));
    // The result starts filled with separators, one place for each separator needed: 7 digits give
    // 7 + 2 = 9 places. Digits are then written from the right, and every third digit skips one
    // place.
    AnsiString result(size_t(n + (n - 1) / 3), separator);
    size_t out = result.size();
    for (int i = n - 1, counted = 0; i >= 0; --i, ++counted) {
        if (counted > 0 && counted % 3 == 0)
            --out; // leaves the separator standing
        result[--out] = digits[i];
    }
    return result;
}
