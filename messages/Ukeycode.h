#pragma once
// Key codes, key filters of numeric input, and plain text on the clipboard.
//
// A key code folds a key and its modifiers into 16 bits: the virtual-key
// code (0-255), + 256 with Alt, + 512 with Ctrl, + 1024 with Shift; 0 is
// no key. Ctrl+Shift+A is 65 + 512 + 1024 = 1601.
#include "rtl/AnsiString.h"
#include "ui/ShiftState.h"

#include <cstdint>

class TEdit;

inline constexpr uint16_t kkAlt = 256;
inline constexpr uint16_t kkCtrl = 512;
inline constexpr uint16_t kkShift = 1024;

// The key code of a key event; 0 for a bare Shift, Ctrl or Alt and for the
// context-menu key. Only the Shift, Alt and Ctrl members of shift count.
uint16_t TransKey(uint16_t key, TShiftState shift);

// Filter types of CheckKeyType.
enum : char { ckt_Any = 0, ckt_Digits = 1, ckt_Decimal = 2 };

// A key-press filter: the key to accept, or 0 to swallow it. Backspace
// always passes; with a type other than 0 digits pass before the list is
// looked at; type 1 takes digits only, type 2 digits and the decimal
// separator; any other type is type 0. Then a key found in the
// zero-terminated list of rejected characters (may be null) gives 0.
char CheckKeyType(char key, char type, const char* rejected);

// The filter of a signed decimal edit: digits and Backspace pass; a minus
// only into an empty text, or at the start of a text that has none; the
// decimal separator only once. Any other key gives 0.
char aMinusCheckKey(char key, const TEdit* edit);

// The clipboard's text in code page 1251 (Unicode text first, then 8-bit,
// then OEM text); empty when the clipboard is busy or holds no text.
// Without keepAll the control characters are removed and the text trimmed.
AnsiString Clipboard2Text(bool keepAll);
// Puts text on the clipboard as 8-bit text of the Russian locale (1049).
// An empty text gives false and leaves the clipboard alone; false too when
// the clipboard is busy or the text cannot be set.
bool Text2Clipboard(const AnsiString& text);

// One UTF-16 character in code page 1251; 0 gives 0, a character the code
// page lacks its default character.
char WideToChar(const wchar_t& c);
