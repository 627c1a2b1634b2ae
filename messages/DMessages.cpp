/*
 * Builds and runs the package's modal message box: one form whose three buttons, check box and
 * picture are rearranged by the message kind, with the text laid out when the form is shown and
 * drawn on each paint. The constructor sets a single-button layout and then lets the kind's switch
 * change captions, handlers, widths and visibility. FormShow sets the caption, measures the text
 * or the choice list, lifts the controls by BlockShift and shrinks the form to fit. WndProc sends
 * WM_PAINT to FormPaint. The three-button kinds answer in VarAnswer or OVDAnswer, the questions
 * through ShowModal's result and the check box.
 */
#include "messages/DMessages.h"

#include "messages/Utscale.h"
#include "messages/ViewPrt.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CheckBox.h"
#include "ui/Image.h"
#include "ui/RadioButton.h"
#include "ui/ShowMessage.h"
#include "ui/Timer.h"

#include <algorithm>

namespace {

// A stock icon of the system at 64 x 64 (drawn up from a smaller one where
// the system has none that large).
OwnedIcon StockIcon(LPCWSTR id)
{
    // When the 64 x 64 load fails, the default-size icon is copied, so OwnedIcon holds an icon of
    // its own rather than the system's shared one.
    HICON icon = HICON(LoadImageW(nullptr, id, IMAGE_ICON, 64, 64, 0));
    if (!icon)
        icon = CopyIcon(LoadIconW(nullptr, id));
    return OwnedIcon(icon);
}

// The eight pictures: error, question, warning, information, then the same
// on a white disc that stands out on the alarm style's red.
void AddMessagePictures(TImageList& list)
{
    // The order gives the picture numbers the constructor uses: 0 error, 1 question, 2 warning, 3
    // information, and 4 to 7 the same on the disc.
    static const LPCWSTR ids[4] = {IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK};
    for (LPCWSTR id : ids)
        list.AddIcon(StockIcon(id).Get());
    // Pixels of this key colour become transparent when the bitmap is added masked, so only the
    // disc shows.
    constexpr COLORREF key = RGB(255, 0, 255);
    for (LPCWSTR id : ids) {
        OwnedBitmap picture = CreateBitmap32(64, 64);
        MemoryDC dc;
        {
            // The block ends the selections before AddMasked, so the bitmap is out of the memory
            // DC by the time the list takes it.
            SelectedObject bitmap(dc.Get(), picture.Get());
            RECT all{0, 0, 64, 64};
            FillRect(dc.Get(), &all, CachedBrush(key));
            SelectedObject brush(dc.Get(), GetStockObject(WHITE_BRUSH));
            SelectedObject pen(dc.Get(), GetStockObject(WHITE_PEN));
            Ellipse(dc.Get(), 0, 0, 64, 64);
            OwnedIcon icon = StockIcon(id);
            // A 48-pixel icon at 8, 8 leaves a white ring 8 pixels wide on the 64-pixel disc.
            DrawIconEx(dc.Get(), 8, 8, icon.Get(), 48, 48, 0, nullptr, DI_NORMAL);
        }
        list.AddMasked(picture.Get(), key);
    }
}

constexpr int DesignClientWidth = 342;
constexpr int DesignClientHeight = 166;

// The form's outer width, also before its window exists (the design's).
int OuterWidth(const TForm& form)
{
    // Before the window exists, the width is the design client width plus the frame of a captioned
    // tool window, so the choice list can place a button against the right edge while still in the
    // constructor.
    if (form.HandleAllocated())
        return form.Width();
    RECT r{0, 0, DesignClientWidth, 0};
    AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW);
    return r.right - r.left;
}

// A choice's focus frame: its line and a free pixel on each side of the text.
constexpr int kChoiceFocusRoom = 2;

} // namespace

SMsgChoice::~SMsgChoice()
{
    // The radio was made with the box as its owner and is destroyed through that owner; a choice
    // whose radio was never made is skipped.
    if (Radio && Radio->Owner())
        Radio->Owner()->DestroyComponent(Radio);
}

void SetCaptionText(TControl* control, const AnsiString& text)
{
    if (control)
        control->SetCaption(text);
}

