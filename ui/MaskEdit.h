#pragma once
// An edit field whose text follows a mask of fixed positions: digit places
// the person fills and literals that stay where they are. The mask is
// written as "<positions>;<save literals>;<blank>": in the positions "9"
// and "0" are digit places, "/" the user's date separator, ":" the time
// separator, "\" makes the next character a literal, "!" is ignored, and
// every other character is a literal; an empty digit place shows the blank
// character. Typing overwrites digit places from the caret on, Backspace
// and Delete blank them, pasted text fills them with its digits; anything
// else is refused. An empty text stays empty until the person types.
#include "ui/Edit.h"

#include <vector>

struct TMaskEditArgs {
    TEditArgs Edit;
    AnsiString EditMask;
};

class TMaskEdit : public TEdit {
public:
    using CreateArgs = TMaskEditArgs;
    explicit TMaskEdit(TComponent* owner, const TMaskEditArgs& args = {});

    const AnsiString& EditMask() const { return mask_; }
    void SetEditMask(const AnsiString& mask);
    // The text put through the mask, character by character: literals at
    // their places, digits kept at digit places, the blank for anything
    // else. An empty text stays empty.
    void SetCaption(const AnsiString& text) override;
    AnsiString Masked(const AnsiString& text) const;

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    struct Place {
        bool Digit;
        char Literal;
    };
    // Writes the text and puts the caret; one change notice.
    void Replace(const AnsiString& text, int caret);
    // The current text, the blank mask when it is empty.
    AnsiString Working() const;
    // The text with the digit places of [start, end) blanked.
    AnsiString Blanked(AnsiString text, int start, int end) const;
    int NextDigitPlace(int from) const; // -1 when none
    void TypeDigits(const AnsiString& digits);
    void TypeChar(wchar_t ch);
    void DeleteAtCaret(bool backwards);

    AnsiString mask_;
    std::vector<Place> places_;
    char blank_ = ' ';
};
