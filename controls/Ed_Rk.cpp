#include "controls/Ed_Rk.h"

#include "controls/Fun_other.h"
#include "messages/Fun_math.h"
#include "messages/Ukeycode.h"
#include "messages/Utscale.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "ui/Application.h"
#include "ui/Canvas.h"
#include "ui/Edit.h"
#include "ui/Memo.h"
#include "ui/PopupMenu.h"
#include "ui/StringGrid.h"

#include <algorithm>

TEditRk* EditRk = nullptr;

namespace {

constexpr uint16_t kkEnter = VK_RETURN;
constexpr uint16_t kkEsc = VK_ESCAPE;
constexpr uint16_t kkCtrlEnter = VK_RETURN + kkCtrl;       // 525
constexpr uint16_t kkCtrlV = 'V' + kkCtrl;                 // 598
constexpr uint16_t kkShiftInsert = VK_INSERT + kkShift;    // 1069
constexpr TColor kSky = TColor(0xF0CAA6);                  // sky blue
constexpr TColor kCurrentRow = TColor(14584434);           // red 114, green 138, blue 222
const AnsiString kTall = "\xC9Q\xD9'";                      // ЙQЩ'
// The package writes and reads its numbers with ',' (DFloatToStr,
// DStrToFloat): a number field types, pastes and checks with it too.
constexpr char kNumberSeparator = ',';

// Cyrillic letters (capital and small, code page 1251) and the Latin
// capital on the same key of the Russian keyboard.
struct KeyLetter {
    char Latin;
    const char* Cyrillic;
};
constexpr KeyLetter kKeyTable[] = {
    {'A', "\xD4\xF4"}, {'B', "\xC8\xE8"}, {'C', "\xD1\xF1"}, {'D', "\xC2\xE2"}, {'E', "\xD3\xF3"},
    {'F', "\xC0\xE0"}, {'G', "\xCF\xEF"}, {'H', "\xD0\xF0"}, {'I', "\xD8\xF8"}, {'J', "\xCE\xEE"},
    {'K', "\xCB\xEB"}, {'L', "\xC4\xE4"}, {'M', "\xDC\xFC"}, {'N', "\xD2\xF2"}, {'O', "\xD9\xF9"},
    {'P', "\xC7\xE7"}, {'Q', "\xC9\xE9"}, {'R', "\xCA\xEA"}, {'S', "\xDB\xFB\xB2\xB3"}, {'T', "\xC5\xE5"},
    {'U', "\xC3\xE3"}, {'V', "\xCC\xEC"}, {'W', "\xD6\xF6"}, {'X', "\xD7\xF7"}, {'Y', "\xCD\xED"},
    {'Z', "\xDF\xFF"},
};

// The memo shows each "#" at the end of its line with a line break behind
// it; the memo wraps the rest itself, so a soft wrap adds nothing.
AnsiString ToMemoText(const AnsiString& text)
{
    AnsiString shown;
    for (char c : text) {
        shown += c;
        if (c == '#')
            shown += "\r\n";
    }
    return shown;
}

// Back: the break behind a "#" goes; any other line break becomes "#".
AnsiString FromMemoText(const AnsiString& shown)
{
    AnsiString text;
    for (size_t i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        if (c != '\r' && c != '\n') {
            text += c;
            continue;
        }
        const bool afterHash = i > 0 && shown[i - 1] == '#';
        if (c == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n')
            ++i;
        if (!afterHash)
            text += '#';
    }
    return text;
}

} // namespace

char ZvrLatinLetter(char c)
{
    for (const KeyLetter& k : kKeyTable)
        for (const char* p = k.Cyrillic; *p; ++p)
            if (*p == c)
                return k.Latin;
    return 0;
}

TEditRk::TEditRk(TComponent* owner) : TForm(owner)
{
    if (auto* form = dynamic_cast<TForm*>(owner))
        PopupParent = form;
    BuildComponents();
    FinishCreate();
}

TEditRk::~TEditRk()
{
    // The handlers read the controls: nothing may call them while they go.
    DestroyHandle();
}

void TEditRk::BuildComponents()
{
    Name = "EditRk";
    SetCaption("\xD4" "222"); // Ф222, never visible
    BorderStyle = bsNone;
    SetClientSize(259, 277);
    SetColor(clBtnFace);
    SetFont(TFont{.Name = "MS Sans Serif"});
    OnCreate = [this](TControl& s) { FormCreate(s); };

    vEdit = &Make<TEdit>(*this, {.Control = {.Name = "vEdit", .Width = 259, .Height = 21, .Visible = false},
                                 .Border = false});
    vEdit->SetColor(kSky);
    vEdit->OnDblClick = [this](TControl& s) { vEditDblClick(s); };
    vEdit->OnKeyDown = [this](TControl& s, WORD& k, TShiftState sh) { vEditKeyDown(s, k, sh); };
    vEdit->OnKeyPress = [this](TControl& s, char& k) { vEditKeyPress(s, k); };
    vEdit->SetParent(this);

    vMemo = &Make<TMemo>(*this, {.Edit = {.Control = {.Name = "vMemo", .Width = 259, .Height = 89, .Visible = false},
                                          .Border = false}});
    vMemo->SetColor(kSky);
    vMemo->OnDblClick = [this](TControl& s) { vMemoDblClick(s); };
    vMemo->OnKeyDown = [this](TControl& s, WORD& k, TShiftState sh) { vMemoKeyDown(s, k, sh); };
    vMemo->OnKeyPress = [this](TControl& s, char& k) { vMemoKeyPress(s, k); };
    vMemo->SetParent(this);

    vSG = &Make<TStringGrid>(*this, {.Control = {.Name = "vSG", .Width = 259, .Height = 120, .Visible = false},
                                     .ColCount = 1, .RowCount = 1, .DefaultRowHeight = 24});
    vSG->SetColor(kSky);
    vSG->OnDblClick = [this](TControl& s) { vSGDblClick(s); };
    vSG->OnDrawCell = [this](TStringGrid& g, TCanvas& c, int col, int row, const RECT& r, TGridDrawState st) {
        vSGDrawCell(g, c, col, row, r, st);
    };
    vSG->OnKeyDown = [this](TControl& s, WORD& k, TShiftState sh) { vSGKeyDown(s, k, sh); };
    vSG->SetParent(this);

    PM = &Make<TPopupMenu>(*this);
    PM->Name = "PM";
    PM->OnPopup = [this](TPopupMenu& s) { PMPopup(s); };
    MYes = &Make<TMenuItem>(*this, {.Parent = &PM->Items(), .Name = "MYes", .Caption = "\xC7\xE1\xE5\xF0\xE5\xE3\xF2\xE8",
                                    .ShortCut = VK_RETURN});
    MYes->OnClick = [this](TMenuItem& s) { MYesClick(s); };
    MNo = &Make<TMenuItem>(*this, {.Parent = &PM->Items(), .Name = "MNo",
                                   .Caption = "\xCD\xE5 \xE7\xE1\xE5\xF0\xB3\xE3\xE0\xF2\xE8", .ShortCut = VK_ESCAPE});
    MNo->OnClick = [this](TMenuItem& s) { MNoClick(s); };
    mCopy = &Make<TMenuItem>(*this, {.Parent = &PM->Items(), .Name = "mCopy",
                                     .Caption = "\xCA\xEE\xEF\xB3\xFE\xE2\xE0\xF2\xE8", .ShortCut = TShortCut(scCtrl | 'C')});
    mCopy->OnClick = [this](TMenuItem& s) { mCopyClick(s); };
    mPaste = &Make<TMenuItem>(*this, {.Parent = &PM->Items(), .Name = "mPaste",
                                      .Caption = "\xC2\xF1\xF2\xE0\xE2\xE8\xF2\xE8", .ShortCut = TShortCut(scCtrl | 'V')});
    mPaste->OnClick = [this](TMenuItem& s) { mPasteClick(s); };

    PopupMenu = PM;
    vEdit->PopupMenu = PM;
    vMemo->PopupMenu = PM;
}

void TEditRk::FormCreate(TControl&) { xScaleSys::x_Scale(this); }

void TEditRk::Init(char mode, char kind, POINT topLeft, POINT bottomRight, const AnsiString& text, const TFont* font,
                   const TStringList* list)
{
    SetBounds(topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
    OrigText = text;
    EdKind = kind;
    EdMode = mode;
    TCanvas canvas = TCanvas::ForWindow(Handle());
    switch (mode) {
    case 0:
        if (font) {
            vEdit->SetFont(*font);
            canvas.Font = *font;
        }
        if (Height() < canvas.TextHeight(kTall))
            SetHeight(canvas.TextHeight(kTall));
        vEdit->SetAlign(alTop);
        vEdit->SetVisible(true);
        vEdit->SetHeight(Height());
        ActiveControl = vEdit;
        break;
    case 1:
        if (Height() < 20)
            SetHeight(20);
        // The memo's face, at the size and style of the font it is given.
        // Wine positions an edit control's text by the font's OpenType
        // tables looked up with character codes instead of glyphs; the sans
        // face it puts in place of Arial (and of any face it lacks) has
        // mark-to-mark entries at the codes of "д", "е", "ж" and "з", and a
        // run of text that begins with one of them makes it read far
        // outside its glyphs and end the 64-bit process. Courier New is on
        // every Windows with its Cyrillic letters, and a fixed-pitch face is
        // mapped under Wine to one without such entries.
        vMemo->SetFont(InCourierNew(font ? *font : vMemo->Font()));
        vMemo->SetAlign(alClient);
        vMemo->SetVisible(true);
        memoWraps_ = kind == 4;
        if (memoWraps_)
            EdKind = 0;
        // The memo always wraps on screen: its lines are the text's own.
        vMemo->SetWordWrap(true);
        vMemo->SetScrollBars(ssVertical);
        vMemo->PopupMenu = PM;
        ActiveControl = vMemo;
        break;
    case 2: {
        if (font) {
            vSG->SetFont(*font);
            canvas.Font = *font;
        }
        vSG->SetAlign(alTop);
        const int rows = list ? list->Count() : 0;
        vSG->SetRowCount(rows);
        for (int i = 0; i < rows; ++i) {
            vSG->SetCells(0, i, list->Strings(i));
            vSG->SetObjects(0, i, list->Objects(i));
        }
        vSG->SetVisible(true);
        vSG->SetHeight(Height());
        vSG->SetColWidths(0, vSG->ClientWidth());
        mCopy->SetVisible(false);
        mPaste->SetVisible(false);
        ActiveControl = vSG;
        break;
    }
    default:
        break;
    }
    Realign();
}

LRESULT TEditRk::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Every showing fills the control again, the repeated ones after a
    // refusal too.
    if (msg == WM_SHOWWINDOW && wParam)
        FormShow();
    return TForm::WndProc(msg, wParam, lParam);
}

void TEditRk::FormShow()
{
    switch (EdMode) {
    case 0:
        // The key filters read the process's separator, which no number
        // routine may have set yet, or one may have left at '.'.
        if (EdKind >= 2)
            SetDecimalSeparator(kNumberSeparator);
        vEdit->SetText(OrigText);
        vEdit->SetSel(0, -1);
        if (CaretPos != 0)
            vEdit->SetSel(CaretPos, 0);
        break;
    case 1:
        vMemo->SetText(ToMemoText(OrigText));
        memoShown_ = vMemo->Text();
        if (CaretPos != 0)
            vMemo->SetSel(CaretPos, 0);
        else
            vMemo->SetSel(0, -1);
        break;
    default:
        break;
    }
}

void TEditRk::Accept(const AnsiString& value)
{
    EdText = value;
    EdResult = EdText != OrigText ? 2 : 1;
    Close();
}

void TEditRk::Cancel()
{
    EdResult = 0;
    Close();
}

bool TEditRk::EndsWithComma(const AnsiString& text) const
{
    return !text.empty() && text.back() == kNumberSeparator;
}

bool TEditRk::ReadsAsNumber(const AnsiString& text) const
{
    if (EdKind < 2)
        return true;
    try {
        DStrToFloat(text);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

void TEditRk::AcceptEdit(const AnsiString& value, bool trailingChecked)
{
    if (trailingChecked && EndsWithComma(value))
        FieldOutErr("", 22);
    else if (!ReadsAsNumber(value)) // a digit before the minus, the caller's own point
        FieldOutErr("", 26);
    else
        Accept(value);
}

void TEditRk::vEditDblClick(TControl&)
{
    const AnsiString value = vEdit->Text();
    AcceptEdit(value, value != OrigText);
}

void TEditRk::vEditKeyDown(TControl&, WORD& key, TShiftState shift)
{
    switch (TransKey(key, shift)) {
    case VK_BACK:
        // Backspace works through its character (vEditKeyPress).
        key = 0;
        break;
    case kkEnter:
        AcceptEdit(vEdit->Text(), true);
        break;
    default:
        EditingKey(TransKey(key, shift), key);
        break;
    }
}

bool TEditRk::EditingKey(uint16_t code, WORD& key)
{
    switch (code) {
    case kkEsc:
        Cancel();
        return true;
    case kkCtrlV:
    case kkShiftInsert:
        // Pasted only through the checked path, never by the control itself.
        mPasteClick(*mPaste);
        key = 0;
        return true;
    default:
        return false;
    }
}

void TEditRk::vEditKeyPress(TControl&, char& key)
{
    if (key == 0x16) { // Ctrl+V's character: the paste was done (or refused)
        key = 0;
        return;
    }
    if (EdKind == 0)
        return;
    const wchar_t wide = wchar_t(static_cast<unsigned char>(key));
    if (EdKind <= 2)
        key = char(CheckKeyW(wide, EdKind, ToWide(vEdit->Text())));
    else
        key = MinusCheckKeyW(wide, vEdit);
}

AnsiString TEditRk::MemoValue() const
{
    const AnsiString shown = vMemo->Text();
    if (shown == memoShown_)
        return OrigText;
    return FromMemoText(shown);
}

void TEditRk::vMemoDblClick(TControl&) { Accept(MemoValue()); }

void TEditRk::vMemoKeyDown(TControl&, WORD& key, TShiftState shift)
{
    switch (TransKey(key, shift)) {
    case kkEnter:
        if (memoWraps_)
            Accept(MemoValue());
        break;
    case kkCtrlEnter:
        if (!memoWraps_) {
            Accept(MemoValue());
            key = 0;
        }
        break;
    default:
        EditingKey(TransKey(key, shift), key);
        break;
    }
}

void TEditRk::vMemoKeyPress(TControl&, char& key)
{
    // Ctrl+V's character would paste the clipboard unfiltered; Ctrl+Enter's
    // line feed comes after the text was accepted.
    if (key == 0x16 || (key == '\n' && !memoWraps_))
        key = 0;
}

void TEditRk::vSGDblClick(TControl&)
{
    const int row = vSG->Row();
    Accept(row >= 0 && row < vSG->RowCount() ? vSG->Cells(0, row) : AnsiString());
}

void TEditRk::vSGDrawCell(TStringGrid& sender, TCanvas& canvas, int col, int row, const RECT& rect, TGridDrawState)
{
    canvas.Font.Color = TColor(sender.Objects(col, row));
    if (row == sender.Row())
        canvas.BrushColor = kCurrentRow;
    canvas.FillRect(rect);
    canvas.TextOut(rect.left, rect.top, sender.Cells(col, row));
}

void TEditRk::vSGKeyDown(TControl& sender, WORD& key, TShiftState shift)
{
    switch (TransKey(key, shift)) {
    case kkEnter:
        vSGDblClick(sender);
        break;
    case kkEsc:
        Close();
        break;
    default:
        break;
    }
}

void TEditRk::MYesClick(TMenuItem&)
{
    switch (EdMode) {
    case 0: vEditDblClick(*vEdit); break;
    case 1: vMemoDblClick(*vMemo); break;
    case 2: vSGDblClick(*vSG); break;
    default: break;
    }
}

void TEditRk::MNoClick(TMenuItem&) { Close(); }

void TEditRk::mCopyClick(TMenuItem&)
{
    TEdit* from = vEdit->Visible() ? vEdit : static_cast<TEdit*>(vMemo);
    SendMessageW(from->Handle(), WM_COPY, 0, 0);
}

AnsiString TEditRk::PasteText() const
{
    // Without control characters; the clipboard itself stays as it is.
    AnsiString text = Clipboard2Text(false);
    if (vEdit->Visible() && EdKind >= 2)
        std::replace(text.begin(), text.end(), '.', kNumberSeparator);
    return text;
}

bool TEditRk::PasteFits(const AnsiString& addition) const
{
    if (addition.empty())
        return false;
    if (!vEdit->Visible())
        return true;
    return FitsKeyFilter(GetEdTxWithDop(vEdit, addition), EdKind);
}

void TEditRk::mPasteClick(TMenuItem&)
{
    const AnsiString addition = PasteText();
    if (!PasteFits(addition)) {
        MessageBeep(MB_OK);
        return;
    }
    TEdit* into = vEdit->Visible() ? vEdit : static_cast<TEdit*>(vMemo);
    into->ReplaceSel(addition);
}

void TEditRk::PMPopup(TPopupMenu&)
{
    if (!vEdit->Visible())
        return;
    mCopy->SetEnabled(vEdit->SelLength() > 0);
    mPaste->SetEnabled(PasteFits(PasteText()));
}

void TEditRk::Ed_ZVR_POChange(TControl& sender)
{
    auto* edit = dynamic_cast<TEdit*>(&sender);
    if (!edit)
        return;
    const AnsiString text = edit->Text();
    if (text.empty())
        return;
    const char latin = ZvrLatinLetter(text[0]);
    if (!latin)
        return;
    const int start = edit->SelStart(), length = edit->SelLength();
    edit->SetText(AnsiString(1, latin) + text.substr(1));
    edit->SetSel(start, length);
}

namespace {

// Makes the editor for a run of an entry point and destroys it at the end.
class EditorScope {
public:
    explicit EditorScope(TForm* form) : owner_(form ? static_cast<TComponent&>(*form) : *Application)
    {
        EditRk = &TComponent::Make<TEditRk>(owner_);
    }
    ~EditorScope()
    {
        TEditRk* editor = std::exchange(EditRk, nullptr);
        owner_.DestroyComponent(editor);
    }
    EditorScope(const EditorScope&) = delete;
    EditorScope& operator=(const EditorScope&) = delete;

private:
    TComponent& owner_;
};

const TFont* FontOf(const TForm* form) { return form ? &form->Font() : nullptr; }

// Shows the editor until the user cancels or a validator accepts.
bool RunEditor(TEditRk& editor, AnsiString& text, char& kind, bool keepEntered, const TEdValidateEvent& validate,
               void* data, TEdValidateFunc validateFunc)
{
    for (;;) {
        editor.EdResult = 0;
        editor.ShowModal();
        if (keepEntered)
            editor.OrigText = editor.EdText;
        if (editor.EdResult == 0)
            break;
        if (validateFunc) {
            if (validateFunc(kind, editor.EdText, data))
                break;
        } else if (validate) {
            if (validate(kind, editor.EdText, data))
                break;
        } else {
            break;
        }
    }
    if (editor.EdResult == 0)
        return false;
    text = editor.EdText;
    return true;
}

} // namespace

bool uInputPO_ZVR(TForm* form, AnsiString& text, POINT topLeft, POINT bottomRight, TEdValidateEvent validate,
                  void* data, TEdValidateFunc validateFunc)
{
    EditorScope scope(form);
    TEditRk& editor = *EditRk;
    editor.vEdit->OnChange = [&editor](TControl& s) { editor.Ed_ZVR_POChange(s); };
    editor.Init(0, 0, topLeft, bottomRight, text, FontOf(form), nullptr);
    char kind = 0;
    return RunEditor(editor, text, kind, true, validate, data, validateFunc);
}

bool uEditField(TForm* form, AnsiString& text, TypeField type, bool signFlag, POINT topLeft, POINT bottomRight,
                TEdValidateEvent validate, void* data, TEdValidateFunc validateFunc)
{
    char mode = 0, kind = 1;
    switch (type) {
    case 0:
    case 14: kind = 0; break;
    case 1: mode = 1; kind = 0; break;
    case 3:
    case 9:
    case 12: kind = signFlag ? 3 : 2; break;
    default: break;
    }
    EditorScope scope(form);
    TEditRk& editor = *EditRk;
    editor.Init(mode, kind, topLeft, bottomRight, text, FontOf(form), nullptr);
    return RunEditor(editor, text, kind, type == 14, validate, data, validateFunc);
}
