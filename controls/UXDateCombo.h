#pragma once
// The library's date entry field: a masked edit for day, month and year,
// an optional check box at its left edge that says whether a date is given
// at all, and a drop-down button at its right edge that opens a month page
// in a borderless form beside the field. Every change of the text is
// checked: an impossible date shows in red and leaves SelDate at the last
// valid date. The date is offered as a date, as text (sSelDate) and as a
// packed 16-bit word.
#include "controls/UZButton.h"
#include "controls/uMonPage.h"
#include "ui/CheckBox.h"
#include "ui/CustomControl.h"
#include "ui/Form.h"
#include "ui/MaskEdit.h"

#include <cstdint>
#include <functional>

// A notice whose handler may answer: bRet comes in false.
using TZNotifyEx = std::function<void(TComponent* Sender, bool& bRet)>;

// The text layout of the field: dd, mm and yyyy at fixed positions.
inline constexpr char DateComboMask[] = "!99/99/9999;0; ";

// What the check of a typed text found: a date of 1900-2222, or an
// impossible text (a part blank or not a number, out of its range, or a day
// the month lacks).
struct DateTextCheck {
    bool Bad = false;
    TDateTime Date = 0;
};
DateTextCheck CheckDateText(const AnsiString& text);

// The packed date word: day in bits 0-4, month in bits 5-8, the year's
// offset in bits 9-15 (from 2000 for 2000 on, from 1900 before; an offset
// of 90 or more reads as 19xx). Only the years 1990-2089 come back as they
// went in: PackDateWord refuses any other year (message 99) rather than
// write a wrong century. UnpackDateWord raises EConvertError for a word
// that names no date. The word 0 means "no date" and is never packed.
uint16_t PackDateWord(TDateTime date);
TDateTime UnpackDateWord(uint16_t word);

// Where the drop-down of a field goes: below the field in the upper half
// of the work area, above it in the lower half; its left edges aligned in
// the left half, its right edges in the right half; and then kept inside
// the work area.
POINT CalcDropDownPos(const RECT& workArea, const RECT& field, SIZE dropDown);

struct TXDateComboArgs {
    TControlArgs Control; // no size: 121 by 21
};

class TXDateCombo : public TCustomControl {
public:
    using CreateArgs = TXDateComboArgs;
    explicit TXDateCombo(TComponent* owner, const TXDateComboArgs& args = {});

    void Loaded() override;
    // Lays the children out; the first call also sets them up.
    void Init();
    // The edit takes the focus.
    void SetFocus();

    TDateTime SelDate() const { return FSelDate; }
    void WSelDate(TDateTime value);
    AnsiString RsSelDate() const;
    void WsSelDate(const AnsiString& text);
    bool RChecked() const;
    void WChecked(bool value);
    bool UseCheckBox() const { return FUseCheckBox; }
    void WUseChkBx(bool value);
    // The date differs from the one last set by program.
    bool RChanged() const;
    // The field holds an acceptable value: checks the text again and raises
    // OnChange. Asked from an OnChange handler, it checks without raising
    // OnChange again (the handler would ask again without end).
    bool RCorrect();
    uint16_t RWDate() const;
    void WWDate(uint16_t word);

    // Opens the drop-down (modal until the page ends), or hides it.
    void DDClick(TControl& sender);
    void SetHostPos();
    void FixCheckBox();
    void SetMargins();

    // Handlers of the children.
    void MaskEditChange(TControl& sender);
    void CheckBoxClick(TControl& sender);
    void OnSelDate(TComponent* Sender, TDateTime SelDtTm, AnsiString dmy, bool& bHideOnSelect);
    void MaskEdtKd(TControl& sender, WORD& key, TShiftState shift);
    void MaskDblClick(TControl& sender);
    void HostFormClose(TForm& sender, TCloseAction& action);
    void HostShow(TControl& sender);

    // Hooks for window scaling (none scales the field yet): the check box
    // and the margins follow the scaled size.
    void ChangeScale(int m, int d);
    void ChangeScale(int m, int d, bool dpiChanged) { ChangeScale(m, d); }

    // OnKeyDown (inherited) hears every key pressed in the edit, with the
    // combo box as sender.
    TNotifyEvent OnChkBxClick;
    TNotifyEvent OnChange;
    TZNotifyEx OnDblClick;

    // The parts, for the form and for tests.
    bool BadText() const { return FBadText; }
    TMaskEdit& Edit() const { return *FEdit; }
    TZButton& Button() const { return *FButton; }
    TCheckBox* CheckBox() const { return FCheckBox; }
    TForm& Host() const { return *FHost; }
    TXMonthPage* Page() const { return FPage; }

protected:
    void Resize() override { Init(); }
    // Tab goes into the field: to its check box, edit and button.
    void FillCreateParams(CreateParamsW& p) override { p.ExStyle |= WS_EX_CONTROLPARENT; }
    void FontChanged() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void PlaceButton();
    // The check of the edit's text: FBadText, the colour and the date.
    void CheckEditText();
    // Sets the edit's text and checks it, with or without its window.
    void SetEditText(const AnsiString& text);
    bool FieldOn() const { return !FCheckBox || FCheckBox->Checked(); }
    // The text (checked) when the field is on, an empty field when off.
    void ShowFText();
    void SetTextColour(TColor colour);
    void ShowDropDown();

    TXMonthPage* FPage = nullptr;
    TForm* FHost = nullptr;
    TMaskEdit* FEdit = nullptr;
    TCheckBox* FCheckBox = nullptr;
    TZButton* FButton = nullptr;
    bool FInitDone = false;
    TDateTime FSelDate = 0;
    AnsiString FText;
    bool FBadText = false;
    bool FInOnChange = false; // an OnChange handler is running
    bool FUseCheckBox = false;
    TDateTime FBaseDate = 0;
    // A date or text was written before the first Init: it is kept.
    bool FDateGiven = false;
};
