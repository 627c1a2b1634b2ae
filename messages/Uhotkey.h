#pragma once
// Hot keys stored as text ("Alt+Ctrl+F2") and their key codes (the scheme
// of TransKey: virtual key + 256 Alt + 512 Ctrl + 1024 Shift), the list of
// hot keys the package offers, and a key pressed through the input queue.
#include "rtl/AnsiString.h"
#include "rtl/StringList.h"

#include <cstdint>
#include <memory>
#include <windows.h>

// Pieces before a "+" are modifiers, counted only when exactly "Alt",
// "Ctrl" or "Shift"; the last piece is the key's name as short cuts write
// it ("F5", "Esc", "A"), counting 0 when unknown. Empty text gives 0.
uint16_t GetKodKey(const AnsiString& text);

// The 98 hot keys offered for assignment, written as short cuts write them
// (Ctrl before Alt before Shift) and sorted.
std::unique_ptr<TStringList> CreateListAllHotKey();

// Presses and releases key through the system's input queue; false when
// the system refused an event (a refused key-down sends no key-up).
bool PressKeyEx(uint16_t key);

// The system's SendInput, unless a test stands in for it.
using TSendInput = UINT(WINAPI*)(UINT count, LPINPUT inputs, int size);
extern TSendInput PressKeySendInput;
