/*
 * Key, paste and text checks for the package's field editors, plus conversions between a text and
 * the lines of a memo or rich edit. CheckKeyW and MinusCheckKeyW judge one typed character by a
 * filter kind; FitsKeyFilter, CheckText and PasteTextFits judge a whole text; CheckPaste
 * intercepts Ctrl+V and Shift+Insert by reading the clipboard first. The key filters use the
 * process's DecimalSeparator, while CheckText always reads numbers with ','. TextToMemo lays a
 * text out through the Format routines and returns its height in pixels. Messages go out through
 * the global function objects FieldOutErr, FieldOutSel and FieldOutSelRepeat.
 */
#include "controls/Fun_other.h"

#include "datafiles/Rdwr_cfg.h"
#include "messages/Format_text.h"
#include "messages/Ukeycode.h"
#include "messages/Zmsg.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"
#include "ui/Application.h"
#include "ui/Canvas.h"
#include "ui/Memo.h"

#include <algorithm>
#include <windows.h>

namespace {

constexpr uint16_t kkCtrlV = 'V' + kkCtrl;        // 598
constexpr uint16_t kkShiftInsert = VK_INSERT + kkShift; // 1069

bool IsDigitKey(wchar_t key) { return key >= L'0' && key <= L'9'; }

// Falls back to ',' when the converted separator comes out empty.
wchar_t WideSeparator()
{
    const WideString wide = ToWide(AnsiString(1, DecimalSeparator()));
    return wide.empty() ? L',' : wide[0];
}

// Reads the whole text with reader; true when it stopped at the end.
template <class Reader>
bool ReadsWhole(const AnsiString& text, Reader reader)
{
    // The reader moves the cursor past what it read, so the text counts as whole only when the
    // cursor ends exactly at the end of the copy.
    AnsiString work = text; // the readers take a writable cursor
    char* cursor = work.data();
    reader(&cursor);
    return cursor == work.data() + work.size();
}

// Any byte below 0x20 counts, tab included; with allowLineBreaks only CR and LF are let through.
bool HasControl(const AnsiString& text, bool allowLineBreaks)
{
    return std::any_of(text.begin(), text.end(), [&](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 && !(allowLineBreaks && (b == '\r' || b == '\n'));
    });
}

} // namespace

TFieldError FieldOutErr = [](const AnsiString& args, int n) { OutErr(args, n); };
TFieldQuestion FieldOutSel = OutSel;
TFieldQuestion FieldOutSelRepeat = OutSelRepeat;

// Returns the key to let it through, 0 to drop it. Backspace, Enter and digits always pass, and
// mode 0 passes everything. Modes 1 and '1' stop here. Other modes turn '.' into the separator and
// take it only once: with ',' and text "3,5", a typed '.' finds ',' and gives 0.
uint16_t CheckKeyW(wchar_t key, char mode, const WideString& text)
{
    if (key == VK_BACK || key == VK_RETURN || IsDigitKey(key) || mode == 0)
        return uint16_t(key);
    if (mode == 1 || mode == '1')
        return 0;
    const wchar_t separator = WideSeparator();
    if (key == L'.')
        key = separator;
    if (key == separator && text.find(separator) == WideString::npos)
        return uint16_t(key);
    return 0;
}

char MinusCheckKeyW(wchar_t key, const TEdit* edit)
{
    if (key == VK_BACK || key == VK_RETURN || IsDigitKey(key))
        return char(key);
    const AnsiString text = edit ? edit->Text() : AnsiString();
    // A minus is taken only with the selection starting at 0 and no minus after it. For "-5" fully
    // selected, end is 2 and none is found, so '-' passes; with the caret at 0 and nothing
    // selected, end is 0 and the existing minus blocks it.
    if (key == L'-') {
        const size_t start = size_t(edit ? edit->SelStart() : 0);
        if (start != 0)
            return 0;
        // A minus the typed one replaces does not count.
        const size_t end = std::min(text.size(), start + size_t(edit ? edit->SelLength() : 0));
        return text.find('-', end) == AnsiString::npos ? '-' : 0;
    }
    const char separator = DecimalSeparator();
    // Either '.' or the separator yields the ANSI separator, once per text.
    if (key == L'.' || key == WideSeparator())
        return text.find(separator) == AnsiString::npos ? separator : 0;
    return 0;
}

// Kind 1 reads an integer, kind 3 a number of any sign, kind 2 a number that is not negative; any
// other kind passes.
bool CheckText(const AnsiString& text, unsigned char kind)
{
    switch (kind) {
    case 1:
        return ReadsWhole(text, [](char** c) { LoadIntNumeric(c); });
    case 2:
    case 3: {
        double value = 0;
        const bool whole = ReadsWhole(text, [&](char** c) { value = LoadDoubleNumeric(c, ',', nullptr); });
        return whole && (kind == 3 || !(value < 0));
    }
    default:
        return true;
    }
}

// The paste kinds are numbered differently from CheckText: paste kind 2 takes a signed number, and
// kind 3 takes text with line breaks.
bool PasteTextFits(const AnsiString& text, unsigned char kind)
{
    switch (kind) {
    case 0:
        return !HasControl(text, false);
    case 1:
        return CheckText(text, 1);
    case 2:
        return CheckText(text, 3);
    case 3:
        return !HasControl(text, true);
    default:
        return true;
    }
}

