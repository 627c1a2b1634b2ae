#pragma once
// Case of Russian and Ukrainian texts (code page 1251) by the library's
// fixed rules, whatever the system's locale; folded forms in which
// look-alike letters, dashes and control characters compare equal; sort
// keys in Ukrainian alphabetical order; and fixed replacements.
//
// When case changes, the Ukrainian i meets the Latin I/i, not the Cyrillic
// capital І. The look-alike step turns the Latin capitals A B C E H K M O P
// T X into the Cyrillic capitals they look like.
#include "rtl/AnsiString.h"

// Upper case in place: Latin and Cyrillic small letters, є ї ґ; і becomes
// the Latin I; ё and the letters of other alphabets stay. With lookAlike
// the look-alike step follows, the Cyrillic І becomes the Latin I, and the
// string form also turns Ґ into Г (the buffer form keeps Ґ).
void SmallBig(AnsiString& text, bool lookAlike);
void SmallBig(char* buf, int count, bool lookAlike); // count <= 0: nothing

// Lower case in place: Latin and Cyrillic capitals, Ґ Є Ї (Ё stays). The
// string form turns the Latin I and the Cyrillic І and і into the Latin i;
// the zero-terminated form leaves І and і as they are.
void BigSmall(AnsiString& text);
void BigSmall(char* text);

// A copy of the same length, every byte folded for a comparison: control
// characters but line breaks become zero bytes, the three dashes "-", Ґ
// and ґ Г (г in the case-sensitive form), Latin look-alikes Cyrillic.
// The I form also folds case (Latin i to the Cyrillic І); the S form keeps
// it (its Latin look-alike smalls become Cyrillic smalls, the i stays).
AnsiString ConvTextForCmpI(const AnsiString& text);
AnsiString ConvTextForCmpS(const AnsiString& text);

// count bytes of src as a sort key into key (no terminator): bytes below
// 0x80 stay; a Ukrainian letter becomes its alphabet place (capitals 128 to
// 160, small letters 160 to 192: Я and а tie); any other byte 0x80 or more 0.
void CreateTextKey(const char* src, char* key, int count);

// Every occurrence of oldPart, left to right, case-exact, replaced by
// newPart. An empty oldPart changes nothing.
AnsiString ChangeSmbInText(const AnsiString& text, const AnsiString& oldPart, const AnsiString& newPart);
// "*" to "_", "`" to "'", "#" to a blank.
AnsiString ReorgText(const AnsiString& text);
// Upper case with the look-alike step, without blanks, points and commas.
AnsiString SpecReorgText(const AnsiString& text);
