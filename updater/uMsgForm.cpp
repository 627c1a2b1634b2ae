/*
 * Builds the message dialog in code. It measures the dialog font to get dialog units and sizes the
 * message with a wrap width of half the screen. It then places an optional stock icon, the message
 * label and a centred row of buttons, and centres the window on the screen. ShowErrorBox and
 * AskYesNo each build one dialog, show it modally and let the owning pointer release it when they
 * return.
 */
#include "updater/uMsgForm.h"

#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "updater/uTexts.h"

#include <algorithm>

namespace {

// Modal result of each button, indexed by its value from mbYes to mbHelp in the same order as the
// names below; Help's mrNone lets a click leave the dialog open.
constexpr TModalResult kButtonResults[11] = {mrYes,   mrNo,    mrOk,       mrCancel,     mrAbort, mrRetry,
                                             mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};

// Warning and any other unlisted type get the exclamation icon; mtCustom gets none, so the layout
// reserves no icon space.
LPCWSTR IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtError: return IDI_HAND;
    case mtInformation: return IDI_ASTERISK;
    case mtConfirmation: return IDI_QUESTION;
    case mtCustom: return nullptr;
    default: return IDI_EXCLAMATION;
    }
}

TFont DialogFont()
{
    TFont font;
    font.Name = "MS Sans Serif";
    // A negative height asks GDI for an 11-pixel character height rather than an 11-pixel cell
    // height.
    font.Height = -11;
    return font;
}

} // namespace

void TMsgForm::HelpButtonClick(TControl&)
{
    // The updater installs no help file: the button leaves the dialog open.
}

