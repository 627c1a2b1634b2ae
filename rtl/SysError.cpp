/*
 * Turns Windows error codes into text: FormatMessageW allocates a wide message, its closing line
 * break is cut, the rest is converted to 8-bit text and the buffer freed; EOSError joins that text
 * to what failed.
 */
#include "rtl/SysError.h"

#include "rtl/StrUtils.h"

AnsiString SysErrorMessage(DWORD code)
{
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    // A failed FormatMessageW returns 0, leaving an empty view and so an empty result.
    std::wstring_view text(buf, n && buf ? n : 0);
    if (text.ends_with(L"\r\n"))
        text.remove_suffix(2);
    else if (text.ends_with(L'\n') || text.ends_with(L'\r'))
        text.remove_suffix(1);
    AnsiString result = ToAnsi(text);
    if (buf)
        LocalFree(buf);
    return result;
}

EOSError::EOSError(const AnsiString& what, DWORD code)
    : Exception(what + ". " + [code] {
          // Code 0 reads "the operation completed successfully".
          if (code == ERROR_SUCCESS)
              return AnsiString("Windows gave no reason");
          AnsiString text = SysErrorMessage(code);
          return text.empty() ? "Windows error " + UIntToStr(code) : text;
      }()),
      ErrorCode(code)
{
}

// GetLastError is read here, so this must be called right after the failing call.
void RaiseLastOSError(const AnsiString& what) { throw EOSError(what, GetLastError()); }
