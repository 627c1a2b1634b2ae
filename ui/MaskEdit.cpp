/*
 * Turns the mask into one Place per shown character and keeps the text at exactly that many
 * characters. Every change the person makes goes through TypeDigits or DeleteAtCaret. Both start
 * from Working, blank what they overwrite with Blanked, find digit places with NextDigitPlace and
 * write the result with Replace. Replace skips Masked because the text already fits. Text set by
 * the program through SetCaption goes through Masked. WndProc sends keys, paste, cut and clear to
 * these functions, and falls back to the plain edit when the mask has no places.
 */
#include "ui/MaskEdit.h"

#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"
#include "ui/Clipboard.h"

#include <algorithm>
#include <optional>

TMaskEdit::TMaskEdit(TComponent* owner, const TMaskEditArgs& args) : TEdit(owner, args.Edit)
{
    SetEditMask(args.EditMask);
}

void TMaskEdit::SetEditMask(const AnsiString& mask)
{
    mask_ = mask;
    places_.clear();
    blank_ = ' ';
    // Only the first field describes the places; the character after the second semicolon, when
    // there is one, becomes the blank. Example: "99/99;1;_" gives digit, digit, separator, digit,
    // digit, with '_' as the blank.
    size_t end = mask.find(';');
    std::string_view body = std::string_view(mask).substr(0, end);
    if (end != AnsiString::npos) {
        size_t second = mask.find(';', end + 1);
        if (second != AnsiString::npos && second + 1 < mask.size())
            blank_ = mask[second + 1];
    }
    // An empty separator setting falls back to '/' or ':'; otherwise only its first character is
    // used.
    const char dateSep = DateSeparator().empty() ? '/' : DateSeparator()[0];
    const char timeSep = TimeSeparator().empty() ? ':' : TimeSeparator()[0];
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '!')
            continue;
        // A backslash as the last character has nothing to escape and is kept as a literal itself.
        if (c == '\\' && i + 1 < body.size())
            places_.push_back({false, body[++i]});
        else if (c == '9' || c == '0')
            places_.push_back({true, 0});
        else
            places_.push_back({false, c == '/' ? dateSep : c == ':' ? timeSep : c});
    }
    // The field holds exactly one character per place, which is 5 for "99/99".
    MaxLength = int(places_.size());
    if (HandleAllocated()) {
        SendMessageW(Handle(), EM_LIMITTEXT, WPARAM(MaxLength), 0);
        // The current text is put through the new mask at once.
        SetCaption(Text());
    }
}

AnsiString TMaskEdit::Masked(const AnsiString& text) const
{
    // An empty mask leaves any text as it is.
    if (text.empty() || places_.empty())
        return text;
    // Characters are matched by position, not shifted. With "99/99" and blank '_', "12345" gives
    // "12/45" (the '3' falls on the separator and is dropped), and "1a/34" gives "1_/34".
    AnsiString out(places_.size(), blank_);
    for (size_t i = 0; i < places_.size(); ++i) {
        if (!places_[i].Digit)
            out[i] = places_[i].Literal;
        else if (i < text.size() && IsDigit(text[i]))
            out[i] = text[i];
    }
    return out;
}

void TMaskEdit::SetCaption(const AnsiString& text) { TEdit::SetCaption(Masked(text)); }

AnsiString TMaskEdit::Working() const
{
    AnsiString text = Text();
    // The blank text goes through Masked so that its literals are in place, giving "__/__" for the
    // example mask.
    return text.empty() ? Masked(AnsiString(places_.size(), blank_)) : text;
}

AnsiString TMaskEdit::Blanked(AnsiString text, int start, int end) const
{
    // The range is clipped to the places, and literals inside it stay.
    for (int i = std::max(0, start); i < end && i < int(places_.size()); ++i)
        if (places_[size_t(i)].Digit)
            text[size_t(i)] = blank_;
    return text;
}

int TMaskEdit::NextDigitPlace(int from) const
{
    for (int i = std::max(0, from); i < int(places_.size()); ++i)
        if (places_[size_t(i)].Digit)
            return i;
    return -1;
}

