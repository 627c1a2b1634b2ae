// The message functions: each shows one box and returns its answer.
#include "messages/DMessages.h"
#include "messages/Zmsg.h"
#include "rtl/Exception.h"
#include "rtl/SysError.h"
#include "ui/CheckBox.h"
#include "ui/Canvas.h"

#include <algorithm>
#include <cstdarg>

// Remembered answers start empty, and GACount 0 makes FindRememberedAnswer find nothing until the
// program fills entries and raises the count.
int GA[GASize][2] = {};
int GACount = 0;

namespace {

constexpr int OffsetWarning = 1000;
constexpr int OffsetQuestion = 2000;
constexpr int OffsetNote = 3000;
constexpr int NumberShown = 999;

// Number 0 stays 0, so its argument text is still the whole message; any other number moves into
// its family's range, e.g. warning 5 becomes 1005.
int WithOffset(int n, int offset) { return n == 0 ? 0 : n + offset; }

// Either both pointers are set or neither: ShowBox tests only Errors and then reads Warnings as
// well.
struct LogFiles {
    const AnsiString* Errors = nullptr;
    const AnsiString* Warnings = nullptr;
};

// Builds the box, makes its text, shows it; the box is the caller's to read.
int ShowBox(TDMessages& box, const AnsiString& args, int number, LogFiles log = {})
{
    // The text is made before the box is shown, and the modal result is passed back so that AskYes
    // can compare it with mrOk.
    box.MsgText = creat_msg(args, number);
    if (log.Errors) {
        box.bLog = true;
        box.PrtErr = *log.Errors;
        box.PrtWar = *log.Warnings;
    }
    return box.ShowModal();
}

void ShowOnly(int kind, const AnsiString& args, int number, LogFiles log = {})
{
    // The third argument true is the normal style; only AskYes passes false, for OutSelRepeat's
    // alarm style.
    TDMessages box(nullptr, kind, true);
    ShowBox(box, args, number, log);
}

bool AskYes(bool normalStyle, const AnsiString& args, int n, LogFiles log = {})
{
    TDMessages box(nullptr, mkQuestion, normalStyle);
    // Only mrOk counts as yes; any other result, closing the box included, is no.
    return ShowBox(box, args, WithOffset(n, OffsetQuestion), log) == mrOk;
}

} // namespace

void OutErr(const AnsiString& args, int n)
{
    // Error numbers get no offset, and 999 means the failure was already shown, so nothing
    // appears.
    if (n != NumberShown)
        ShowOnly(mkError, args, n);
}

void OutErr(const Exception* e)
{
    // A null exception shows nothing. The message carries the arguments and the help context
    // carries the number, in the same form SetError raises them.
    if (e && e->HelpContext != NumberShown)
        ShowOnly(mkError, e->Message, e->HelpContext);
}

void OutErrLog(const AnsiString& args, int n, const AnsiString& errorsFile, const AnsiString& warningsFile)
{
    if (n != NumberShown)
        ShowOnly(mkError, args, n, {&errorsFile, &warningsFile});
}

void OutWar(const AnsiString& args, int n) { ShowOnly(mkWarning, args, WithOffset(n, OffsetWarning)); }

void OutWarLog(const AnsiString& args, int n, const AnsiString& errorsFile, const AnsiString& warningsFile)
{
    ShowOnly(mkWarning, args, WithOffset(n, OffsetWarning), {&errorsFile, &warningsFile});
}

void OutInfo(const AnsiString& args, int n) { ShowOnly(mkInformation, args, WithOffset(n, OffsetNote)); }

void OutInfoLog(const AnsiString& args, int n, const AnsiString& errorsFile, const AnsiString& warningsFile)
{
    ShowOnly(mkInformation, args, WithOffset(n, OffsetNote), {&errorsFile, &warningsFile});
}

bool OutInfoAsk(const AnsiString& args, int n)
{
    TDMessages box(nullptr, mkWarningCheck, true);
    ShowBox(box, args, WithOffset(n, OffsetWarning));
    // The modal result is ignored: only the check box counts, and it is read after ShowModal
    // returns while the box still exists in this scope.
    return box.Ask->Checked();
}

