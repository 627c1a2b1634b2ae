#pragma once
// The language of the formatted-text mark-up. Texts are 8-bit (code page
// 1251); three bytes introduce commands:
//   0x95 (bullet)     begins a command run: every character is a command
//                     (with its arguments) until 0x86; no blanks between;
//   0x86 (dagger)     ends a run; outside a run it is an ordinary character;
//   0xA6 (broken bar) the next character is one command, or a fraction.
// "#" breaks the line, in a run too. Characters below 0x20 are not laid out.
//
// Commands: D the environment's attributes and alignment; Y N I i B b P
// style (environment's, normal, italic on/off, bold on/off, bold italic);
// U u underline, S s strike-out; = ^ _ * script (none, super, sub,
// environment's); L C R J Z the line's alignment (left, centre, right,
// justify, environment's); V + T C B D the block's vertical alignment; F +
// 0-3 or D the font slot; h + 0-3 or D the relative size; x + six hex
// digits a colour by value (0000FF is red); a + two letters a colour by
// code; c + name a colour by name; O + 0, D or a signed number the line's
// offset (after the line's first character).
// Fraction: f numerator # denominator #, after 0xA6 or in a run; digits and
// "+,-." make a part, other characters are commands that style it.
#include "rtl/AnsiString.h"

#include <windows.h>

inline constexpr unsigned char FmtRunStart = 0x95;
inline constexpr unsigned char FmtRunEnd = 0x86;
inline constexpr unsigned char FmtOneCmd = 0xA6;
// The three as one-character texts: run start, run end, one command.
extern const AnsiString FmtCmdChars[3];

// The first slot of the 32 that holds the colour; -1 when none does.
int FindColorIndex(const COLORREF* colors, COLORREF color);
// An optional sign and decimal digits, stepped over; 0 when no digit
// follows (then nothing is stepped over). Saturates at the int range.
int ParseSignedNumber(const char*& pos);
// The position stands on the first letter of a colour name, which the
// caller has matched: true when the text goes on with the rest of `name`
// (`length` characters in all, case-sensitive); then the position is
// behind the name.
bool MatchColorName(const char*& pos, const char* name, int length);
