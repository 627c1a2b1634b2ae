/*
 * Holds the forms in a vector, front form first.
 */
#include "ui/Screen.h"

#include <algorithm>

TScreen& TScreen::Instance()
{
    static TScreen* const screen = new TScreen;
    return *screen;
}

TScreen* Screen = &TScreen::Instance();

void TScreen::AddForm(TForm* form) { forms_.push_back(form); }

void TScreen::RemoveForm(TForm* form) { std::erase(forms_, form); }

void TScreen::BringToFront(TForm* form)
{
    auto at = std::find(forms_.begin(), forms_.end(), form);
    // Rotates the form to the front and keeps the others in order: [a,b,c] with c gives [c,a,b].
    if (at != forms_.end())
        std::rotate(forms_.begin(), at, at + 1);
}
