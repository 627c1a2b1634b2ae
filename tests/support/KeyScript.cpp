/*
 * Plays a queue of steps from a timer. Each tick first lets go of the modifiers held for the last
 * key, then drops the waits that are over and runs at most one action. Press saves the thread's
 * key state, sets the modifiers as held and posts the key down and up. The saved state goes back
 * at the next tick or in the destructor, so a key is handled with its modifiers before they are
 * released.
 */
#include "KeyScript.h"

#include "WindowDriver.h"

#include <utility>

HWND KeyTarget()
{
    HWND focus = GetFocus();
    return focus ? focus : GetActiveWindow();
}

KeyScript::KeyScript(UINT intervalMs) : timer_(nullptr, intervalMs, true)
{
    timer_.OnTimer = [this](TTimer&) { Tick(); };
}

KeyScript::~KeyScript()
{
    // The timer is stopped first so that no step runs while the object is destroyed. Then any
    // modifiers a last Press left held are restored.
    timer_.SetEnabled(false);
    Release();
}

void KeyScript::Press(WORD vk, TShiftState mods)
{
    // Releasing first means the state saved next is the real one and not the modifiers held by an
    // earlier Press.
    Release();
    GetKeyboardState(savedState_);
    BYTE held[256];
    HoldModifiers(savedState_, mods, held);
    SetKeyboardState(held);
    releasePending_ = true;
    const HWND target = KeyTarget();
    const bool alt = mods.Contains(ssAlt);
    // In the lParam, 1 is the repeat count. Bit 29 marks Alt, and the key-up value also sets bits
    // 30 and 31 for the previous state and the transition.
    PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, alt ? 0x20000001 : 1);
    PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, vk, alt ? 0xE0000001 : 0xC0000001);
}

void KeyScript::PressChar(wchar_t c, TShiftState mods)
{
    const bool alt = mods.Contains(ssAlt);
    PostMessageW(KeyTarget(), alt ? WM_SYSCHAR : WM_CHAR, c, alt ? 0x20000001 : 1);
}

KeyScript& KeyScript::Key(WORD vk, TShiftState mods)
{
    return Then([this, vk, mods] { Press(vk, mods); });
}

KeyScript& KeyScript::Type(const AnsiString& text)
{
    return Then([text] {
        for (wchar_t c : ToWide(text))
            PostMessageW(KeyTarget(), WM_CHAR, c, 1);
    });
}

KeyScript& KeyScript::Then(Step step)
{
    steps_.push_back({std::move(step), {}, 0, 0});
    return *this;
}

KeyScript& KeyScript::Until(std::function<bool()> ready, DWORD timeoutMs)
{
    steps_.push_back({{}, std::move(ready), timeoutMs, 0});
    return *this;
}

// Putting the step at the front makes it run before the steps that were already queued.
void KeyScript::Next(Step step) { steps_.push_front({std::move(step), {}, 0, 0}); }

void KeyScript::Release()
{
    if (std::exchange(releasePending_, false))
        SetKeyboardState(savedState_);
}

void KeyScript::Tick()
{
    // A step that pumps messages itself (a picture) must not run the next.
    if (busy_)
        return;
    busy_ = true;
    // The key before has been handled: the timer comes only to an empty queue.
    Release();
    while (!steps_.empty()) {
        Entry& front = steps_.front();
        if (front.Ready) {
            if (!front.Since)
                front.Since = GetTickCount();
            // A wait is kept while its condition is false and the time since its first check is
            // below its timeout. Unsigned subtraction keeps this right when the tick count wraps.
            if (!front.Ready() && GetTickCount() - front.Since < front.TimeoutMs)
                break;
            steps_.pop_front();
            continue; // a wait that is over takes no tick of its own
        }
        // The step is moved out and popped before it runs, so a step queued by Next during the
        // call sits at the front and is not the entry that gets removed.
        Step step = std::move(front.Run);
        steps_.pop_front();
        step();
        break;
    }
    busy_ = false;
}

// Messages are pumped here, so the timer can fire and run the queue until Done holds.
bool KeyScript::Finish(int timeoutMs) { return PumpUntil([this] { return Done(); }, timeoutMs); }