TDMessages::TDMessages(TComponent* owner, int kind, bool normalStyle)
    : TForm(owner, {.Name = "DMessages", .Caption = "DMessages", .ClientWidth = DesignClientWidth,
                    .ClientHeight = DesignClientHeight,
                    .BorderStyle = bsToolWindow, .Position = poScreenCenter}),
      Kind(kind), bNormalStyle(normalStyle)
{
    {
        TComponent::LoadingScope loading(*this);
        SetColor(clMsgSkyBlue);
        SetFont(TFont{.Name = "MS Sans Serif"});
        FormStyle = fsStayOnTop;
        KeyPreview = true;
        Timer = &Make<TTimer>(*this, 1000u, true);
        Image = &Make<TImage>(*this, {.Control = {.Parent = this, .Name = "Image", .Left = 16, .Top = 36, .Width = 64, .Height = 64},
                                      .Stretch = true});
        AddMessagePictures(ImageList);
        btYes = &Make<TButton>(*this, {.Control = {.Parent = this, .Name = "btYes", .Left = 16, .Top = 136, .Width = 50, .Height = 20, .Caption = "&Так"},
                                       .ModalResult = mrOk});
        btWatchExit = &Make<TButton>(*this, {.Control = {.Parent = this, .Name = "btWatchExit", .Left = 133, .Top = 136, .Width = 75, .Height = 20,
                                                         .Caption = "&Перегляд", .Visible = false}});
        btNoWatch = &Make<TButton>(*this, {.Control = {.Parent = this, .Name = "btNoWatch", .Left = 276, .Top = 136, .Width = 50, .Height = 20, .Caption = "&Ні"}});
        Ask = &Make<TCheckBox>(*this, {.Control = {.Parent = this, .Name = "Ask", .Left = 80, .Top = 112, .Width = 193, .Height = 17,
                                                   .Caption = "&Не задавати більше це питання", .Visible = false},
                                       .LeftText = true});
        // Each tick puts the visible box back at the top of the z-order without moving, sizing or
        // activating it.
        Timer->OnTimer = [this](TTimer&) {
            if (HandleAllocated() && IsWindowVisible(Handle()))
                SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        };
        // KeyPreview lets the form see Escape before the focused control; clearing key keeps the
        // key from going on after the box closes.
        OnKeyDown = [this](TControl&, WORD& key, TShiftState) {
            if (key == VK_ESCAPE) {
                key = 0;
                CloseBox();
            }
        };
        OnCreate = [this](TControl&) { FormCreate(); };
        OnShow = [this](TControl&) { FormShow(); };
    }

    // The body: fields and controls for the kind.
    if (Kind == mkThreeAnswers)
        VarAnswer = 3;
    // Like VarAnswer 3 above, OVDAnswer 2 is what btNoWatchClick sets, so a box closed by Escape
    // reports that same answer.
    if (Kind == mkThreeWay)
        OVDAnswer = 2;
    SetCaptionText(btYes, "&Так");
    SetCaptionText(btWatchExit, "&Перегляд");
    SetCaptionText(btNoWatch, "&Ні");
    SetCaptionText(Ask, "&Не задавати більше це питання");
    int pictureBase = 0;
    // The alarm style takes pictures 4 to 7 on a red background; TextFont makes its text bold and
    // white.
    if (!bNormalStyle) {
        pictureBase = 4;
        SetColor(clRed);
    }
    ChoiceIndex = 0;
    ChoiceGap = 0;

    // Each call replaces the button's earlier handler, so the switch below can rewire what the
    // default layout set.
    auto runs = [this](TButton* button, void (TDMessages::*handler)()) {
        button->OnClick = [this, handler](TControl&) { (this->*handler)(); };
    };
    auto move = [](TControl* c, int dx) { c->SetLeft(c->Left() + dx); };

    // The single-button layout of errors, warnings and notes.
    SetCaptionText(btWatchExit, "&Вихід");
    btWatchExit->SetVisible(true);
    // The visible Exit button runs btNoWatchClick, which only closes for these kinds; btNoWatch,
    // renamed View and hidden, runs the log viewer and is shown by FormShow only when bLog is set.
    runs(btWatchExit, &TDMessages::btNoWatchClick);
    btYes->SetVisible(false);
    runs(btNoWatch, &TDMessages::btWatchExitClick);
    // Moved 25 left as it widens from 50 to 75, its right edge stays put; the kinds that narrow it
    // back move it 25 right.
    move(btNoWatch, -25);
    btNoWatch->SetWidth(75);
    btNoWatch->SetVisible(false);
    SetCaptionText(btNoWatch, "&Перегляд");
    ControlTop = btWatchExit;

    int picture = 0;
    switch (Kind) {
    case mkQuestion:
    case mkQuestionCheck:
        picture = 1;
        SetCaptionText(btWatchExit, "&Перегляд");
        runs(btWatchExit, &TDMessages::btWatchExitClick);
        // Hidden but wired to the viewer: FormShow shows it for a plain question when bLog is set.
        btWatchExit->SetVisible(false);
        SetCaptionText(btNoWatch, "&Ні");
        runs(btNoWatch, &TDMessages::btNoWatchClick);
        move(btNoWatch, 25);
        btNoWatch->SetWidth(50);
        btNoWatch->SetVisible(true);
        btYes->SetVisible(true);
        ControlTop = btYes;
        if (Kind == mkQuestionCheck) {
            Ask->SetVisible(true);
            ControlTop = Ask;
        }
        break;
    case mkWarning:
        picture = 2;
        break;
    case mkThreeAnswers:
        picture = 1;
        SetCaptionText(btYes, "1");
        SetCaptionText(btWatchExit, "2");
        SetCaptionText(btNoWatch, "3");
        runs(btWatchExit, &TDMessages::btWatchExitClick);
        runs(btNoWatch, &TDMessages::btNoWatchClick);
        move(btNoWatch, 25);
        btNoWatch->SetWidth(50);
        // Narrowed from 75 to 50 about its centre: it moves right by (75 - 50) / 2 = 12.
        move(btWatchExit, (btWatchExit->Width() - 50) / 2);
        btWatchExit->SetWidth(50);
        btYes->SetVisible(true);
        btWatchExit->SetVisible(true);
        btNoWatch->SetVisible(true);
        ControlTop = btYes;
        break;
    case mkInformation:
        picture = 3;
        break;
    case mkChoiceList:
        picture = 1;
        btWatchExit->SetVisible(false);
        btYes->SetWidth(75);
        SetCaptionText(btYes, "&Вибрати");
        btYes->SetVisible(true);
        btNoWatch->SetWidth(75);
        // The button ends 25 pixels inside the form's outer right edge, which OuterWidth gives
        // even before the window exists.
        btNoWatch->SetLeft(OuterWidth(*this) - 25 - 75);
        SetCaptionText(btNoWatch, "&Відмовитись");
        runs(btNoWatch, &TDMessages::btNoWatchClick);
        btNoWatch->SetVisible(true);
        ControlTop = btYes;
        {
            // ChoiceGap, the space between choices, is one line height of the form's font,
            // measured on a canvas not tied to the form's window.
            TCanvas canvas = TCanvas::ForWindow(nullptr);
            canvas.Font = Font();
            ChoiceGap = canvas.TextHeight("Щ");
        }
        break;
    case mkWarningCheck:
        picture = 2;
        Ask->SetVisible(true);
        ControlTop = Ask;
        runs(btWatchExit, &TDMessages::btWatchExitClick);
        // Here the text stands right of the box; FormShow centres the box across the form.
        Ask->SetLeftText(false);
        break;
    case mkThreeWay:
        picture = 1;
        SetCaptionText(btWatchExit, "&Відмова");
        btWatchExit->SetWidth(75);
        runs(btWatchExit, &TDMessages::btWatchExitClick);
        SetCaptionText(btNoWatch, "&Ні");
        move(btNoWatch, 25);
        btNoWatch->SetWidth(50);
        runs(btNoWatch, &TDMessages::btNoWatchClick);
        btYes->SetVisible(true);
        btWatchExit->SetVisible(true);
        btNoWatch->SetVisible(true);
        break;
    default:
        break;
    }
    // For the question kinds btYesClick sets nothing; the button's ModalResult mrOk closes the box
    // and gives the answer.
    runs(btYes, &TDMessages::btYesClick);
    // An alarm-style warning takes picture 4 + 2 = 6, the warning on the disc.
    Image->SetPicture(ImageList.Picture(pictureBase + picture, ColorToRGB(Color())));
    FinishCreate();
}

