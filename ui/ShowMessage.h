#pragma once
// The framework's plain message box: the text, an OK button, the program's
// title as caption; modal over the active window.
#include "rtl/AnsiString.h"

void ShowMessage(const AnsiString& text);
// The same box with its top-left corner at x, y on the screen; -1 leaves
// that coordinate centred.
void ShowMessagePos(const AnsiString& text, int x, int y);
