#pragma once
// Routines around edit fields: key filters of numeric edits, whether a
// whole text is a number of a kind, a guard for pasting, a text put into a
// memo as laid-out lines and taken back, texts with "#" as line break
// exchanged with a memo or rich edit, the text an edit would hold after an
// insertion, and the two questions before lines are deleted.
#include "rtl/AnsiString.h"
#include "ui/ShiftState.h"

#include <cstdint>

class TCanvas;
class TCustomMemo;
class TEdit;
class TMemo;

// Key filter of an edit: the key when it may be typed, 0 when it is
// refused. Backspace, Enter and digits pass; mode 0 lets every key pass
// unchanged (the whole 16-bit character); mode 1 (or '1') takes nothing
// else; any other mode turns '.' into the process's decimal separator and
// takes the separator while text holds none.
uint16_t CheckKeyW(wchar_t key, char mode, const WideString& text);
// Key filter of a signed number edit: Backspace, Enter and digits pass; a
// minus only with the selection starting at the front and no minus left
// outside the selection; '.' becomes the decimal separator, which passes
// while the text holds none. The low byte of the key, or 0.
char MinusCheckKeyW(wchar_t key, const TEdit* edit);

// Whether the whole text is read as a number: kind 1 an integer ("-" and
// digits), 2 a number with "," not below 0, 3 any number with ","; other
// kinds take every text. The empty text, "-" and "," count as 0.
bool CheckText(const AnsiString& text, unsigned char kind);
// Whether text may be pasted into a field of this kind: 0 one line (no
// control character), 1 an integer, 2 a number with "," (a sign allowed),
// 3 several lines (no control character but CR and LF); other kinds take
// every text.
bool PasteTextFits(const AnsiString& text, unsigned char kind);
// A key guard for pasting: for Ctrl+V and Shift+Insert, the key when the
// clipboard's text fits the kind (PasteTextFits), 0 when it does not; any
// other key, and a clipboard without text, give the key.
uint16_t CheckPaste(uint16_t key, TShiftState shift, unsigned char kind);
// Whether the key filter of an edit of this kind (0 any, 1 digits, 2
// digits and one decimal separator, 3 and above also a leading minus)
// could have typed the whole text: the test a paste must pass to keep a
// field as its filter keeps it.
bool FitsKeyFilter(const AnsiString& text, char kind);

// Puts text into the memo as laid-out lines (mode 0 by length, "#" kept in
// the text; 1 word-wise, "#" breaks and ends its line; 2 by length, "#"
// breaks and goes; 3 word-wise, "#" breaks and goes; 4 the memo wraps the
// whole text itself). Lines are laid out at the memo's width in its font,
// once more a scroll bar narrower when they do not fit its height (the
// memo then gets a vertical scroll bar); at most 100 lines, each without
// its trailing blanks. Returns the height of the lines in pixels; 0 for an
// empty text.
int TextToMemo(const AnsiString& text, TCanvas* canvas, TMemo* memo, char mode);
// The memo's text with every line break turned into a blank (a lone LF
// goes) and the trailing blanks and control characters cut off.
void TextFromMemo(const TMemo* memo, AnsiString& text);
// Sets the control's lines to text; with hashBreaks every "#" breaks a line.
void TxtToRichEdit(const AnsiString& text, TCustomMemo* memo, bool hashBreaks);
// The control's lines joined, with "#" between them when hashBreaks.
AnsiString RichEditToTxt(const TCustomMemo* memo, bool hashBreaks);
// The text the edit would hold if addition replaced its selection (or
// were typed at the caret).
AnsiString GetEdTxWithDop(const TEdit* edit, const AnsiString& addition);
// Asks before lines are deleted: question 2 (unless skipFirstQuestion),
// then, for a text that is not empty, question n (5 when n is 0) with the
// text as its arguments. True when the deletion may go on.
bool CanDelLine(const AnsiString& text, int n, bool skipFirstQuestion);

// How the field routines and the field editor report and ask: the
// library's message functions (OutErr, OutSel, OutSelRepeat). Tests put
// their own in.
using TFieldError = void (*)(const AnsiString& args, int n);
using TFieldQuestion = bool (*)(const AnsiString& args, int n);
extern TFieldError FieldOutErr;
extern TFieldQuestion FieldOutSel;
extern TFieldQuestion FieldOutSelRepeat;
