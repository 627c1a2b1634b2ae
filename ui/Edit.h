#pragma once
// A one-line edit field. OnChange fires after every change of its text,
// by the user or by code; OnDblClick after a double click (the word under
// the mouse is selected first).
#include "ui/Control.h"

struct TEditArgs {
    TControlArgs Control; // its Caption is the text
    int MaxLength = 0;
    bool ReadOnly = false;
    bool Border = true; // a sunken edge; false: none (a field laid over a cell)
};

class TEdit : public TControl {
public:
    using CreateArgs = TEditArgs;
    explicit TEdit(TComponent* owner, const TEditArgs& args = {})
        : TControl(owner, args.Control), MaxLength(args.MaxLength), ReadOnly(args.ReadOnly), Border(args.Border)
    {
        SetColor(clWindow);
    }

    AnsiString Text() const;
    void SetText(const AnsiString& text) { SetCaption(text); }
    // The start of the selection (the caret when nothing is selected), in
    // characters; 0 before the window exists.
    int SelStart() const;
    // The length of the selection, 0 for none.
    int SelLength() const;
    // Selects length characters from start (a caret at start for 0).
    void SetSel(int start, int length);
    int MaxLength = 0; // 0: no limit; applies when the window is made
    bool ReadOnly = false;
    bool Border = true; // applies when the window is made
    // Replaces the selection (or inserts at the caret) as typing would:
    // one change notice, undoable.
    void ReplaceSel(const AnsiString& text);

    TNotifyEvent OnChange;
    TNotifyEvent OnDblClick;

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