std::unique_ptr<TMsgForm> CreateMsgForm(const AnsiString& message, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    auto form = std::make_unique<TMsgForm>(Application);
    TComponent::LoadingScope loading(*form);
    form->BorderStyle = bsDialog;
    form->SetFont(DialogFont());
    form->SetCaption(DialogTitle(type));

    // Dialog units from the average width and the height of the font.
    TCanvas canvas = TCanvas::ForWindow(nullptr);
    canvas.Font = form->Font();
    AnsiString sample;
    // Characters 32 to 255 are 224 in all, so dividing the sample's extent by 224 gives the font's
    // average character width.
    for (int c = 32; c <= 255; ++c)
        sample += char(c);
    SIZE extent = canvas.TextExtent(sample);
    int x = extent.cx / 224, y = extent.cy;
    // Horizontal dialog units are quarters of the average width and vertical ones eighths of the
    // height; with x 6 and y 13, hMargin is 12, vMargin 13, buttonWidth 75 and buttonHeight
    // MulDiv(14, 13, 8) = 23.
    int hMargin = MulDiv(8, x, 4), vMargin = MulDiv(8, y, 8);
    int hSpacing = MulDiv(10, x, 4), vSpacing = MulDiv(10, y, 8);
    int buttonWidth = MulDiv(50, x, 4), buttonHeight = MulDiv(14, y, 8), buttonSpacing = MulDiv(4, x, 4);

    int buttonCount = 0;
    for (int b = mbYes; b <= mbHelp; ++b)
        if (buttons.Contains(TMsgDlgBtn(b))) {
            ++buttonCount;
            // A caption wider than the standard width widens every button, so the whole row keeps
            // one width.
            buttonWidth = std::max(buttonWidth, canvas.TextWidth(ButtonCaption(TMsgDlgBtn(b))) + 8);
        }

    // DT_CALCRECT wraps the text at half the screen's width and only returns the wrapped size in
    // textRect, drawing nothing; the font is selected first so the measurement uses the dialog
    // font.
    RECT textRect{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
    WideString wide = ToWide(message);
    SelectObject(canvas.Handle(), canvas.Font.Handle());
    DrawTextW(canvas.Handle(), wide.c_str(), int(wide.size()), &textRect, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    int textWidth = textRect.right - textRect.left, textHeight = textRect.bottom - textRect.top;

    LPCWSTR iconId = IconOf(type);
    int iconTextWidth = textWidth, iconTextHeight = textHeight;
    // The icon adds its 32 pixels plus hSpacing to the width and makes the icon-and-text row at
    // least 32 pixels tall.
    if (iconId) {
        iconTextWidth += hSpacing + 32;
        iconTextHeight = std::max(iconTextHeight, 32);
    }
    int groupWidth = buttonCount ? buttonCount * buttonWidth + (buttonCount - 1) * buttonSpacing : 0;
    int clientWidth = std::max(iconTextWidth, groupWidth) + 2 * hMargin;
    int clientHeight = iconTextHeight + buttonHeight + vSpacing + 2 * vMargin;
    RECT outer{0, 0, clientWidth, clientHeight};
    // Converts the client size to the window's outer size, which is used only to centre the
    // window; the client size is set again afterwards.
    AdjustWindowRectEx(&outer, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, FALSE, WS_EX_DLGMODALFRAME);
    int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
    form->SetBounds(GetSystemMetrics(SM_CXSCREEN) / 2 - outerWidth / 2, GetSystemMetrics(SM_CYSCREEN) / 2 - outerHeight / 2,
                    outerWidth, outerHeight);
    form->SetClientSize(clientWidth, clientHeight);

    if (iconId) {
        auto& image = TComponent::Make<TImage>(*form);
        image.Name = "Image";
        image.SetBounds(hMargin, vMargin, 32, 32);
        image.SetIcon(LoadIconW(nullptr, iconId));
        image.SetParent(form.get());
        form->IconImage = &image;
    }

    auto& label = TComponent::Make<TLabel>(*form);
    label.Name = "Message";
    label.WordWrap = true;
    label.SetCaption(message);
    // Left is hMargin without an icon, and hMargin plus hSpacing plus 32 with one, so the text
    // starts right of the icon.
    label.SetBounds(iconTextWidth - textWidth + hMargin, vMargin, textWidth, textHeight);
    label.SetParent(form.get());
    form->Message = &label;

    // Enter presses OK if present, else Yes, else Retry; Escape presses Cancel if present, else
    // No, else OK.
    TMsgDlgBtn defaultButton = buttons.Contains(mbOK) ? mbOK : buttons.Contains(mbYes) ? mbYes : mbRetry;
    TMsgDlgBtn cancelButton = buttons.Contains(mbCancel) ? mbCancel : buttons.Contains(mbNo) ? mbNo : mbOK;
    // Centres the button group: two 75-pixel buttons with spacing 6 make 156 pixels, so in a
    // 300-pixel client the first starts at 72.
    int left = (clientWidth - groupWidth) / 2;
    int top = iconTextHeight + vMargin + vSpacing;
    for (int b = mbYes; b <= mbHelp; ++b) {
        if (!buttons.Contains(TMsgDlgBtn(b)))
            continue;
        auto& button = TComponent::Make<TButton>(*form);
        static const char* const names[11] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry",
                                              "Ignore", "All", "NoToAll", "YesToAll", "Help"};
        button.Name = names[b];
        button.SetCaption(ButtonCaption(TMsgDlgBtn(b)));
        button.ModalResult = kButtonResults[b];
        button.SetBounds(left, top, buttonWidth, buttonHeight);
        if (b == mbHelp) {
            TMsgForm* self = form.get();
            button.OnClick = [self](TControl& s) { self->HelpButtonClick(s); };
        }
        button.SetParent(form.get());
        if (b == defaultButton)
            button.SetDefault(true);
        if (b == cancelButton)
            button.SetCancel(true);
        left += buttonWidth + buttonSpacing;
    }
    form->FinishCreate();
    return form;
}

void ShowErrorBox(const AnsiString& message)
{
    auto form = CreateMsgForm(message, mtError, {mbOK});
    form->ShowModal();
}

bool AskYesNo(const AnsiString& question)
{
    auto form = CreateMsgForm(question, mtConfirmation, {mbYes, mbNo});
    TModalResult result = form->ShowModal();
    // OK, All and Yes to all also count as Yes, though only Yes and No are offered here.
    return result == mrOk || result == mrYes || result == mrAll || result == mrYesToAll;
}
