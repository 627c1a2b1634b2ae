#pragma once
// Links inside test trees: a junction (a folder reparse point made with the
// file-system control call) and a symbolic link. Each returns false when the
// system cannot make one, so a test can say what it could not check.
#include "rtl/AnsiString.h"

// A new folder at link that is a junction to the existing folder target.
bool MakeJunction(const AnsiString& link, const AnsiString& target);
// A symbolic link at link to target (a folder link when folder is true).
bool MakeSymbolicLink(const AnsiString& link, const AnsiString& target, bool folder);
