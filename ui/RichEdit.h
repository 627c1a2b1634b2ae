#pragma once
// A memo in the system's rich-edit window, used for plain text: the same
// lines, text and selection as a memo, no length limit of the window class,
// and a background that follows its colour (the parent's while ParentColor
// is set).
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
