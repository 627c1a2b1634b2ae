#pragma once
// A memo in the system's rich-edit window, used for plain text: the same
// lines, text and selection as a memo, no length limit of the window class,
// and a background that follows its colour (the parent's while ParentColor
// is set). It keeps its selection and place when the focus leaves and
// comes back, by Tab too (a dialog would select the whole text).
#include "ui/Memo.h"

class TRichEdit : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyColour();
};