void TMaskEdit::Replace(const AnsiString& text, int caret)
{
    TEdit::SetCaption(text);
    SetSel(caret, 0);
}

void TMaskEdit::TypeDigits(const AnsiString& digits)
{
    int start = SelStart();
    // A selection is blanked first, so typing replaces it.
    AnsiString text = Blanked(Working(), start, start + SelLength());
    int at = start;
    bool typed = false;
    for (char c : digits) {
        if (!IsDigit(c))
            continue;
        // Non-digits are skipped, and digits beyond the last place are dropped.
        int place = NextDigitPlace(at);
        if (place < 0)
            break;
        text[size_t(place)] = c;
        at = place + 1;
        typed = true;
    }
    // When nothing was typed, the text stays as it was, selection included, and only a beep is
    // heard.
    if (!typed) {
        MessageBeep(MB_OK);
        return;
    }
    // The caret goes past the literals that follow, to the next place to fill.
    int next = NextDigitPlace(at);
    // Example: in "__/__" with the caret at 1, typing 5 fills place 1 and the caret jumps over the
    // '/' to 3. After the last place the caret goes to the end, 5.
    Replace(text, next < 0 ? int(places_.size()) : next);
}

void TMaskEdit::DeleteAtCaret(bool backwards)
{
    int start = SelStart(), length = SelLength();
    AnsiString text = Working();
    if (length > 0) {
        // A selection is blanked and the caret goes to its start, in either direction.
        Replace(Blanked(text, start, start + length), start);
        return;
    }
    if (backwards) {
        // Backspace walks left over literals to the nearest digit place. In "12/34" with the caret
        // at 3, it blanks place 1, giving "1_/34" with the caret at 1; with no place to the left,
        // nothing happens.
        int place = start - 1;
        while (place >= 0 && !places_[size_t(place)].Digit)
            --place;
        if (place < 0)
            return;
        Replace(Blanked(text, place, place + 1), place);
    } else {
        // Delete blanks the next digit place at or after the caret and leaves the caret where it
        // was: caret 2 in "12/34" gives "12/_4".
        int place = NextDigitPlace(start);
        if (place < 0)
            return;
        Replace(Blanked(text, place, place + 1), start);
    }
}

void TMaskEdit::TypeChar(wchar_t ch)
{
    // 8 is Backspace. Other characters below 32 are dropped without a sound, and any printable
    // non-digit beeps.
    if (ch == 8)
        DeleteAtCaret(true);
    else if (ch >= L'0' && ch <= L'9')
        TypeDigits(AnsiString(1, char(ch)));
    else if (ch >= 32)
        MessageBeep(MB_OK);
}

LRESULT TMaskEdit::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Without places the field behaves as a plain edit.
    if (places_.empty())
        return TEdit::WndProc(msg, wParam, lParam);
    switch (msg) {
    case WM_CHAR:
        // Ctrl+A, C, V and X go to the field's own handling (copy, paste and
        // cut come back here as messages); other control characters are
        // dropped without a sound.
        if (wParam == 1 || wParam == 3 || wParam == 22 || wParam == 24)
            break;
        TypeChar(wchar_t(wParam));
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_DELETE) {
            // Delete is handled here and kept from the field's own deletion, which would shift the
            // following characters left.
            DeleteAtCaret(false);
            return 0;
        }
        break;
    case WM_PASTE: {
        std::optional<AnsiString> text;
        {
            TClipboardScope clipboard(Handle());
            if (clipboard.Opened())
                text = ReadClipboardText();
        }
        // When the clipboard could not be opened, nothing is typed.
        if (text)
            TypeDigits(*text);
        return 0;
    }
    case WM_CUT:
    case WM_CLEAR:
        // Without a selection, neither cut nor clear changes anything.
        if (SelLength() > 0) {
            if (msg == WM_CUT)
                TEdit::WndProc(WM_COPY, 0, 0);
            DeleteAtCaret(false);
        }
        return 0;
    case WM_UNDO:
    // Both undo messages are refused in a masked field.
    case EM_UNDO:
        return 0;
    }
    return TEdit::WndProc(msg, wParam, lParam);
}
