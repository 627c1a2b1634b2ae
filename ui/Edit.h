#pragma once
// A one-line edit field. OnChange fires after every change of its text,
// by the user or by code.
#include "ui/Control.h"

struct TEditArgs {
    TControlArgs Control; // its Caption is the text
    int MaxLength = 0;
    bool ReadOnly = false;
};

class TEdit : public TControl {
public:
    using CreateArgs = TEditArgs;
    explicit TEdit(TComponent* owner, const TEditArgs& args = {})
        : TControl(owner, args.Control), MaxLength(args.MaxLength), ReadOnly(args.ReadOnly)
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

    TNotifyEvent OnChange;

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;
};
