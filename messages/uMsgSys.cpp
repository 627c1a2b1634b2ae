/*
 * Shows ready texts in the updater's message form with one OK button, or through its error box and
 * yes/no question, and takes from each bilingual pair the text that LangIF selects. The critical
 * error builds its own form rather than using the error box, so that it can set its language's
 * caption.
 */
#include "messages/uMsgSys.h"

#include "messages/Utslang.h"
#include "updater/logwindow/uMsgForm.h"

const char* const CritErrCaptions[2] = {"Критична помилка!", "Критическая ошибка!"};

// Any value of LangIF other than 1 gives index 0, the Ukrainian text.
int LangIFIndex() { return LangIF == 1 ? 1 : 0; }

namespace {

// The form is shown modally, so the call returns only after OK is pressed or the form is closed.
void ShowOk(const AnsiString& text, TMsgDlgType type) { CreateMsgForm(text, type, {mbOK}, 0)->ShowModal(); }

} // namespace

void X_Warn(const AnsiString& text) { ShowOk(text, mtWarning); }
void X_Info(const AnsiString& text) { ShowOk(text, mtInformation); }
void X_Err(const AnsiString& text) { ShowErrorBox(text); }
bool X_YesNo(const AnsiString& text) { return AskYesNo(text); }

void Simple_Warn(const char* const* texts) { X_Info(texts[LangIFIndex()]); }
bool Simple_YesNo(const char* const* texts) { return X_YesNo(texts[LangIFIndex()]); }
void Simple_Err(const char* const* texts) { X_Err(texts[LangIFIndex()]); }

void Simple_Err(const char* const* texts, const AnsiString& extra)
{
    X_Err(AnsiString(texts[LangIFIndex()]) + "\n" + extra);
}

void Simple_CritErr(const char* const* texts, const AnsiString& extra)
{
    // The text and extra are joined by a line feed, the same as in the two-argument Simple_Err.
    auto form = CreateMsgForm(AnsiString(texts[LangIFIndex()]) + "\n" + extra, mtError, {mbOK}, 0);
    form->SetCaption(CritErrCaptions[LangIFIndex()]);
    form->ShowModal();
}

// The framework's own scaling and scrolling of forms do not exist here:
// the form is as it is built.
TXMsgForm::TXMsgForm(TComponent* owner) : TForm(owner) {}
