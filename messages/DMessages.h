#pragma once
// The library's message box: an error, question, warning or information
// text beside a 64 x 64 picture, one to three buttons, a check box or a
// list of choices, and for the protocol variants a button that opens the
// protocol viewer. It sizes itself to its text on show and keeps itself on
// top of every window (a one-second timer lifts it). The alarm style is
// red with bold white text.
//
// Made by the message functions (Zmsg.h): construct, set MsgText (and the
// other fields the kind reads), ShowModal, read the answer, delete.
#include "messages/Format_text.h"
#include "rtl/AnsiString.h"
#include "ui/Form.h"
#include "ui/ImageList.h"

#include <memory>
#include <vector>

class TButton;
class TCheckBox;
class TImage;
class TRadioButton;
class TTimer;

// Kinds of the box.
enum : int {
    mkError = 0,
    mkQuestion = 1,
    mkWarning = 2,
    mkThreeAnswers = 3,
    mkQuestionCheck = 4,
    mkInformation = 5,
    mkChoiceList = 6,
    mkWarningCheck = 7,
    mkThreeWay = 8,
};

// One choice of a choice-list box. The caller makes it; the box owns it
// from the moment it is in ChoiceList and deletes it.
struct SMsgChoice {
    SMsgChoice() = default;
    ~SMsgChoice();
    SMsgChoice(const SMsgChoice&) = delete;
    SMsgChoice& operator=(const SMsgChoice&) = delete;

    int LineCount = 0;
    int TextHeight = 0;
    TLineTable Lines;
    TRadioButton* Radio = nullptr; // made and owned by the box
    AnsiString Text;
};

class TDMessages : public TForm {
public:
    TDMessages(TComponent* owner, int kind, bool normalStyle);
    ~TDMessages() override;
    AnsiString ClassName() const override { return "TDMessages"; }

    TTimer* Timer = nullptr;
    TImage* Image = nullptr;
    TImageList ImageList{64, 64, 8, 0};
    TButton* btYes = nullptr;
    TButton* btWatchExit = nullptr;
    TButton* btNoWatch = nullptr;
    TCheckBox* Ask = nullptr;

    int BlockShift = 0;
    int BlockHeight = 0;
    int LineCount = 0;
    int ChoiceIndex = 0;
    TLineTable Lines;
    int ChoiceGap = 0;
    bool bLog = false;
    bool bCenter = true;
    std::vector<SMsgChoice*> ChoiceList;
    AnsiString MsgText;
    AnsiString PrtErr;
    AnsiString PrtWar;
    int Kind;
    bool bNormalStyle;
    TControl* ControlTop = nullptr; // the first control of the control block
    int VarAnswer = 0;
    int OVDAnswer = 0;

    // Shows the box modally; bit 0: it ended with "&Так", bit 1: Ask is
    // shown and ticked.
    int ShowYesAndAsk();

    void FormCreate();
    // Lays the box out for its text; runs whenever the box is shown.
    void FormShow();
    void FormPaint(TCanvas& canvas);
    void btYesClick();
    void btWatchExitClick();
    void btNoWatchClick();
    void ChoiceRadioClick(TControl& sender);
    // The left edge of the text: the picture's width and its margin twice.
    int LeftMargin() const;
    // The first visible button in the tab order: the one with the focus
    // when the box shows.
    TButton* FirstButton() const;
    // The font the box writes its text in.
    TFont TextFont() const;

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    int LayoutChoices(TCanvas& canvas);
    void PaintChoices(TCanvas& canvas, int top);
    TRadioButton* CreateChoiceRadio(int index);
    // Where a choice's text begins: right of its radio button, with room
    // for the focus frame and a free pixel before the text.
    int ChoiceTextLeft(const SMsgChoice& choice) const;
    // The focus mark of a choice: a dotted frame round its text, clear of it.
    void DrawChoiceFocus(TCanvas& canvas, const SMsgChoice& choice, int left, int top);
    // Ends the modal state with the cancel result.
    void CloseBox();
    bool choicesPlaced_ = false;
};

// A control's caption from an 8-bit text.
void SetCaptionText(TControl* control, const AnsiString& text);

// The text unchanged in a question box with the check box; bit 0: "&Так"
// pressed, bit 1: the check box ticked.
int MRestNo(const AnsiString& text);

// The box's colours.
inline constexpr TColor clMsgSkyBlue = RGB(166, 202, 240);
