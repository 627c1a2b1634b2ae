#include "datafiles/Dnewcopy.h"

#include "messages/Zmsg.h"
#include "rtl/DiskCalls.h"
#include "rtl/FileUtils.h"

#include <windows.h>

std::function<bool(const AnsiString&)> NewCopyFault;

namespace {

// OutSystemError reports the last Windows error of the step that failed:
// the clean-up between may not change it.
[[noreturn]] void RaiseAfterRemoving(const AnsiString& copy, const AnsiString& text)
{
    const DWORD code = GetLastError();
    DeleteFile(copy);
    SetLastError(code);
    OutSystemError(text);
}

// The new copy goes to the disk, then takes the name.
void PutInPlace(const AnsiString& copy, const AnsiString& physical, const AnsiString& failure)
{
    // The data first, then the name: a rename that reaches the disk before
    // the data would leave the name on a file without them.
    if (!FlushFileToDisk(copy))
        RaiseAfterRemoving(copy, failure);
    if (NewCopyFault && NewCopyFault(physical)) {
        SetLastError(ERROR_ACCESS_DENIED);
        RaiseAfterRemoving(copy, failure);
    }
    if (!ReplaceFileDurably(copy, physical))
        RaiseAfterRemoving(copy, failure);
}

} // namespace

AnsiString NewCopyOf(const AnsiString& physical) { return physical + NewCopySuffix; }

void PutNewCopyInPlace(const AnsiString& physical)
{
    const AnsiString copy = NewCopyOf(physical);
    PutInPlace(copy, physical, copy + "=>" + physical);
}

void CopyOntoFile(const AnsiString& from, const AnsiString& to)
{
    const AnsiString copy = NewCopyOf(to);
    if (!Disk::Copy(from, copy, false))
        RaiseAfterRemoving(copy, from + "=>" + to);
    PutInPlace(copy, to, from + "=>" + to);
}
