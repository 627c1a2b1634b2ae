/*
 * Implements the date field. The constructor makes the edit, button and borderless host form; Init
 * lays them out and, on its first call, wires the edit's change handler and sets the mask. Every
 * text change runs MaskEditChange, then CheckEditText, then CheckDateText, which set FBadText, the
 * colour, FSelDate and FText before OnChange is raised. The check box's state (FieldOn) enables
 * and fills the edit or empties and disables it. DDClick makes the month page lazily inside FHost
 * and shows it modally at the place CalcDropDownPos picks; PackDateWord and UnpackDateWord convert
 * between dates and the 16-bit word.
 */
#include "controls/UXDateCombo.h"

#include "messages/Zmsg.h"
#include "rtl/StrUtils.h"
#include "ui/Gdi.h"

#include <algorithm>
#include <utility>

#ifndef OBM_CHECKBOXES
#define OBM_CHECKBOXES 32759
#endif

namespace {

// The years a typed date may have; CheckDateText clamps to them, so any year outside makes the
// text bad.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2222;

// A part of the text at its positions: a decimal number with leading
// blanks allowed, 0 for anything else (all blanks, a blank after a digit).
int TextPart(const AnsiString& text, size_t pos, size_t length)
{
    // A text too short to reach the part gives 0, which the later clamp turns into a bad text.
    if (pos >= text.size())
        return 0;
    AnsiString part = TrimLeft(std::string_view(text).substr(pos, length));
    // The mask's blank character is a space, so an unfilled part is all blanks and gives 0; " 5"
    // trims to "5" and gives 5, while "5 " keeps its blank and gives 0.
    if (part.empty() || !std::all_of(part.begin(), part.end(), IsDigit))
        return 0;
    return StrToIntDef(part, 0);
}

// The size of one picture of the system's check-box strip (four pictures
// wide, three high), 16 by 16 when the strip cannot be had.
SIZE CheckBoxGlyph()
{
    // Measured once per process and kept; for example a 52 by 39 strip gives 13 by 13 pictures.
    static const SIZE glyph = [] {
        OwnedBitmap strip(LoadBitmapW(nullptr, MAKEINTRESOURCEW(OBM_CHECKBOXES)));
        BITMAP info{};
        if (!strip || !GetObjectW(strip.Get(), sizeof info, &info) || info.bmWidth < 4 || info.bmHeight < 3)
            return SIZE{16, 16};
        return SIZE{info.bmWidth / 4, info.bmHeight / 3};
    }();
    return glyph;
}

RECT WorkAreaOf(HWND hwnd)
{
    RECT work{};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // Falls back to the primary work area when the monitor's information cannot be had.
    if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info))
        return info.rcWork;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// A visible window above this one in the window order that lies over it.
