#pragma once
// Keys typed as a person types them, one step at a time from a timer of
// the window thread: each key goes to the control that has the focus then,
// through the message loop that runs then (a modal form's, a system
// dialog's, a message box's), so it meets that loop's dialog keys (Tab,
// Enter, Escape, arrows), and the next step sees what it did. Modifiers
// are held in the thread's key state while the loop handles the key.
#include "rtl/AnsiString.h"
#include "ui/ShiftState.h"
#include "ui/Timer.h"

#include <deque>
#include <functional>
#include <windows.h>

class KeyScript {
public:
    using Step = std::function<void()>;
    explicit KeyScript(UINT intervalMs = 40);
    ~KeyScript();
    KeyScript(const KeyScript&) = delete;
    KeyScript& operator=(const KeyScript&) = delete;

    // A key down and up for the focused control (the active window when no
    // control has the focus).
    KeyScript& Key(WORD vk, TShiftState mods = {});
    // Characters typed into the focused control.
    KeyScript& Type(const AnsiString& text);
    // Anything else between two keys: a look, a check, a picture.
    KeyScript& Then(Step step);
    // The next steps wait until `ready` holds (at most timeoutMs).
    KeyScript& Until(std::function<bool()> ready, DWORD timeoutMs = 5000);
    // From inside a step: a step that runs next, before those queued so far
    // (a walk that decides its next key from what the last one did).
    void Next(Step step);

    // Posts the key now, from inside a step; the modifiers are let go at
    // the next tick.
    void Press(WORD vk, TShiftState mods = {});
    // Posts now the character a key gives in the keyboard's layout (a
    // Cyrillic letter too, whatever layout Wine has); with Alt, as the
    // system character of an access key.
    void PressChar(wchar_t c, TShiftState mods = {});

    bool Done() const { return steps_.empty() && !releasePending_; }
    // Runs the steps left by pumping messages here; false when they did not
    // finish in time.
    bool Finish(int timeoutMs = 10000);

private:
    struct Entry {
        Step Run;
        std::function<bool()> Ready;
        DWORD TimeoutMs = 0;
        DWORD Since = 0;
    };
    void Tick();
    void Release();
    TTimer timer_;
    std::deque<Entry> steps_;
    BYTE savedState_[256] = {};
    bool releasePending_ = false;
    bool busy_ = false;
};

// The window that gets the keys now: the focused control, or the active
// window of the thread.
HWND KeyTarget();
