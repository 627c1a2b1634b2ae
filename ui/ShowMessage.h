#pragma once
// The framework's plain message box: the text, an OK button, the program's
// title as caption; modal over the active window.
#include "rtl/AnsiString.h"

void ShowMessage(const AnsiString& text);
