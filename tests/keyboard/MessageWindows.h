#pragma once
// The message box and its protocol viewer opened for the keyboard test.
// Their header cannot share a translation unit with the controls' (both
// name a text alignment taCenter).
#include "rtl/AnsiString.h"

#include <vector>

// Shows a message box of the kind modally with the text (and, for the
// choice list, the choices; for the protocol kinds, the files to view) and
// returns its answer as a person reads it back: "result 2, answer 3",
// "result 1, choice 1, ticked".
AnsiString AnswerOfMessageBox(int kind, bool normalStyle, const AnsiString& text,
                              const std::vector<AnsiString>& choices = {}, const AnsiString& errorsFile = "",
                              const AnsiString& warningsFile = "");
// The lines of the file the protocol viewer in focus shows (without its
// title line); empty when no viewer has the focus.
std::vector<AnsiString> ViewerLines();