bool CoveredFromAbove(HWND hwnd)
{
    RECT own;
    GetWindowRect(hwnd, &own);
    // GW_HWNDPREV walks towards the top of the window order; any visible window overlapping
    // counts, so DDClick hides the drop-down only when nothing lies over it.
    for (HWND above = GetWindow(hwnd, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        RECT r, common;
        if (IsWindowVisible(above) && GetWindowRect(above, &r) && IntersectRect(&common, &own, &r))
            return true;
    }
    return false;
}

// Sets a flag for the life of a scope and puts its value back.
class FlagScope {
public:
    // The old value is saved as the flag is set; the destructor restores it even when the handler
    // throws, and a nested scope returns the flag to true.
    explicit FlagScope(bool& flag) : flag_(flag), saved_(std::exchange(flag, true)) {}
    ~FlagScope() { flag_ = saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool saved_;
};

} // namespace

DateTextCheck CheckDateText(const AnsiString& text)
{
    DateTextCheck check;
    // Positions 0, 3 and 6 follow the mask's dd/mm/yyyy layout, skipping the separators at 2 and
    // 5.
    int day = TextPart(text, 0, 2), month = TextPart(text, 3, 2), year = TextPart(text, 6, 4);
    const int givenYear = year, givenMonth = month, givenDay = day;
    year = std::clamp(year, kFirstYear, kLastYear);
    month = std::clamp(month, 1, 12);
    // The month is clamped first so DaysInMonth gets a real month; for "31/04/2023" the day clamps
    // to 30, which differs from 31.
    day = std::clamp(day, 1, DaysInMonth(year, month));
    // Any part moved by its clamp was out of range; "00/05/2023" moves the day to 1 and is bad.
    check.Bad = year != givenYear || month != givenMonth || day != givenDay;
    // A bad text leaves Date at 0; callers then keep their last valid date.
    if (!check.Bad)
        check.Date = EncodeDate(year, month, day);
    return check;
}

uint16_t PackDateWord(TDateTime date)
{
    const DateParts p = DecodeDateTime(date);
    // Outside 1990-2089 the year would unpack in another century, so SetError gets the text in the
    // interface language with the date put in place of $.
    if (p.Year < 1990 || p.Year > 2089) {
        const char* text[2] = {"Дату $ не можна записати словом дати: рік поза межами 1990-2089",
                               "Дату $ нельзя записать словом даты: год вне пределов 1990-2089"};
        AnsiString message = text[IFaceLang == elg_Ukr ? 0 : 1];
        message.replace(message.find('$'), 1, DmyText(date));
        SetError(message, 99);
    }
    const int offset = p.Year >= 2000 ? p.Year - 2000 : p.Year - 1900;
    // For 15 March 2024: offset 24, so 15 + 32 * 3 + 512 * 24 = 12399.
    return uint16_t(p.Day + 32 * p.Month + 512 * offset);
}

TDateTime UnpackDateWord(uint16_t word)
{
    const int offset = word >> 9;
    // Seven bits give offsets 0-127: 0-89 read as 2000-2089 and 90-127 as 1990-2027; 12399 gives
    // offset 24, month 3 and day 15.
    const int year = offset >= 90 ? 1900 + offset : 2000 + offset;
    return EncodeDate(year, (word >> 5) & 0x0F, word & 0x1F);
}

POINT CalcDropDownPos(const RECT& work, const RECT& field, SIZE dropDown)
{
    const POINT centre{(field.left + field.right) / 2, (field.top + field.bottom) / 2};
    const int middleX = work.left + (work.right - work.left) / 2;
    const int middleY = work.top + (work.bottom - work.top) / 2;
    POINT at;
    at.x = centre.x < middleX ? field.left : field.right - dropDown.cx;
    // For a 1920 by 1040 work area and a field at 100..221, 900..921, the centre (160, 910) is
    // left and low, so x is 100 and y is 900 minus the drop-down's height.
    at.y = centre.y < middleY ? field.bottom : field.top - dropDown.cy;
    // Kept whole on the work area; its top left wins when it is larger.
    at.x = std::max(int(work.left), std::min(int(at.x), int(work.right - dropDown.cx)));
    // max is applied last, so a drop-down larger than the work area starts at its top left.
    at.y = std::max(int(work.top), std::min(int(at.y), int(work.bottom - dropDown.cy)));
    return at;
}

TXDateCombo::TXDateCombo(TComponent* owner, const TXDateComboArgs& args) : TCustomControl(owner, args.Control)
{
    FEdit = &Make<TMaskEdit>(*this);
    // Over the edit (so first in the window order) but no stop for Tab:
    // Enter in the edit opens the calendar.
    FButton = &Make<TZButton>(*this, {.TabStop = false});
    FHost = &Make<TForm>(*this, {.BorderStyle = bsNone});
    // Closing only hides the host, so the month page inside it is kept for the next opening.
    FHost->OnClose = [this](TForm& s, TCloseAction& action) { HostFormClose(s, action); };
    FHost->OnShow = [this](TControl& s) { HostShow(s); };
    FHost->FormStyle = fsStayOnTop;
    FEdit->OnKeyDown = [this](TControl& s, WORD& key, TShiftState shift) { MaskEdtKd(s, key, shift); };
    FEdit->OnDblClick = [this](TControl& s) { MaskDblClick(s); };
    DefaultSize(args.Control, 121, 21);
    FEdit->SetAlign(alClient);
    FButton->WImageNo(eil16x16_DArrow);
}

void TXDateCombo::Loaded()
{
    TCustomControl::Loaded();
    Init();
}

void TXDateCombo::PlaceButton()
{
    // A square as high as the edit's inside, at its right edge.
    const int size = std::max(1, FEdit->ClientHeight());
    // For an edit 121 wide with an inside 17 high, the button is a 17 square at x 102, centred in
    // the combo's height.
    FButton->SetBounds(FEdit->Width() - size - 2, (Height() - size) / 2, size, size);
    FButton->BringToFront();
}

void TXDateCombo::Init()
{
    FEdit->SetWidth(Width());
    // Later calls, from Resize, WSelDate and the check box, only lay the children out again; the
    // handlers and the mask are set once.
    if (FInitDone) {
        FEdit->SetBounds(0, 0, Width(), Height());
        PlaceButton();
        FixCheckBox();
        SetMargins();
        return;
    }
    FEdit->SetBounds(0, 0, Width(), Height());
    FEdit->SetParent(this);
    TFont font = FEdit->Font();
    font.Name = "Arial";
    FEdit->SetFont(font);
    FButton->SetParent(this);
    FInitDone = true;
    FButton->OnClick = [this](TControl& s) { DDClick(s); };
    PlaceButton();
    FixCheckBox();
    FEdit->SetEditMask(DateComboMask);
    SetMargins();
    // Attached after the mask and margins are set, so setting up the edit raises no OnChange of
    // the combo.
    FEdit->OnChange = [this](TControl& s) { MaskEditChange(s); };
    // A date or text given before this keeps its place; otherwise today.
    if (!FDateGiven)
        WSelDate(Today());
    // Called with the combo as sender, so the edit gets FText rather than today's date, or is
    // emptied when the box is off; OnChkBxClick is raised.
    CheckBoxClick(*this);
}

void TXDateCombo::SetFocus() { FEdit->SetFocus(); }

void TXDateCombo::FixCheckBox()
{
    if (!FCheckBox)
        return;
    const int inside = FEdit->ClientHeight();
    const int d = (Height() - inside) / 2;
    const SIZE glyph = CheckBoxGlyph();
    int width = glyph.cx, height = glyph.cy;
    // With the combo 21 high and the inside 17, d is 2: a 13 high glyph fits under 15, a 16 high
    // one becomes a 14 by 14 box.
    if (glyph.cy > inside - d) {
        height = inside - d - 1;
        width = height;
    }
    // A field too low for the picture still gets a box that can be seen.
    width = std::max(1, width);
    height = std::max(1, height);
    // The window holds the ring round the box where its focus frame goes
    // (it has no caption to carry the frame).
    width += 2 * TCheckBox::FocusRingWidth;
    height += 2 * TCheckBox::FocusRingWidth;
    FCheckBox->SetBounds(FEdit->Left() + 2, FEdit->Top() + (Height() - height) / 2, width, height);
    FCheckBox->SetParentColor(false);
    FCheckBox->SetColor(clWindow);
    FCheckBox->OnClick = [this](TControl& s) { CheckBoxClick(s); };
    FCheckBox->SetParent(this);
    // Drawn over the edit, and before it in tab order, as it stands before it.
    FCheckBox->BringToFront();
    FCheckBox->SetTabOrder(0);
}

void TXDateCombo::SetMargins()
{
    // EM_SETMARGINS needs the edit's window; without it, later calls from Init, CheckEditText,
    // FontChanged and ChangeScale set the margins.
    if (!FEdit->HandleAllocated())
        return;
    // The margins keep the text clear of the check box and of the button; a 17 wide button gives a
    // right margin of 19.
    const int left = FCheckBox ? FCheckBox->Width() + 2 : 0;
    const int right = FButton->Width() + 2;
    SendMessageW(FEdit->Handle(), EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(left, 0));
    SendMessageW(FEdit->Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, right));
}

