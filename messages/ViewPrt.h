#pragma once
// The protocol viewer: a protocol file (errors or warnings, 8-bit text in
// code page 1251) shown read-only under a title line, with buttons to
// switch between the errors file and the warnings file, to print and to
// leave. The message box opens it from its view button. It opens with the
// keyboard in the text; Tab goes on through the buttons in their order,
// Enter presses the focused one, Escape leaves as "Вихід" does.
#include "rtl/AnsiString.h"
#include "ui/Form.h"

#include <functional>

class TBevelPanel;
class TButton;
class TRichEdit;

class TViewPrt : public TForm {
public:
    explicit TViewPrt(TComponent* owner);
    AnsiString ClassName() const override { return "TViewPrt"; }

    TBevelPanel* Panel1 = nullptr;
    TRichEdit* LTxt = nullptr;
    TBevelPanel* Panel2 = nullptr;
    TButton* kWar = nullptr;
    TButton* kErr = nullptr;
    TButton* kExit = nullptr;
    TButton* Button1 = nullptr; // print

    AnsiString PrtWar; // the warnings file
    AnsiString PrtErr; // the errors file
    AnsiString PrtCur; // the file shown now

    // Shows one file under its title line, the caret at the start. A file
    // that cannot be read raises EFOpenError (or EReadError).
    void StartView(const AnsiString& path);
    // The first view: hides the switch buttons unless both files are named,
    // then shows the errors file (the warnings file when no errors file is
    // named). Raises as StartView. Runs when the viewer is first shown,
    // unless its opener ran it already.
    void FormShow();
    void kErrClick();
    void kWarClick();
    void kExitClick();
    void Button1Click();

private:
    void FormCreate();
    // A switch to a file that has gone since: a notice, the view stays.
    void SwitchTo(const AnsiString& path);
    bool shown_ = false;
};

// The viewer open now (set and cleared by the message box that opened it).
extern TViewPrt* ViewPrt;
// The print hook: the text control and the file shown. Nothing in the
// library sets it; while it is empty the print button is hidden.
using TPrintPrt = std::function<void(TRichEdit* text, const AnsiString& path)>;
extern TPrintPrt PrintPrt;
