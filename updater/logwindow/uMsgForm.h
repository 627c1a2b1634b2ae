#pragma once
// The updater's message dialogs, built in code. They also serve the
// library's standard warning, information, error and yes/no dialogs.
#include "rtl/AnsiString.h"
#include "ui/Form.h"
#include "ui/MsgDlgTypes.h"

#include <functional>
#include <memory>
#include <vector>

class TMsgForm : public TForm {
public:
    using TForm::TForm;
    void HelpButtonClick(TControl& sender);
    // Where the parts went, for whoever checks the layout.
    class TControl* Message = nullptr;
    class TImage* IconImage = nullptr;
};

// The message's lines as the dialog draws them: the text broken at its
// line breaks and, where a line is wider than maxWidth, at a blank (the
// blanks there are dropped), or within a word that alone is wider; a tab
// goes to the next multiple of eight characters. `width` measures a piece.
std::vector<WideString> WrapMessageLines(const WideString& text, int maxWidth,
                                         const std::function<int(const WideString&)>& width);

// A dialog built but not shown, owned by the caller, which shows it modally
// and then releases it. The fourth argument is not used.
std::unique_ptr<TMsgForm> CreateMsgForm(const AnsiString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                        int unused = 0);

void ShowErrorBox(const AnsiString& message);
// True when the answer was Yes.
bool AskYesNo(const AnsiString& question);
