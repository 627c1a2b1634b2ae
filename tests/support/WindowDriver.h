#pragma once
// Driving real windows as a person would: pumping messages, reading what a
// modal dialog shows, and answering it with a click or a key.
#include "rtl/AnsiString.h"
#include "ui/Form.h"

#include <deque>
#include <functional>
#include <vector>
#include <windows.h>

// Processes messages until pred() holds or the time runs out.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 10000);
void PumpFor(int ms);

// What a person sees of a dialog.
struct SeenDialog {
    AnsiString Caption;
    AnsiString Text;                  // the static texts, joined by "\n"
    std::vector<AnsiString> Buttons;  // captions, left to right
    AnsiString DefaultButton;         // the one Enter presses
    bool HasIcon = false;
    RECT TextRect{};                  // the message's label, in client coordinates
    RECT ClientRect{};
};

// A dialog-bordered form for a test's controls, at the quiet screen spot
// of slot (see QuietScreenSpot), its client area of the given size.
TForm& TestForm(TComponent& owner, const AnsiString& caption, int slot, int clientWidth, int clientHeight);

SeenDialog ReadDialog(HWND dialog);
// Every window inside a window, its children's children too.
std::vector<HWND> ChildWindows(HWND parent);
// The push buttons a person sees (on panels too), left to right.
std::vector<AnsiString> VisibleButtons(HWND dialog);
AnsiString WindowCaption(HWND hwnd);
// The window's class name ("Button", "Edit", "#32770").
AnsiString WindowClass(HWND hwnd);
HWND FindButton(HWND dialog, const AnsiString& caption);
// Clicks the button with this caption (BM_CLICK); false when there is none.
bool ClickButton(HWND dialog, const AnsiString& caption);
// Posts a key to the focused control of the dialog, as the keyboard would.
void PressKey(HWND dialog, WORD vk);
// A key state (GetKeyboardState's) with the modifiers of mods held too.
void HoldModifiers(const BYTE state[256], TShiftState mods, BYTE held[256]);
// Posts a key down and up to the window with the modifiers of mods held
// (Shift, Ctrl, Alt in the thread's key state) and handles it here, so
// that the window reads the modifiers while it handles the key.
void PressKeyHeld(HWND target, WORD vk, TShiftState mods);

// Answers the modal dialogs of a test in order. Each answer sees the dialog
// and acts on it; every dialog is recorded. A dialog with no answer left is
// closed with Escape and recorded as unexpected.
class DialogAnswerer {
public:
    using Answer = std::function<void(TForm& form, const SeenDialog& seen)>;
    DialogAnswerer();
    ~DialogAnswerer();
    DialogAnswerer& Then(Answer answer);
    DialogAnswerer& ThenClick(const AnsiString& caption);
    DialogAnswerer& ThenKey(WORD vk);

    std::vector<SeenDialog> Seen;
    int Unexpected = 0;

private:
    std::deque<Answer> answers_;
};
