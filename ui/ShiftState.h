#pragma once
// The modifier keys and mouse buttons held with a key or mouse event, as
// the framework's shift-state set.
#include <cstdint>
#include <initializer_list>
#include <windows.h>

enum TShiftStateFlag : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(std::initializer_list<TShiftStateFlag> flags)
    {
        for (TShiftStateFlag f : flags)
            bits_ |= Bit(f);
    }
    constexpr bool Contains(TShiftStateFlag f) const { return (bits_ & Bit(f)) != 0; }
    constexpr TShiftState& operator<<(TShiftStateFlag f) { bits_ |= Bit(f); return *this; }
    constexpr TShiftState& operator>>(TShiftStateFlag f) { bits_ &= uint8_t(~Bit(f)); return *this; }
    constexpr bool Empty() const { return bits_ == 0; }
    friend constexpr bool operator==(TShiftState a, TShiftState b) = default;

private:
    static constexpr uint8_t Bit(TShiftStateFlag f) { return uint8_t(1u << f); }
    uint8_t bits_ = 0;
};

// The modifier keys held now, and the mouse buttons of a mouse message's
// key flags (MK_*) with them.
inline TShiftState KeyboardShiftState()
{
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0)
        s << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s << ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        s << ssAlt;
    return s;
}

inline TShiftState MouseShiftState(WPARAM keys)
{
    TShiftState s = KeyboardShiftState();
    if (keys & MK_LBUTTON)
        s << ssLeft;
    if (keys & MK_RBUTTON)
        s << ssRight;
    if (keys & MK_MBUTTON)
        s << ssMiddle;
    return s;
}