TDMessages::~TDMessages()
{
    // The box owns its choices; deleting each also destroys its radio through SMsgChoice's
    // destructor.
    for (SMsgChoice* choice : ChoiceList)
        delete choice;
    ChoiceList.clear();
    if (Application)
        Application->ProcessMessages();
}

void TDMessages::FormCreate() { xScaleSys::x_Scale(this); }

// At design size, 64 + 2 * 16 = 96: the text starts as far right of the picture as the picture is
// from the left edge.
int TDMessages::LeftMargin() const { return Image->Width() + 2 * Image->Left(); }

TFont TDMessages::TextFont() const
{
    TFont font = Font();
    if (!bNormalStyle) {
        font.Style |= fsBold;
        font.Color = clWhite;
    }
    return font;
}

void TDMessages::FormShow()
{
    switch (Kind) {
    case mkError: SetCaption("     П о м и л к а  !"); break;
    case mkWarning:
    case mkWarningCheck: SetCaption("     П о п е р е д ж е н н я  !"); break;
    case mkInformation: SetCaption("     І н ф о р м а ц і я  !"); break;
    default: SetCaption("     З а п и т  !"); break;
    }
    TCanvas canvas = TCanvas::ForWindow(Handle());
    canvas.Font = TextFont();
    // The check box widens by exactly what the longer caption adds in the text font, so the
    // caption is not cut.
    if (Kind == mkWarningCheck) {
        const AnsiString caption = "Подалі не виводити це попередження.";
        const int grow = canvas.TextWidth(caption) - canvas.TextWidth(Ask->Caption());
        SetCaptionText(Ask, caption);
        Ask->SetWidth(Ask->Width() + grow);
    }
    int textHeight = 0, lineHeight = 0;
    if (Kind == mkChoiceList) {
        textHeight = LayoutChoices(canvas);
    } else {
        // The '~' is removed once; when FormShow runs again after the viewer, the text no longer
        // starts with it and bCenter stays false.
        if (!MsgText.empty() && MsgText[0] == '~') {
            MsgText.erase(0, 1);
            bCenter = false;
        }
        Lines = TLineTable{};
        // Lines are formatted for the width right of LeftMargin; LineCount and Lines are what
        // FormPaint draws.
        LineCount = FormatTextWord(MsgText, ClientWidth() - LeftMargin(), &canvas, Lines, false, textHeight, lineHeight);
    }
    BlockHeight = textHeight + 6;

    const int frame = Height() - ClientHeight();
    // The controls move up by the room the text leaves; a negative shift for tall text moves them
    // down and grows the form. When FormShow runs again after the viewer, ControlTop is already
    // raised, so the shift comes out 0 for the same text and nothing moves twice.
    BlockShift = ControlTop->Top() - frame - BlockHeight;
    // The floor keeps room above ControlTop for the 64-pixel picture and 10 more.
    if (ControlTop->Top() - BlockShift < Image->Height() + 10)
        BlockShift = ControlTop->Top() - (Image->Height() + 10);

    auto up = [this](TControl* c) { c->SetTop(c->Top() - BlockShift); };
    switch (Kind) {
    case mkError:
    case mkWarning:
    case mkInformation: up(btWatchExit); break;
    case mkQuestion:
    case mkChoiceList: up(btYes); up(btNoWatch); break;
    case mkQuestionCheck: up(Ask); up(btYes); up(btNoWatch); break;
    case mkThreeAnswers:
    case mkThreeWay: up(btYes); up(btNoWatch); up(btWatchExit); break;
    case mkWarningCheck:
        up(btWatchExit);
        up(Ask);
        Ask->SetLeft(std::max(0, (Width() - Ask->Width()) / 2));
        break;
    default: break;
    }
    SetHeight(Height() - BlockShift);
    // The picture is centred in the space above ControlTop.
    Image->SetTop((ControlTop->Top() - Image->Height()) / 2);

    // The view button was hidden when the switch above lifted the controls, so it is lifted here
    // as it is shown; one already visible has been moved before.
    if (bLog) {
        TButton* view = nullptr;
        if (Kind == mkError || Kind == mkWarning || Kind == mkInformation)
            view = btNoWatch;
        else if (Kind == mkQuestion)
            view = btWatchExit;
        if (view && !view->Visible()) {
            view->SetVisible(true);
            up(view);
        }
    }
    // The first button has the focus and is the one Enter presses wherever
    // the focus is not on another button (the check box, the choices).
    ActiveControl = FirstButton();
    DefaultButton = FirstButton();
    Invalidate();
}

