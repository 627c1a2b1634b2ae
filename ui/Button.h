#pragma once
// A push button. A click fires OnClick and, when the button has a modal
// result, ends its modal form with it. While it has the focus it is drawn
// as the default and Enter presses it (its form sees to that).
#include "ui/Control.h"
#include "ui/Gdi.h"
#include "ui/MsgDlgTypes.h"

struct TButtonArgs {
    TControlArgs Control;
    TModalResult ModalResult = mrNone;
    bool Default = false; // Enter presses it
    bool Cancel = false;  // Escape presses it
    bool TabStop = true;  // Tab stops at it
};

class TButton : public TControl {
public:
    using CreateArgs = TButtonArgs;
    explicit TButton(TComponent* owner, const TButtonArgs& args = {});
    ~TButton() override;

    TModalResult ModalResult = mrNone;
    // Enter presses the default button of its form, Escape the cancel button.
    void SetDefault(bool value);
    void SetCancel(bool value);
    // An icon shown beside the caption; the button owns it from now on.
    void SetIcon(OwnedIcon icon);
    void Click();

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void AfterConstruction() override;
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;

private:
    class TForm* OwningForm() const;
    bool default_ = false;
    bool cancelToBe_ = false;
    bool tabStop_ = true;
    OwnedIcon icon_;
};
