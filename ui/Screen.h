#pragma once
// The screen's list of the program's forms, front to back: a form joins at
// the end when it is made, moves to the front each time it becomes active
// and leaves when it is destroyed.
#include <cstddef>
#include <vector>

class TForm;

class TScreen {
public:
    // The one screen; never destroyed, so that a form that goes late in the
    // program's end still finds it.
    static TScreen& Instance();

    int FormCount() const { return int(forms_.size()); }
    TForm* Forms(int i) const { return forms_.at(std::size_t(i)); }

private:
    friend class TForm;
    void AddForm(TForm* form);
    void RemoveForm(TForm* form);
    void BringToFront(TForm* form);

    std::vector<TForm*> forms_;
};

extern TScreen* Screen;