void TXDateCombo::SetTextColour(TColor colour)
{
    TFont font = FEdit->Font();
    // Every check of the text calls this, so the font is set only when its colour really changes.
    if (font.Color == colour)
        return;
    font.Color = colour;
    FEdit->SetFont(font);
}

void TXDateCombo::SetEditText(const AnsiString& text)
{
    FEdit->SetText(text);
    // Without its window the edit sends no change notice: check here.
    if (!FEdit->HandleAllocated() && FEdit->OnChange)
        MaskEditChange(*FEdit);
}

void TXDateCombo::MaskEditChange(TControl&)
{
    CheckEditText();
    if (OnChange) {
        // Lets RCorrect, asked from inside the handler, check without raising OnChange again.
        FlagScope running(FInOnChange);
        OnChange(*this);
    }
}

void TXDateCombo::CheckEditText()
{
    // Cleared first; both the bad result and the exception path set it back to true.
    FBadText = false;
    try {
        const DateTextCheck check = CheckDateText(FEdit->Text());
        FBadText = check.Bad;
        if (FBadText) {
            SetTextColour(clRed);
        } else {
            FSelDate = check.Date;
            SetTextColour(clWindowText);
            FText = DmyText(FSelDate);
        }
        SetMargins();
    } catch (const std::exception&) {
        FBadText = true;
        SetTextColour(clRed);
        SetMargins();
    }
}