TButton* TDMessages::FirstButton() const
{
    // The first visible one in left-to-right order: Exit for errors, Yes for the questions.
    for (TButton* button : {btYes, btWatchExit, btNoWatch})
        if (button->Visible())
            return button;
    return nullptr;
}

int TDMessages::LayoutChoices(TCanvas& canvas)
{
    int height = 0;
    // Radios are made at the first layout, each with its choice's index; the text is formatted to
    // the width right of the radio.
    for (size_t i = 0; i < ChoiceList.size(); ++i) {
        SMsgChoice* choice = ChoiceList[i];
        if (!choice->Radio)
            choice->Radio = CreateChoiceRadio(int(i));
        int lineHeight = 0;
        choice->Lines = TLineTable{};
        choice->LineCount = FormatTextWord(choice->Text, ClientWidth() - ChoiceTextLeft(*choice), &canvas,
                                           choice->Lines, false, choice->TextHeight, lineHeight);
        // Two choices with text 13 pixels high and a gap of 13 make 52.
        height += choice->TextHeight + ChoiceGap;
    }
    return height;
}

TRadioButton* TDMessages::CreateChoiceRadio(int index)
{
    const int side = std::max(xScaleSys::ChkBxSz.Width, xScaleSys::ChkBxSz.Height) + xScaleSys::BC_px2;
    auto& radio = Make<TRadioButton>(*this, {.Control = {.Parent = this, .Left = LeftMargin(), .Width = side, .Height = side},
                                             .Checked = index == 0, .Tag = index});
    radio.OnClick = [this](TControl& sender) { ChoiceRadioClick(sender); };
    // The radio button has no caption to carry the focus mark: the box
    // draws it round the choice's text.
    radio.OnEnter = radio.OnExit = [this](TControl&) { Invalidate(); };
    return &radio;
}

