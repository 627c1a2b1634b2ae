#pragma once
// The program's own information: the product line, the program file's name
// and the date and time at which the file was linked (the time stamp of its
// executable header, in local time).
#include "rtl/AnsiString.h"

// The notice for a program file: "QIR Тарвин", the file's name without its
// folder, then the link date ("dd MMMM yyyy", the month's full name from the
// user's locale) and time ("hh:mm:ss"). A file that cannot be opened gives
// "Не удается прочесть файл" and its full name; one that opens but is too
// short for its headers, the same with the name without its folder.
AnsiString SelfInfoText(const AnsiString& programFile);

// Shows the notice for the running program in the plain message box.
void ShowSelfInfo();
