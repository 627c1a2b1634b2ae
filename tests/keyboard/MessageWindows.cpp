/*
 * Builds a message box of the given kind from a text, choices and protocol files, shows it modally
 * and turns its outcome into a readable string; ViewerLines reads back what the protocol viewer
 * holding the keyboard target shows.
 */
#include "MessageWindows.h"

#include "KeyScript.h"
#include "messages/DMessages.h"
#include "messages/ViewPrt.h"
#include "rtl/StrUtils.h"
#include "ui/CheckBox.h"
#include "ui/RichEdit.h"

AnsiString AnswerOfMessageBox(int kind, bool normalStyle, const AnsiString& text,
                              const std::vector<AnsiString>& choices, const AnsiString& errorsFile,
                              const AnsiString& warningsFile)
{
    TDMessages box(nullptr, kind, normalStyle);
    box.MsgText = text;
    for (const AnsiString& c : choices) {
        auto* choice = new SMsgChoice;
        choice->Text = c;
        box.ChoiceList.push_back(choice);
    }
    // Protocol viewing is switched on only when at least one file is named.
    if (!errorsFile.empty() || !warningsFile.empty()) {
        box.bLog = true;
        box.PrtErr = errorsFile;
        box.PrtWar = warningsFile;
    }
    AnsiString answer = "result " + IntToStr(box.ShowModal());
    if (kind == mkThreeAnswers)
        answer += ", answer " + IntToStr(box.VarAnswer);
    if (kind == mkThreeWay)
        answer += ", answer " + IntToStr(box.OVDAnswer);
    if (kind == mkChoiceList)
        answer += ", choice " + IntToStr(box.ChoiceIndex);
    // A tick counts only while the Ask box is visible.
    if (box.Ask->Visible() && box.Ask->Checked())
        answer += ", ticked";
    return answer;
}

std::vector<AnsiString> ViewerLines()
{
    std::vector<AnsiString> lines;
    // The viewer is found from the root window of the keyboard target; any other window leaves the
    // result empty.
    if (auto* viewer = dynamic_cast<TViewPrt*>(TControl::FromHandle(GetAncestor(KeyTarget(), GA_ROOT)))) {
        const TStringList text = viewer->LTxt->Lines();
        for (int i = 1; i < text.Count(); ++i) // after the title line
            lines.push_back(text[i]);
    }
    return lines;
}
