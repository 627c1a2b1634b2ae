/*
 * Positions a form relative to the main window. SetFormPos collects the other visible forms of the
 * screen's list, each with its movability, and hands everything to CalcFormPos. CalcFormPos works
 * only on its arguments: it picks an anchor corner, offsets it by LeftOfs and TopOfs, pushes the
 * result back inside the main window and clamps the size. IsFormFreeToMove judges both the form
 * being placed and each candidate anchor, and an immovable form ends the anchor search wherever it
 * lies.
 */
#include "messages/Uformpos.h"

#include "datafiles/Qirconst.h"
#include "ui/Application.h"
#include "ui/Screen.h"

#include <algorithm>

namespace {

// The package's waiting window is never an anchor.
const char* const WaitFormClass = "TFWait";

RECT BoundsOf(const TForm& form)
{
    return RECT{form.Left(), form.Top(), form.Left() + form.Width(), form.Top() + form.Height()};
}

// Where one edge of the form goes: inside [low, high] of the main window
// when it would stick out beyond high.
int KeepInside(int at, int size, int low, int high)
{
    // Only an overflow past high moves the edge; an edge left of low is kept. For example, at 900,
    // size 300, low 100 and high 1000 give 700, while a form wider than the range stops at low.
    if (at + size > high) {
        at = std::max(high - size, low);
        at = std::max(at, 0);
    }
    return at;
}

int Limit(int size, int mainSize, int minSize)
{
    // Width 1200 in a 1000-wide main window becomes 1000, or 1100 when MinWidth is 1100; a
    // MinWidth of 0 sets no minimum.
    size = std::min(size, mainSize);
    return minSize != 0 ? std::max(size, minSize) : size;
}

} // namespace

bool IsFormFreeToMove(const TForm& form)
{
    switch (form.Position) {
    case poScreenCenter:
    case poDesktopCenter:
    case poMainFormCenter:
    case poOwnerFormCenter:
        return false;
    default:
        return form.Align() == alNone && form.WindowState() != wsMaximized;
    }
}

RECT CalcFormPos(const RECT& form, const TSizeConstraints& constraints, const RECT& mainWindow,
                 const std::vector<TFormPlace>& others)
{
    POINT anchor{mainWindow.left, mainWindow.top};
    for (const TFormPlace& other : others) {
        // The comparison is against the main window's corner, because the loop ends at its first
        // match.
        const bool further = other.Bounds.left > anchor.x && other.Bounds.top > anchor.y;
        if (!other.FreeToMove || further) {
            anchor = POINT{other.Bounds.left, other.Bounds.top};
            break;
        }
    }
    const int width = form.right - form.left, height = form.bottom - form.top;
    // The position is computed from the original size, so a form that Limit later shrinks may end
    // short of the main window's right edge.
    const int left = KeepInside(anchor.x + LeftOfs, width, mainWindow.left, mainWindow.right);
    const int top = KeepInside(anchor.y + TopOfs, height, mainWindow.top, mainWindow.bottom);
    const int newWidth = Limit(width, mainWindow.right - mainWindow.left, constraints.MinWidth);
    const int newHeight = Limit(height, mainWindow.bottom - mainWindow.top, constraints.MinHeight);
    return RECT{left, top, left + newWidth, top + newHeight};
}

bool SetFormPos(TForm* form)
{
    // Application may be null, and without a main form there is nothing to anchor on.
    TForm* main = Application ? Application->MainForm : nullptr;
    if (!form || !main || !IsFormFreeToMove(*form))
        return false;
    std::vector<TFormPlace> others;
    for (int i = 1; i < Screen->FormCount(); ++i) {
        const TForm* other = Screen->Forms(i);
        // Forms are matched by class name, so every window of the waiting-window class is
        // excluded.
        if (other != form && other->Visible() && other->ClassName() != WaitFormClass)
            others.push_back({BoundsOf(*other), IsFormFreeToMove(*other)});
    }
    const RECT place = CalcFormPos(BoundsOf(*form), form->Constraints, BoundsOf(*main), others);
    form->SetBounds(place.left, place.top, place.right - place.left, place.bottom - place.top);
    return true;
}
