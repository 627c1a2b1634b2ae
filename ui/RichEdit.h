#pragma once
// A memo in the system's rich-edit window: the same lines, text and
// selection as a memo (only plain text is used).
#include "ui/Memo.h"

class TRichEdit : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;
};
