#pragma once
// A rich edit control used for plain text: lines of 8-bit text (code page
// 1251) shown unwrapped with both scroll bars, read-only when asked. Its
// background follows its colour (the parent's while ParentColor is set).
#include "ui/Control.h"

struct TRichEditArgs {
    TControlArgs Control;
    bool ReadOnly = false;
};

class TRichEdit : public TControl {
public:
    using CreateArgs = TRichEditArgs;
    explicit TRichEdit(TComponent* owner, const TRichEditArgs& args = {});

    // The whole text, lines ended by CR LF (the last line without).
    AnsiString Text() const;
    void SetText(const AnsiString& text);
    void Clear() { SetText(""); }
    int LineCount() const;
    AnsiString Line(int i) const;
    // The caret: its position in characters from the start of the text.
    int SelStart() const;
    void SetSelStart(int pos);

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyColour();
    bool readOnly_;
    AnsiString textToBe_; // until the window exists
};
