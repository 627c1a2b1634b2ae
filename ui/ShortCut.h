#pragma once
// Short cuts of menus and hot keys: a virtual-key code in the low byte and
// the modifiers in the high bits, with their texts ("Ctrl+Alt+F2").
#include "rtl/AnsiString.h"
#include "ui/ShiftState.h"

#include <cstdint>

using TShortCut = uint16_t;

inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

TShortCut ShortCut(uint16_t key, TShiftState shift);
// The key (low byte) and the Shift, Ctrl and Alt members of the short cut.
void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift);

// The modifiers as "Ctrl+", "Alt+", "Shift+" in that order, then the key's
// name; empty for a key without a name.
AnsiString ShortCutToText(TShortCut shortCut);
// The reverse: modifier words in any order and letter case, each followed
// by "+", then a key name in any letter case. A text whose key has no name
// gives scNone.
TShortCut TextToShortCut(const AnsiString& text);
