/*
 * Folds key events into 16-bit key codes, filters key presses for numeric edits, and moves plain
 * text to and from the clipboard in code page 1251. The clipboard functions hold the clipboard
 * only inside a TClipboardScope. Clipboard2Text does its filtering after the scope closes, so the
 * clipboard is released as soon as it has been read.
 */
#include "messages/Ukeycode.h"

#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"
#include "ui/Clipboard.h"
#include "ui/Edit.h"

#include <cstring>

namespace {

constexpr LCID kClipboardLocale = 1049; // Russian: its ANSI code page is 1251

} // namespace

uint16_t TransKey(uint16_t key, TShiftState shift)
{
    // A lone modifier or the context-menu key maps to 0, which is no key code.
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_APPS)
        return 0;
    uint16_t code = key;
    if (shift.Contains(ssAlt))
        code += kkAlt;
    if (shift.Contains(ssCtrl))
        code += kkCtrl;
    if (shift.Contains(ssShift))
        code += kkShift;
    return code;
}

char CheckKeyType(char key, char type, const char* rejected)
{
    if (key == VK_BACK)
        return key;
    // Digits pass here before the rejected list is consulted, so listing a digit does not block it
    // for types 1 and 2.
    if (type != ckt_Any && IsDigit(key))
        return key;
    if (type == ckt_Digits)
        return 0;
    // The decimal separator is read from the current format settings at each key.
    if (type == ckt_Decimal && key != DecimalSeparator())
        return 0;
    // A key of 0 is kept away from strchr, which would otherwise find the list's terminator.
    if (rejected && key != 0 && std::strchr(rejected, key))
        return 0;
    return key;
}

char aMinusCheckKey(char key, const TEdit* edit)
{
    if (key == VK_BACK || IsDigit(key))
        return key;
    // edit is used below only when the text is non-empty, which needs a non-null edit; without
    // one, a minus and the separator both pass.
    AnsiString text = edit ? edit->Text() : AnsiString();
    if (key == '-') {
        if (text.empty())
            return key;
        return text[0] == '-' || edit->SelStart() != 0 ? 0 : key;
    }
    // The whole text is searched, so a separator inside a selection that is about to be replaced
    // still blocks a new one.
    if (key == DecimalSeparator())
        return text.find(key) == AnsiString::npos ? key : 0;
    return 0;
}

AnsiString Clipboard2Text(bool keepAll)
{
    std::optional<AnsiString> read;
    {
        TClipboardScope clipboard(ClipboardOwner());
        if (clipboard.Opened())
            read = ReadClipboardText();
    }
    if (!read)
        return {};
    if (keepAll)
        return *read;
    AnsiString text;
    for (char c : *read)
        if ((unsigned char)c >= ' ')
            text += c;
    return Trim(text);
}

bool Text2Clipboard(const AnsiString& text)
{
    if (text.empty())
        return false;
    TClipboardScope clipboard(ClipboardOwner());
    return clipboard.Opened() && WriteClipboardText(text, kClipboardLocale);
}

char WideToChar(const wchar_t& c)
{
    if (c == 0)
        return 0;
    char out = 0;
    // With a single output byte, a character outside the code page becomes that code page's
    // default character.
    WideCharToMultiByte(CP_CYRILLIC, 0, &c, 1, &out, 1, nullptr, nullptr);
    return out;
}
