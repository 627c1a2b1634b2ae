#pragma once
// The updater's message dialogs, built in code. They also serve the
// library's standard warning, information, error and yes/no dialogs.
#include "rtl/AnsiString.h"
#include "ui/Form.h"
#include "ui/MsgDlgTypes.h"

#include <memory>

class TMsgForm : public TForm {
public:
    using TForm::TForm;
    void HelpButtonClick(TControl& sender);
    // Where the parts went, for whoever checks the layout.
    class TLabel* Message = nullptr;
    class TImage* IconImage = nullptr;
};

// A dialog built but not shown, owned by the caller, which shows it modally
// and then releases it. The fourth argument is not used.
std::unique_ptr<TMsgForm> CreateMsgForm(const AnsiString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                        int unused = 0);

void ShowErrorBox(const AnsiString& message);
// True when the answer was Yes.
bool AskYesNo(const AnsiString& question);