void TXDateCombo::ShowFText()
{
    if (FieldOn()) {
        SetEditText(FText);
        MaskEditChange(*this);
    } else {
        SetEditText("");
    }
}

void TXDateCombo::WSelDate(TDateTime value)
{
    // An equal date changes nothing: no layout, no OnChange, and FBaseDate keeps its value.
    if (value == FSelDate)
        return;
    FDateGiven = true;
    FSelDate = value;
    // A date set by program becomes the base RChanged compares against.
    FBaseDate = value;
    FText = DmyText(value);
    Init();
    ShowFText();
}

void TXDateCombo::WsSelDate(const AnsiString& text)
{
    // The same text is applied again when it was bad, so its check runs once more.
    if (text == FText && !FBadText)
        return;
    FDateGiven = true;
    FText = text;
    Init();
    ShowFText();
    // Taken after the text was checked; a bad text leaves the previous valid date as both the
    // selected and the base date.
    FBaseDate = FSelDate;
}

AnsiString TXDateCombo::RsSelDate() const { return !FieldOn() || FBadText ? AnsiString() : FText; }

bool TXDateCombo::RChecked() const { return FCheckBox && FCheckBox->Checked(); }

void TXDateCombo::WChecked(bool value)
{
    // Ticking a field that has no check box first makes one.
    if (value && !FCheckBox)
        WUseChkBx(true);
    if (FCheckBox && FCheckBox->Checked() != value) {
        FCheckBox->SetChecked(value);
        // As a click of the box.
        CheckBoxClick(*FCheckBox);
    }
}

void TXDateCombo::WUseChkBx(bool value)
{
    if (value == FUseCheckBox)
        return;
    FUseCheckBox = value;
    if (value) {
        FCheckBox = &Make<TCheckBox>(*this, {.FocusRing = true});
        FixCheckBox();
    } else {
        // FCheckBox is null before the box goes, so FieldOn at once reports the field as on.
        DestroyComponent(std::exchange(FCheckBox, nullptr));
    }
    Init();
    SetMargins();
    // Fills or empties the edit for the new state and raises OnChkBxClick.
    CheckBoxClick(*this);
}

void TXDateCombo::CheckBoxClick(TControl& sender)
{
    if (FieldOn()) {
        FEdit->SetEnabled(true);
        FButton->SetEnabled(true);
        // A tick asks for a date: today's, not one stored while it was off.
        if (&sender == FCheckBox)
            FText = DmyText(Today());
        SetEditText(FText);
    } else {
        SetEditText("");
        FEdit->SetEnabled(false);
        FButton->SetEnabled(false);
        // A modal host is closed, which ends ShowModal in ShowDropDown; a modeless visible one is
        // only hidden.
        if (FHost->IsModal())
            FHost->Close();
        else if (FHost->Visible())
            FHost->Hide();
    }
    if (OnChkBxClick)
        OnChkBxClick(*this);
}

bool TXDateCombo::RChanged() const { return FSelDate != FBaseDate; }

bool TXDateCombo::RCorrect()
{
    // A field switched off by its check box holds no date and always counts as correct.
    if (!FieldOn())
        return true;
    if (FInOnChange)
        CheckEditText();
    else
        MaskEditChange(*this);
    return !FBadText;
}

uint16_t TXDateCombo::RWDate() const { return PackDateWord(FSelDate); }

void TXDateCombo::WWDate(uint16_t word)
{
    // The word 0 means no date and brings back the base date; when that is already selected,
    // nothing happens.
    if (word == 0)
        WSelDate(FBaseDate);
    else
        WSelDate(UnpackDateWord(word));
}

