#pragma once
// The in-place field editor: a borderless modal form laid exactly over a
// rectangle of another form (a cell of a table, a field of a document) in
// which the user edits one value: a one-line edit with the numeric key
// filters, a memo for longer text, or a list of choices. Enter (or a
// double click, or "Зберегти") accepts, Esc ("Не зберігати") cancels.
// uInputPO_ZVR and uEditField open it for a caller, show it again while the
// caller's validator refuses the text, and hand the accepted text back.
#include "rtl/AnsiString.h"
#include "rtl/StringList.h"
#include "ui/Form.h"

#include <cstdint>
#include <functional>
#include <windows.h>

class TCanvas;
class TEdit;
class TMemo;
class TMenuItem;
class TPopupMenu;
class TStringGrid;
struct TGridDrawState;

// A caller's test of an accepted text: true accepts it and ends the
// editing, false shows the editor again. kind carries the field's key
// filter kind (see uEditField) or a value the caller keeps between passes;
// the text may be changed. TEdValidateEvent is bound to an object,
// TEdValidateFunc is a plain function.
using TEdValidateEvent = std::function<bool(char& kind, AnsiString& text, void* data)>;
using TEdValidateFunc = bool (*)(char& kind, AnsiString& text, void* data);

// Field types of the package: 0 text (edit), 1 long text (memo), 3, 9 and
// 12 numbers (with a sign when asked), 14 text shown again as refused; any
// other type takes digits only.
using TypeField = int;

class TEditRk : public TForm {
public:
    explicit TEditRk(TComponent* owner);
    ~TEditRk() override;
    AnsiString ClassName() const override { return "TEditRk"; }

    TEdit* vEdit = nullptr;
    TMemo* vMemo = nullptr;
    TStringGrid* vSG = nullptr;
    TPopupMenu* PM = nullptr;
    TMenuItem* MYes = nullptr;
    TMenuItem* MNo = nullptr;
    TMenuItem* mCopy = nullptr;
    TMenuItem* mPaste = nullptr;

    AnsiString OrigText; // shown when the editor opens; tells a changed text
    AnsiString EdText;   // the accepted text
    // Key filter of the edit: 0 any text, 1 digits, 2 digits and one
    // decimal separator, 3 and above also a leading minus. For the memo 4
    // asks for the memo's own Enter to accept (Init makes it 0).
    char EdKind = 0;
    char EdMode = 0;   // 0 edit, 1 memo, 2 choice grid
    int EdResult = 0;  // 0 cancelled, 1 accepted unchanged, 2 accepted changed
    int CaretPos = 0;  // not 0: the caret goes there instead of selecting all

    // Lays the editor over the screen rectangle and prepares the control of
    // the mode with the font; list gives the choices of mode 2 (each
    // string's object is its text colour).
    void Init(char mode, char kind, POINT topLeft, POINT bottomRight, const AnsiString& text, const TFont* font,
              const TStringList* list);
    // Change handler of a code field: a Cyrillic first letter becomes the
    // Latin letter on its key (ZvrLatinLetter).
    void Ed_ZVR_POChange(TControl& sender);

    void FormCreate(TControl& sender);
    void FormShow();
    void vEditDblClick(TControl& sender);
    void vEditKeyDown(TControl& sender, WORD& key, TShiftState shift);
    void vEditKeyPress(TControl& sender, char& key);
    void vMemoDblClick(TControl& sender);
    void vMemoKeyDown(TControl& sender, WORD& key, TShiftState shift);
    void vMemoKeyPress(TControl& sender, char& key);
    void vSGDblClick(TControl& sender);
    void vSGDrawCell(TStringGrid& sender, TCanvas& canvas, int col, int row, const RECT& rect, TGridDrawState state);
    void vSGKeyDown(TControl& sender, WORD& key, TShiftState shift);
    void PMPopup(TPopupMenu& sender);
    void MYesClick(TMenuItem& sender);
    void MNoClick(TMenuItem& sender);
    void mCopyClick(TMenuItem& sender);
    void mPasteClick(TMenuItem& sender);

    // The memo's text as the user left it: the text shown unchanged when
    // the memo was not touched, otherwise its lines with "#" at each break.
    AnsiString MemoValue() const;
    // What a paste would insert (the clipboard's text without control
    // characters; for numbers '.' becomes ',') and whether the edit may
    // take it.
    AnsiString PasteText() const;
    bool PasteFits(const AnsiString& addition) const;

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void BuildComponents();
    void Accept(const AnsiString& value);
    void Cancel();
    bool EndsWithComma(const AnsiString& text) const;
    // A number field (EdKind 2 and above) takes only what DStrToFloat reads.
    bool ReadsAsNumber(const AnsiString& text) const;
    // Accepts the edit's value, or shows why not and stays open: message
    // 22 for a trailing separator (when trailingChecked), 26 for a number
    // field's text that is no number.
    void AcceptEdit(const AnsiString& value, bool trailingChecked);
    // Esc, Ctrl+V and Shift+Insert in the edit and the memo; true when taken.
    bool EditingKey(uint16_t code, WORD& key);
    AnsiString memoShown_;  // the memo's text as FormShow left it
    bool memoWraps_ = false; // the memo's own Enter accepts
};

// The editor while an entry point runs, null otherwise.
extern TEditRk* EditRk;

// Edits a code field whose first letter must be Latin. True when the user
// accepted a text that the validator (validateFunc first, else validate;
// none: any text) let pass; text then holds it. topLeft and bottomRight
// are screen points.
bool uInputPO_ZVR(TForm* form, AnsiString& text, POINT topLeft, POINT bottomRight, TEdValidateEvent validate,
                  void* data, TEdValidateFunc validateFunc);
// Edits a field of the type (see TypeField); signFlag lets numbers take a
// leading minus. The validators get the field's key filter kind. A number
// field works with ',' whatever the process's separator was (it sets it
// to ',', as the number routines do) and hands back only a text that
// DStrToFloat reads, the caller's own unchanged text included.
bool uEditField(TForm* form, AnsiString& text, TypeField type, bool signFlag, POINT topLeft, POINT bottomRight,
                TEdValidateEvent validate, void* data, TEdValidateFunc validateFunc);

// The Latin capital on the key of the Russian keyboard that types the
// Cyrillic letter c (code page 1251, either case; "І" and "і" share "Ы");
// 0 for any other character.
char ZvrLatinLetter(char c);