// Other keys come back unchanged; a paste whose clipboard text does not fit returns 0 so the key
// is swallowed.
uint16_t CheckPaste(uint16_t key, TShiftState shift, unsigned char kind)
{
    const uint16_t code = TransKey(key, shift);
    if (code != kkCtrlV && code != kkShiftInsert)
        return key;
    // Read within the clipboard block's bounds and in code page 1251.
    const AnsiString text = Clipboard2Text(true);
    return PasteTextFits(text, kind) ? key : 0;
}

// An empty text fits. A minus is allowed only as the first character for kind 3 and above, and one
// separator for kind 2 and above: kind 2 with "1,2,3" fails at the second ','.
bool FitsKeyFilter(const AnsiString& text, char kind)
{
    if (kind == 0)
        return true;
    if (kind == '1')
        kind = 1;
    const char separator = DecimalSeparator();
    bool separated = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c))
            continue;
        if (c == '-' && i == 0 && kind >= 3)
            continue;
        if (c == separator && kind >= 2 && !separated) {
            separated = true;
            continue;
        }
        return false;
    }
    return true;
}

// Mode 4 lets the memo wrap the text itself. Other modes format into width minus 5. If the result
// is taller than the memo's height minus 5, they format once more with one line height less width
// for a scroll bar. The height returned is the line count times the height of a tall sample.
int TextToMemo(const AnsiString& text, TCanvas* canvas, TMemo* memo, char mode)
{
    memo->ClearLines();
    if (text.empty())
        return 0;
    static const AnsiString kTall = "\xC9Q\xD9"; // ЙQЩ
    if (mode == 4) {
        memo->SetWordWrap(true);
        memo->SetText(text);
        return canvas->TextHeight(kTall) * memo->LineCount();
    }
    // The layout measures with the memo's font; the caller's canvas font is put back before
    // returning.
    const TFont saved = canvas->Font;
    canvas->Font = memo->Font();
    TLineTable lines;
    int count = 0;
    int scroll = 0;
    for (;;) {
        int textHeight = 0, lineHeight = 0;
        const int width = memo->Width() - 5 - scroll;
        switch (mode) {
        case 0: count = FormatTextLen(text, width, canvas, lines, true, textHeight, lineHeight); break;
        case 1: count = FormatTextWord(text, width, canvas, lines, true, textHeight, lineHeight); break;
        case 2: count = FormatTextLen(text, width, canvas, lines, false, textHeight, lineHeight); break;
        default: count = FormatTextWord(text, width, canvas, lines, false, textHeight, lineHeight); break;
        }
        if (scroll != 0 || textHeight <= memo->Height() - 5)
            break;
        // A vertical scroll bar is taken to be one line height wide.
        scroll = canvas->TextHeight(kTall);
    }
    memo->SetScrollBars(scroll != 0 ? ssVertical : ssNone);
    TStringList shown;
    for (int j = 0; j < count; ++j)
        shown.Add(TrimRight(TextOfLine(text, lines, j)));
    memo->SetLines(shown);
    memo->SetSel(0, 0);
    const int height = count * canvas->TextHeight(kTall);
    canvas->Font = saved;
    return height;
}

// Each CRLF becomes a space, a lone LF is dropped and a lone CR kept: "ab\r\ncd\r\n" gives "ab cd
// ", then "ab cd" after the right trim.
void TextFromMemo(const TMemo* memo, AnsiString& text)
{
    const AnsiString whole = memo->Text();
    AnsiString out;
    out.reserve(whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        if (whole[i] == '\r' && i + 1 < whole.size() && whole[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else if (whole[i] != '\n') {
            out += whole[i];
        }
    }
    text = TrimRight(out);
}

// With hashBreaks, each '#' becomes a line break and is itself dropped.
void TxtToRichEdit(const AnsiString& text, TCustomMemo* memo, bool hashBreaks)
{
    AnsiString work;
    for (char c : text) {
        if (hashBreaks && c == '#')
            work += "\r\n";
        else
            work += c;
    }
    TStringList lines;
    lines.SetText(work);
    memo->SetLines(lines);
}

// Lines are joined with '#' between them when hashBreaks is set, otherwise run together; any CRLF
// left inside a line is then removed.
AnsiString RichEditToTxt(const TCustomMemo* memo, bool hashBreaks)
{
    const TStringList lines = memo->Lines();
    AnsiString out;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0 && hashBreaks)
            out += '#';
        out += lines[i];
    }
    AnsiString clean;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')
            ++i;
        else
            clean += out[i];
    }
    return clean;
}

// The edit's text as it would be with addition replacing the selection, bounds clamped to the
// text: "12345", SelStart 1, SelLength 2, "x" gives "1x45".
AnsiString GetEdTxWithDop(const TEdit* edit, const AnsiString& addition)
{
    const AnsiString text = edit->Text();
    const size_t start = std::min(text.size(), size_t(std::max(0, edit->SelStart())));
    const size_t end = std::min(text.size(), start + size_t(std::max(0, edit->SelLength())));
    return text.substr(0, start) + addition + text.substr(end);
}

// Message 2 asks first unless skipped; an empty text needs no second question, and n 0 falls back
// to message 5.
bool CanDelLine(const AnsiString& text, int n, bool skipFirstQuestion)
{
    if (!skipFirstQuestion && !FieldOutSel("", 2))
        return false;
    if (text.empty())
        return true;
    return FieldOutSelRepeat(text, n == 0 ? 5 : n);
}
