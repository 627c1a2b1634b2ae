#pragma once
// The library's error and question boxes for the routines that report by
// message number (file names, the file dialog): the text that creat_msg
// makes of the arguments and the number, shown modally over the active
// window in the system's message box with the program's title. Errors add
// nothing to the number; questions add 2000, the offset of their family.
#include "rtl/AnsiString.h"

// Shows error n (999: already shown, nothing is shown).
void OutErr(const AnsiString& args, int n);
// Asks question n; true when it was answered with Yes.
bool OutSel(const AnsiString& args, int n);
