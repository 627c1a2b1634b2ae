#pragma once
// Placing a newly shown form a little below and to the right of the main
// window, or of the first other open form that lies further down and to the
// right, and keeping it inside the main window.
#include "ui/Form.h"

#include <vector>
#include <windows.h>

// What the placement needs to know of another form of the screen's list.
struct TFormPlace {
    RECT Bounds;
    bool FreeToMove;
};

// A form may be moved unless it is aligned, maximised or centred by its
// position setting.
bool IsFormFreeToMove(const TForm& form);

// The bounds the placement gives a form: the anchor (the main window's
// corner, or the corner of the first of others that may not be moved or
// lies right of and below the main window's) plus LeftOfs and TopOfs,
// moved left and up to stay inside the main window (not beyond its left
// and top edges, never negative), and no larger than the main window
// unless the minimum size asks for more. others are the visible forms of
// the screen's list after its first entry, without the form itself and
// the waiting window, in the list's order.
RECT CalcFormPos(const RECT& form, const TSizeConstraints& constraints, const RECT& mainWindow,
                 const std::vector<TFormPlace>& others);

// Places the form so; false, with nothing changed, when it may not be
// moved or there is no main window yet.
bool SetFormPos(TForm* form);
