#pragma once
// A push button. A click fires OnClick and, when the button has a modal
// result, ends its modal form with it.
#include "ui/Control.h"
#include "ui/MsgDlgTypes.h"

class TButton : public TControl {
public:
    explicit TButton(TComponent* owner) : TControl(owner) { SetParentColor(true); }
    ~TButton() override;

    TModalResult ModalResult = mrNone;
    // Enter presses the default button of its form, Escape the cancel button.
    void SetDefault(bool value);
    void SetCancel(bool value);
    // An icon shown beside the caption; the button owns it from now on.
    void SetIcon(HICON icon);
    void Click();

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;

private:
    class TForm* OwningForm() const;
    bool default_ = false;
    HICON icon_ = nullptr;
};