void TDMessages::ChoiceRadioClick(TControl& sender)
{
    // The Tag holds the choice's index.
    if (auto* radio = dynamic_cast<TRadioButton*>(&sender))
        ChoiceIndex = radio->Tag;
}

void TDMessages::FormPaint(TCanvas& canvas)
{
    // The text block is centred in the space above ControlTop.
    const int top = (ControlTop->Top() - BlockHeight) / 2;
    canvas.Font = TextFont();
    if (Kind == mkChoiceList) {
        PaintChoices(canvas, top);
        return;
    }
    const RECT cell{LeftMargin(), top, ClientWidth() - 3, top + BlockHeight};
    CellOutText(MsgText, cell, &canvas, bCenter ? 1 : 0, 1, LineCount, BlockHeight, Lines);
}

void TDMessages::PaintChoices(TCanvas& canvas, int top)
{
    int y = top;
    for (SMsgChoice* choice : ChoiceList) {
        if (!choice->Radio)
            continue;
        // Radios are placed on the first paint only and centred on their text's height;
        // choicesPlaced_ keeps later paints from moving them.
        if (!choicesPlaced_)
            choice->Radio->SetTop(y + (choice->TextHeight - choice->Radio->Height()) / 2);
        const RECT cell{ChoiceTextLeft(*choice), y, ClientWidth() - 3, y + BlockHeight};
        CellOutText(choice->Text, cell, &canvas, 0, 1, choice->LineCount, BlockHeight, choice->Lines);
        if (choice->Radio->Focused())
            DrawChoiceFocus(canvas, *choice, cell.left, y);
        y += choice->TextHeight + ChoiceGap;
    }
    choicesPlaced_ = true;
}

int TDMessages::ChoiceTextLeft(const SMsgChoice& choice) const
{
    // The room of kChoiceFocusRoom between the radio and the text keeps the focus frame clear of
    // the radio.
    return LeftMargin() + choice.Radio->Width() + kChoiceFocusRoom;
}

