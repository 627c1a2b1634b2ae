/*
 * Reads and writes clipboard text. ReadClipboardText takes the first available text format and
 * locks its block. It passes the block with its size to ClipboardBlockText, which stops at the
 * first terminator or at the block's end and converts to the 8-bit string type. OEM text is first
 * widened from the code page given by the clipboard's CF_LOCALE block. WriteClipboardText empties
 * the clipboard and puts a zero-terminated copy as CF_TEXT, with the locale beside it. Both expect
 * the clipboard to be open already, for example through TClipboardScope.
 */
#include "ui/Clipboard.h"

#include "ui/Application.h"
#include "ui/Form.h"

#include <cstring>
#include <cwchar>

HWND ClipboardOwner()
{
    if (Application && Application->MainForm && Application->MainForm->HandleAllocated())
        return Application->MainForm->Handle();
    return GetDesktopWindow();
}

TClipboardScope::TClipboardScope(HWND owner) : opened_(OpenClipboard(owner) != FALSE) {}

TClipboardScope::~TClipboardScope()
{
    if (opened_)
        CloseClipboard();
}

AnsiString ClipboardBlockText(UINT format, const void* data, size_t size, UINT oemCodePage)
{
    if (!data)
        return {};
    if (format == CF_UNICODETEXT) {
        auto text = static_cast<const wchar_t*>(data);
        // The size is in bytes: a 10-byte block holds 5 wide characters, and an odd trailing byte
        // is dropped.
        size_t count = size / sizeof(wchar_t);
        const wchar_t* end = std::wmemchr(text, L'\0', count);
        return ToAnsi(std::wstring_view(text, end ? size_t(end - text) : count));
    }
    if (format != CF_TEXT && format != CF_OEMTEXT)
        return {};
    auto bytes = static_cast<const char*>(data);
    auto end = static_cast<const char*>(std::memchr(bytes, 0, size));
    std::string_view text(bytes, end ? size_t(end - bytes) : size);
    // CF_TEXT bytes are kept unconverted. An empty OEM text is returned directly rather than
    // passed to MultiByteToWideChar with a length of zero.
    if (format == CF_TEXT || text.empty())
        return AnsiString(text);
    // The first call measures the wide length; the second fills a buffer of exactly that many
    // characters.
    int n = MultiByteToWideChar(oemCodePage, 0, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0)
        return {};
    WideString wide(size_t(n), L'\0');
    MultiByteToWideChar(oemCodePage, 0, text.data(), int(text.size()), wide.data(), n);
    return ToAnsi(wide);
}

namespace {

// The OEM code page of the clipboard's locale block, or the system's.
UINT ClipboardOemCodePage()
{
    if (HANDLE h = GetClipboardData(CF_LOCALE)) {
        // The locale block must hold a whole DWORD before it is read.
        if (GlobalSize(h) >= sizeof(DWORD)) {
            if (auto p = static_cast<const DWORD*>(GlobalLock(h))) {
                LCID locale = *p;
                GlobalUnlock(h);
                UINT cp = 0;
                if (GetLocaleInfoW(locale, LOCALE_IDEFAULTCODEPAGE | LOCALE_RETURN_NUMBER,
                                   reinterpret_cast<LPWSTR>(&cp), sizeof(cp) / sizeof(wchar_t)) &&
                    cp != 0)
                    return cp;
            }
        }
    }
    return GetOEMCP();
}

// A movable shared block holding size bytes of data; null when it cannot
// be made.
HGLOBAL SharedBlock(const void* data, size_t size, size_t blockSize)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, blockSize);
    if (!h)
        return nullptr;
    void* p = GlobalLock(h);
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    // Zeroing the whole block first leaves blockSize minus size trailing zero bytes; for text
    // written with blockSize size plus 1, that byte is its terminator.
    std::memset(p, 0, blockSize);
    std::memcpy(p, data, size);
    GlobalUnlock(h);
    return h;
}

} // namespace

std::optional<AnsiString> ReadClipboardText()
{
    for (UINT format : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT}) {
        if (!IsClipboardFormatAvailable(format))
            continue;
        UINT oemCodePage = format == CF_OEMTEXT ? ClipboardOemCodePage() : 0;
        HANDLE h = GetClipboardData(format);
        const void* p = h ? GlobalLock(h) : nullptr;
        if (!p)
            return std::nullopt;
        AnsiString text = ClipboardBlockText(format, p, GlobalSize(h), oemCodePage);
        GlobalUnlock(h);
        return text;
    }
    return std::nullopt;
}

bool WriteClipboardText(const AnsiString& text, LCID locale)
{
    EmptyClipboard();
    HGLOBAL h = SharedBlock(text.data(), text.size(), text.size() + 1);
    if (!h)
        return false;
    // Once SetClipboardData succeeds the system owns the block, so it is freed here only on
    // failure.
    if (!SetClipboardData(CF_TEXT, h)) {
        GlobalFree(h);
        return false;
    }
    DWORD value = locale;
    if (HGLOBAL l = SharedBlock(&value, sizeof value, sizeof value))
        if (!SetClipboardData(CF_LOCALE, l))
            GlobalFree(l);
    return true;
}
