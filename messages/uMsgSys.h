#pragma once
// Plain dialogs of the library with a ready text (no message number): a
// warning, an information, an error and a yes/no question, made by the
// updater's message dialog. The Simple_ variants take a bilingual pair of
// texts (0 Ukrainian, 1 Russian) and show the one of LangIF.
#include "rtl/AnsiString.h"
#include "ui/Form.h"

void X_Warn(const AnsiString& text);
void X_Info(const AnsiString& text);
void X_Err(const AnsiString& text);
// True for Yes; No, Escape and the close box give false.
bool X_YesNo(const AnsiString& text);

// An information dialog (not a warning).
void Simple_Warn(const char* const* texts);
bool Simple_YesNo(const char* const* texts);
void Simple_Err(const char* const* texts);
// The text, a line feed and extra.
void Simple_Err(const char* const* texts, const AnsiString& extra);
// The same under the critical-error caption.
void Simple_CritErr(const char* const* texts, const AnsiString& extra);

// The critical-error captions, Ukrainian and Russian.
extern const char* const CritErrCaptions[2];
// Which of a bilingual pair LangIF takes: Russian only for 1.
int LangIFIndex();

// An empty form for a dialog built in code. Nothing in the library makes one.
class TXMsgForm : public TForm {
public:
    explicit TXMsgForm(TComponent* owner);
    ~TXMsgForm() override = default;
};