void TDMessages::DrawChoiceFocus(TCanvas& canvas, const SMsgChoice& choice, int left, int top)
{
    int width = 0;
    // The frame is as wide as the choice's widest line.
    for (int j = 0; j < choice.LineCount; ++j)
        width = std::max(width, canvas.TextWidth(TextOfLine(choice.Text, choice.Lines, j)));
    // A last letter may reach a pixel past its advance ("й" in Wine's sans
    // face).
    RECT mark{left, top, left + width + 1, top + choice.TextHeight};
    InflateRect(&mark, kChoiceFocusRoom, kChoiceFocusRoom);
    // After growing 2 pixels on each side, the frame is cut at the client's right edge.
    mark.right = std::min(int(mark.right), ClientWidth());
    canvas.DrawFocusRect(mark);
}

LRESULT TDMessages::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        // The canvas is closed in its own block before EndPaint ends the paint.
        HDC dc = BeginPaint(Handle(), &ps);
        {
            TCanvas canvas(dc);
            FormPaint(canvas);
        }
        EndPaint(Handle(), &ps);
        return 0;
    }
    return TForm::WndProc(msg, wParam, lParam);
}

void TDMessages::CloseBox() { Close(); }

void TDMessages::btYesClick()
{
    // Only the three-button kinds handle Yes here; the other kinds close through mrOk.
    if (Kind == mkThreeAnswers) {
        VarAnswer = 1;
        CloseBox();
    } else if (Kind == mkThreeWay) {
        OVDAnswer = 1;
        CloseBox();
    }
}

void TDMessages::btNoWatchClick()
{
    if (Kind == mkThreeAnswers)
        VarAnswer = 3;
    else if (Kind == mkThreeWay)
        OVDAnswer = 2;
    CloseBox();
}

void TDMessages::btWatchExitClick()
{
    if (Kind == mkThreeAnswers) {
        VarAnswer = 2;
        CloseBox();
        return;
    }
    if (Kind == mkThreeWay) {
        OVDAnswer = 3;
        CloseBox();
        return;
    }
    if (Kind == mkWarningCheck) {
        CloseBox();
        return;
    }
    // Only named files are checked; if a named one is missing, a note is shown above the box and
    // nothing is viewed.
    if ((!PrtErr.empty() && !FileExists(PrtErr)) || (!PrtWar.empty() && !FileExists(PrtWar))) {
        // The note stands two thirds of the box's height above its top, at least at 0: a box at
        // 300 with height 180 puts it at 180.
        ShowMessagePos("Нема інформації для перегляду!", -1, std::max(0, Top() - (2 * Height()) / 3));
        return;
    }
    // While the viewer is modal the box is hidden and its timer stopped; afterwards the box is
    // shown and laid out again.
    Timer->SetEnabled(false);
    Hide();
    AnsiString failure;
    auto& viewer = Make<TViewPrt>(*this);
    ViewPrt = &viewer;
    viewer.PrtWar = PrtWar;
    viewer.PrtErr = PrtErr;
    try {
        // Loaded before it shows: a file that cannot be read never leaves
        // an empty viewer, nor this box hidden.
        viewer.FormShow();
        viewer.ShowModal();
    } catch (const Exception& e) {
        failure = e.Message;
    }
    // The viewer is destroyed whether it failed or not, and a failure is reported only after the
    // box is back.
    DestroyComponent(&viewer);
    ViewPrt = nullptr;
    Show();
    FormShow();
    Timer->SetEnabled(true);
    if (!failure.empty())
        ShowMessagePos("Нема інформації для перегляду!\n" + failure, -1, std::max(0, Top() - (2 * Height()) / 3));
}

int TDMessages::ShowYesAndAsk()
{
    // Bit 1 is Yes and bit 2 the ticked check box: Yes with the box ticked gives 3, No with it
    // ticked gives 2.
    int result = ShowModal() == mrOk ? 1 : 0;
    if (Ask->Visible() && Ask->Checked())
        result |= 2;
    return result;
}

int MRestNo(const AnsiString& text)
{
    TDMessages box(nullptr, mkQuestionCheck, true);
    box.MsgText = text;
    return box.ShowYesAndAsk();
}