bool FindRememberedAnswer(int n, bool* answer)
{
    // Clamping keeps a negative or oversized count inside the table, e.g. GACount 15 reads only
    // the 10 entries.
    const int count = std::clamp(GACount, 0, GASize);
    for (int i = 0; i < count; ++i) {
        if (GA[i][0] != n)
            continue;
        // The first entry with number n decides: an answer of 0 ends the search as not remembered,
        // even if a later entry for n holds an answer.
        if (GA[i][1] == 0)
            return false;
        if (answer)
            *answer = GA[i][1] == 1;
        return true;
    }
    return false;
}

bool OutSel(const AnsiString& args, int n)
{
    bool answer = false;
    // A remembered answer is returned without showing any box.
    if (FindRememberedAnswer(n, &answer))
        return answer;
    return AskYes(true, args, n);
}

bool OutSelRepeat(const AnsiString& args, int n) { return AskYes(false, args, n); }

bool OutSelLog(const AnsiString& args, int n, const AnsiString& errorsFile, const AnsiString& warningsFile)
{
    // Unlike OutSel, this never looks at the remembered answers.
    return AskYes(true, args, n, {&errorsFile, &warningsFile});
}

int SelVarAnswer(const AnsiString& args, int n)
{
    TDMessages box(nullptr, mkThreeAnswers, true);
    ShowBox(box, args, WithOffset(n, OffsetQuestion));
    return box.VarAnswer;
}

int SelVarAnswerForOVD(const AnsiString& args, int n)
{
    TDMessages box(nullptr, mkThreeWay, true);
    ShowBox(box, args, WithOffset(n, OffsetQuestion));
    return box.OVDAnswer;
}

int OutSelVar(const AnsiString& args, ...)
{
    TDMessages box(nullptr, mkChoiceList, true);
    va_list numbers;
    va_start(numbers, args);
    try {
        // Numbers are read as int until one below 1, and they get no offset. The caller must end
        // the list with such a number, because va_arg cannot tell where the arguments stop.
        for (int n = va_arg(numbers, int); n >= 1; n = va_arg(numbers, int)) {
            // The choice goes into ChoiceList only after its text is made, so a throwing creat_msg
            // releases the half-made choice through the unique_ptr.
            auto choice = std::make_unique<SMsgChoice>();
            choice->Text = creat_msg(args, n);
            box.ChoiceList.push_back(choice.release());
        }
    } catch (...) {
        // va_end must run on the exception path as well as on the normal one.
        va_end(numbers);
        throw;
    }
    va_end(numbers);
    // With no choices, -1 is returned without showing the box.
    if (box.ChoiceList.empty())
        return -1;
    return box.ShowModal() == mrOk ? box.ChoiceIndex : -1;
}

int zRestNo(const AnsiString& text) { return MRestNo(text); }

int OutTxtCheckYesNo(const AnsiString& text, const AnsiString& checkText)
{
    TDMessages box(nullptr, mkQuestionCheck, true);
    box.MsgText = text;
    if (checkText.empty()) {
        box.Ask->SetVisible(false);
    } else {
        TCanvas canvas = TCanvas::ForWindow(box.Handle());
        canvas.Font = box.TextFont();
        // margin is the check box's width beyond the text of its present caption. It is measured
        // before the caption changes, so the new width keeps the same room around the new text.
        const int margin = box.Ask->Width() - canvas.TextWidth(box.Ask->Caption());
        SetCaptionText(box.Ask, checkText);
        box.Ask->SetWidth(canvas.TextWidth(checkText) + margin);
        // The box is centred horizontally, and its left edge is held at 0 when it is wider than
        // the dialog.
        box.Ask->SetLeft(std::max(0, (box.Width() - box.Ask->Width()) / 2));
    }
    // The result packs yes into bit 0 and the ticked check box into bit 1.
    return box.ShowYesAndAsk();
}

void OutUnDefError(const AnsiString& text)
{
    // The last error is read first, before any other call can change it.
    const DWORD code = GetLastError();
    const AnsiString system = code != 0 ? SysErrorMessage(code) : AnsiString();
    // If the error is 0 or its system text is empty, the text is shown alone; otherwise it becomes
    // text + "#(" + system text + ")", with "#" breaking the line. It is shown as error 99, which
    // is free text.
    OutErr(system.empty() ? text : text + "#(" + system + ")", 99);
}
