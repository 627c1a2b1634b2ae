#pragma once
// The Windows clipboard: opened for the length of a scope, its text read
// within the size of its blocks (a block need not hold a terminator) and
// converted to code page 1251, and 8-bit text put on it.
#include "rtl/AnsiString.h"

#include <cstddef>
#include <optional>
#include <windows.h>

// The window that opens the clipboard: the main form's when the application
// has one, otherwise the desktop window.
HWND ClipboardOwner();

// Opens the clipboard (one attempt) and closes it at the end of the scope.
class TClipboardScope {
public:
    explicit TClipboardScope(HWND owner);
    ~TClipboardScope();
    TClipboardScope(const TClipboardScope&) = delete;
    TClipboardScope& operator=(const TClipboardScope&) = delete;
    bool Opened() const { return opened_; }

private:
    bool opened_;
};

// The text of a text block of size bytes (CF_UNICODETEXT, CF_TEXT or
// CF_OEMTEXT) in code page 1251: up to its first terminator, or to the
// block's end when it has none. CF_TEXT bytes are taken as they stand; OEM
// text is converted from oemCodePage. Any other format gives nothing.
AnsiString ClipboardBlockText(UINT format, const void* data, size_t size, UINT oemCodePage);

// With the clipboard open: the first of CF_UNICODETEXT, CF_TEXT and
// CF_OEMTEXT that it holds, as text. Nothing when it holds none of them or
// that block cannot be read (the next format is not tried then). OEM text
// takes its code page from the clipboard's locale, else the system's.
std::optional<AnsiString> ReadClipboardText();

// With the clipboard open: empties it and puts text (code page 1251) as
// CF_TEXT with the locale beside it. False when the block cannot be made
// or set; the clipboard stays emptied then. A failed locale block does not
// change the result.
bool WriteClipboardText(const AnsiString& text, LCID locale);
