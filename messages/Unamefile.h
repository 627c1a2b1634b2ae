#pragma once
// File and log names: the check of a file name a user typed, a text made
// into a file-name stem, and the names of log and data files in the folders
// of path aliases ("ALIAS#rest").
#include "rtl/AnsiString.h"

#include <cstdint>

// The characters CheckNameFile refuses, in the order its count skips them:
// 1 allows the underscore, 2 the point too, and so on. The vertical bar is
// allowed.
inline constexpr char CheckNameFileChars[] = "_.?#\\,:;~@$%^&*=+{}[]<>/\"";
inline constexpr int CheckNameFileCount = int(sizeof(CheckNameFileChars) - 1);
static_assert(CheckNameFileCount == 25);
// The error CheckNameFile shows: the name part and the character it found.
inline constexpr int MsgBadNameChar = 714;

// Checks the name part of name (after the last "\" or ":", cut before its
// first point) against the list above less its first allowed characters
// (clamped to 0..25). At the first forbidden character shows error 714 with
// the name part and the character and returns true; false when the name
// part is clean. unused takes no part in the check.
bool CheckNameFile(const AnsiString& name, const AnsiString& unused, int allowed);

// The text as a file-name stem: the 25 characters no data-file name may
// keep (datafiles/NameFileChars.h; the point and the vertical bar among
// them) become "-", the Ukrainian-only letters і ї І Ї є Є their Latin
// look-alikes; the underscore, Ґ and everything else stay.
AnsiString ReorgFileName(const AnsiString& text);

// The log file of source (an alias name allowed) in the folder of the alias
// "LOG": its name part with the point of its extension made "_" (rep.prt:
// rep_prt), then "_" and tail when tail is given, then ".txt", or with
// unique the first free name of CreatUnikalNameLog. The exceptions of the
// alias look-ups (unknown alias "LOG") pass, result then unchanged.
void CreatNameLog(const AnsiString& source, AnsiString& result, const AnsiString& tail, bool unique);

// The first of stem.ext, stem_1.ext, stem_2.ext, ... that names no file or
// folder.
AnsiString CreatUnikalNameLog(const AnsiString& stem, const AnsiString& ext);

// alias + "#" + prefix + number (as a signed 32-bit value: the names on disk
// were written so) + ("_" + suffix when suffix is not empty) + (second
// ending when selector is not 0, else the first). Nothing is checked or
// resolved.
void CreatNameFile(const AnsiString& alias, uint32_t number, const AnsiString& suffix, const AnsiString& ending1,
                   const AnsiString& ending2, AnsiString& result, char selector, const AnsiString& prefix);
