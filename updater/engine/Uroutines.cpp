/*
 * Stateless path, file and number helpers for the engine. They strip surrounding quotes from
 * paths, add or remove a trailing backslash, delete files that are read-only, find the first
 * directory entry, total folder sizes, format system error texts and group digits. Several of the
 * path helpers run DequotePath first.
 */
#include "updater/engine/Uroutines.h"

#include "rtl/DiskCalls.h"
#include "rtl/DirectoryWalk.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/SysError.h"

#include <charconv>

AnsiString DequotePath(const AnsiString& text)
{
    const char quote = '"';
    // Text that does not start with a quote is returned as is.
    if (text.empty() || text[0] != quote)
        return text;
    AnsiString inner;
    size_t i = 1;
    bool closed = false;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                // A doubled quote inside the quotes gives one quote: "a""b" becomes a"b.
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
    // An unclosed "ab is returned whole. "ab" gives ab, and "ab" x also gives ab, dropping what
    // follows the closing quote.
    if ((inner.empty() || nothingBehind) && !enclosed)
        return text;
    return inner;
}

AnsiString WithTrailingBackslash(const AnsiString& path)
{
    // Anything shorter than 2 characters gives an empty string.
    return path.size() < 2 ? AnsiString() : WithBackslash(DequotePath(path));
}

AnsiString PathKey(const AnsiString& path) { return AnsiUpperCase(WithoutBackslash(path)); }

AnsiString WithoutTrailingBackslash(const AnsiString& path)
{
    // Anything shorter than 3 characters gives an empty string, so "C:\" still passes.
    return path.size() < 3 ? AnsiString() : WithoutBackslash(DequotePath(path));
}

AnsiString AppendTempSuffix(const AnsiString& name, const AnsiString& suffix)
{
    AnsiString result = DequotePath(name);
    // The dot is searched over the whole path, folders included: "file" with "tmp" gives
    // "file.tmp", and "a.txt" gives "a.txttmp".
    if (result.rfind('.') == AnsiString::npos)
        result += '.';
    return result + suffix;
}

void ClearReadOnlyAttribute(const AnsiString& name)
{
    const DWORD attr = GetFileAttributesW(ToWide(name).c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY))
        Disk::SetAttributes(name, attr & ~DWORD(FILE_ATTRIBUTE_READONLY));
}

bool DeleteFileForced(const AnsiString& name, DWORD& error)
{
    HANDLE h = CreateFileW(ToWide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        // A file that cannot be found, or a name that is invalid, counts as deleted; error still
        // holds the code.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_NAME;
    }
    CloseHandle(h);
    ClearReadOnlyAttribute(name);
    bool deleted = Disk::Delete(name);
    // The error is read right after the delete, before any other call can change it.
    error = GetLastError();
    return deleted;
}

AnsiString FindFirstEntry(const AnsiString& pattern, bool visibleOnly)
{
    for (const DirEntry& entry : DirectoryWalk(pattern))
        if (!visibleOnly || !entry.IsHiddenOrSystem())
            return entry.Name;
    return {};
}

AnsiString SysErrorText(DWORD code)
{
    char number[16];
    auto end = std::to_chars(number, number + sizeof number, uint32_t(code)).ptr;
    const AnsiString text = SysErrorMessage(code);
    // The system's text keeps the line end it comes with.
    return AnsiString(number, end) + " " + (text.empty() ? AnsiString() : text + "\r\n");
}

uint64_t FolderSize(const AnsiString& folder, TStringList& list)
{
    // The folder is listed with object 1 and its files with 0, in walk order; only file sizes are
    // summed.
    list.AddObject(folder, 1);
    uint64_t total = 0;
    for (const DirEntry& entry : DirectoryWalk(folder + "*")) {
        if (!entry.IsFolder()) {
            list.AddObject(folder + entry.Name, 0);
            total += entry.Size;
        } else if (!entry.IsReparsePoint()) {
            // A link or junction is not part of the package: entering it
            // could loop for ever or reach outside the tree.
            total += FolderSize(folder + entry.Name + "\\", list);
        }
    }
    return total;
}

AnsiString FormatBytesGrouped(char separator, int64_t value)
{
    char digits[24];
    int n = int(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    if (n <= 3)
        return AnsiString(digits, size_t(n));
    // 1234567 has 7 digits, so 7 + 2 = 9 characters; digits are filled from the end, giving
    // "1,234,567" with ','.
    AnsiString result(size_t(n + (n - 1) / 3), separator);
    size_t out = result.size();
    for (int i = n - 1, counted = 0; i >= 0; --i, ++counted) {
        if (counted > 0 && counted % 3 == 0)
            --out; // leaves the separator standing
        result[--out] = digits[i];
    }
    return result;
}