void TXDateCombo::MaskEdtKd(TControl&, WORD& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(*this, key, shift);
    // Checked after OnKeyDown, so a handler that sets key to another value keeps Enter from
    // opening the drop-down.
    if (key == VK_RETURN)
        DDClick(*this);
}

void TXDateCombo::MaskDblClick(TControl&)
{
    if (!OnDblClick)
        return;
    // The handler sets open to true to have the drop-down opened.
    bool open = false;
    OnDblClick(this, open);
    if (open)
        DDClick(*this);
}

void TXDateCombo::ShowDropDown()
{
    // The modal page takes the focus, so the edit's selection is saved and put back afterwards.
    const int start = FEdit->SelStart(), length = FEdit->SelLength();
    FHost->ShowModal();
    FEdit->SetFocus();
    FEdit->SetSel(start, length);
}

void TXDateCombo::DDClick(TControl&)
{
    // The first opening builds the page; its size becomes the host's size.
    if (!FPage) {
        FPage = &Make<TXMonthPage>(*this, true);
        FPage->SetParent(FHost);
        FPage->OnSelectDate = [this](TComponent* s, TDateTime d, AnsiString dmy, bool& hide) {
            OnSelDate(s, d, dmy, hide);
        };
        FPage->Init();
        // It belongs to the field's form: above it, and no task bar button.
        for (TControl* p = Parent(); p; p = p->Parent())
            if (auto* form = dynamic_cast<TForm*>(p)) {
                FHost->PopupParent = form;
                break;
            }
        FHost->ActiveControl = FPage;
        FHost->SetBounds(FHost->Left(), FHost->Top(), FPage->Width(), FPage->Height());
        FPage->WDate(FSelDate);
        SetHostPos();
        ShowDropDown();
    } else if (!FHost->Visible()) {
        SetHostPos();
        FPage->WDate(FSelDate);
        ShowDropDown();
    } else if (!CoveredFromAbove(FHost->Handle())) {
        FHost->Hide();
    }
    if (FHost->Visible()) {
        FHost->BringToFront();
        FPage->WDate(FSelDate);
        FPage->SetFocus();
    }
}

void TXDateCombo::SetHostPos()
{
    // Without a window the field's screen rectangle is unknown, so the host keeps its place.
    if (!HandleAllocated())
        return;
    RECT field;
    GetWindowRect(Handle(), &field);
    const POINT at = CalcDropDownPos(WorkAreaOf(Handle()), field, SIZE{FHost->Width(), FHost->Height()});
    FHost->SetBounds(at.x, at.y, FHost->Width(), FHost->Height());
}

void TXDateCombo::OnSelDate(TComponent*, TDateTime, AnsiString dmy, bool& bHideOnSelect)
{
    // The page stays open after a pick; the date enters the edit through SetEditText and is
    // checked like typed text.
    bHideOnSelect = false;
    SetEditText(dmy);
    if (FHost->Visible() && FPage)
        FPage->SetFocus();
}

void TXDateCombo::HostFormClose(TForm&, TCloseAction& action) { action = caHide; }

void TXDateCombo::HostShow(TControl&)
{
    if (!FPage)
        return;
    // Applied on every showing, so the host always matches the page's current size.
    FHost->SetBounds(FHost->Left(), FHost->Top(), FPage->Width(), FPage->Height());
    FPage->SetFocus();
}

void TXDateCombo::ChangeScale(int, int)
{
    if (HandleAllocated()) {
        FixCheckBox();
        SetMargins();
    }
}

void TXDateCombo::FontChanged()
{
    TCustomControl::FontChanged();
    if (!HandleAllocated() || !FEdit)
        return;
    // Only the height: the edit keeps its own font name.
    TFont font = FEdit->Font();
    font.Height = Font().Height;
    FEdit->SetFont(font);
    FixCheckBox();
    SetMargins();
}

LRESULT TXDateCombo::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // Focus given to the combo passes on to the edit; the combo itself never keeps it.
    case WM_SETFOCUS:
        FEdit->SetFocus();
        return 0;
    case WM_ENABLE: {
        // The combo's own state changes first, then the edit and the button follow it.
        LRESULT r = TCustomControl::WndProc(msg, wParam, lParam);
        FEdit->SetEnabled(wParam != 0);
        FButton->SetEnabled(wParam != 0);
        return r;
    }
    }
    return TCustomControl::WndProc(msg, wParam, lParam);
}
