/*
 * Keeps one FindFirstFileW search open for the object's life. begin() and each ++ call Advance,
 * which first hands out the entry already read by the search's start, then asks FindNextFileW,
 * skipping "." and "..".
 */
#include "rtl/DirectoryWalk.h"

#include <cwchar>

DirectoryWalk::DirectoryWalk(const AnsiString& pattern)
    : find_(FindFirstFileW(ToWide(pattern).c_str(), &data_)), unread_(bool(find_))
{
}

bool DirectoryWalk::Advance()
{
    if (!find_)
        return false;
    for (;;) {
        if (unread_)
            unread_ = false;
        else if (!FindNextFileW(find_.Get(), &data_))
            return false;
        if (wcscmp(data_.cFileName, L".") == 0 || wcscmp(data_.cFileName, L"..") == 0)
            continue;
        entry_.Name = ToAnsi(data_.cFileName);
        entry_.ShortName = data_.cAlternateFileName[0] ? ToAnsi(data_.cAlternateFileName) : AnsiString();
        entry_.Attributes = data_.dwFileAttributes;
        entry_.Size = uint64_t(data_.nFileSizeHigh) << 32 | data_.nFileSizeLow;
        return true;
    }
}
