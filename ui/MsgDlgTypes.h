#pragma once
// Kinds of message dialogs, their buttons and the modal results the buttons
// give. The order of both enumerations is fixed: button sets are stored as
// bits, and the message functions pass kinds and sets by number.
#include <cstdint>
#include <initializer_list>

enum TMsgDlgType : int { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : int {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore,
    mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};

// A set of buttons: bit n stands for button n.
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            Include(b);
    }
    static constexpr TMsgDlgButtons FromBits(uint16_t bits)
    {
        TMsgDlgButtons set;
        set.bits_ = bits;
        return set;
    }

    constexpr TMsgDlgButtons& Include(TMsgDlgBtn b)
    {
        if (unsigned(b) < 16)
            bits_ = uint16_t(bits_ | (1u << b));
        return *this;
    }
    constexpr bool Contains(TMsgDlgBtn b) const { return unsigned(b) < 16 && (bits_ >> b) & 1u; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr uint16_t Bits() const { return bits_; }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;

private:
    uint16_t bits_ = 0;
};

// Modal results of forms and dialogs.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;

// The result a dialog button closes its dialog with; Help closes nothing.
constexpr TModalResult ButtonModalResult(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    default: return mrNone;
    }
}
