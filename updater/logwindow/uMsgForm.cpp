/*
 * Builds the updater's modal message dialogs, laid out in dialog units taken from the dialog font.
 * CreateMsgForm measures first, wrapping the message at half the screen width through
 * WrapMessageLines with MeasureLine as its width. It then sizes and centres the form, adds the
 * icon and the message control, and adds one button per chosen kind in the kinds' order. The
 * message control draws each character at the advance measured for it, so the drawn text matches
 * the measured sizes. ShowErrorBox and AskYesNo show such a dialog and wait for it to close.
 */
#include "updater/logwindow/uMsgForm.h"

#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "updater/uTexts.h"

#include <algorithm>
#include <climits>

namespace {

// Modal results in the order of the button kinds from mbYes to mbHelp; Help gets mrNone, so it
// does not close the dialog.
constexpr TModalResult kButtonResults[11] = {mrYes,   mrNo,    mrOk,       mrCancel,     mrAbort, mrRetry,
                                             mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};

// No icon for mtCustom, and the exclamation icon for kinds not listed.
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

TFont DialogFont() { return TFont{.Name = "MS Sans Serif"}; }

// Room left of and right of each line: smoothed letters spill a pixel
// past their boxes.
constexpr int InkSlack = 1;

// One line of the message with the advance of each of its characters, as
// measured.
struct MeasuredLine {
    WideString Text;
    std::vector<int> Advances; // of each character
    int Width = 0;             // up to the last ink of the line
};

// GetTextExtentExPointW with no width limit gives each character's end from the line's start, and
// the advances are the differences. Ends 7, 14, 18 give advances 7, 7, 4 and a width of 18 + 2 =
// 20, or 22 when the last letter has a C width of -2. An empty line keeps width 0 and no advances.
MeasuredLine MeasureLine(HDC dc, const WideString& text)
{
    MeasuredLine line;
    line.Text = text;
    if (text.empty())
        return line;
    std::vector<int> ends(text.size());
    int fit = 0;
    SIZE size{};
    GetTextExtentExPointW(dc, text.c_str(), int(text.size()), INT_MAX, &fit, ends.data(), &size);
    line.Advances.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        line.Advances[i] = ends[i] - (i ? ends[i - 1] : 0);
    line.Width = ends.back() + 2 * InkSlack;
    ABC abc{};
    if (GetCharABCWidthsW(dc, text.back(), text.back(), &abc) && abc.abcC < 0)
        line.Width -= abc.abcC; // the last letter reaches past its advance
    return line;
}

// The message, drawn by the dialog itself: each character exactly where
// it was measured. (The system's own text drawing sets some letters
// wider than its measuring says, and cut the end of the longest line.)
class TMsgText : public TControl {
public:
    // Takes the dialog's colour, which the fill in Reflected paints.
    explicit TMsgText(TComponent* owner) : TControl(owner) { SetParentColor(true); }

    std::vector<MeasuredLine> Lines;
    int LineHeight = 0;

    // Paints on the WM_DRAWITEM the parent passes back: first the background, then each line at
    // InkSlack with its measured advances, one LineHeight below the one before. Empty lines draw
    // nothing but still take their row, and the DC's font is put back afterwards.
    bool Reflected(UINT msg, WPARAM, LPARAM lParam, LRESULT& result) override
    {
        if (msg != WM_DRAWITEM)
            return false;
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        HDC dc = dis->hDC;
        FillRect(dc, &dis->rcItem, CachedBrush(Color()));
        HGDIOBJ old = SelectObject(dc, Font().Handle());
        SetTextColor(dc, ColorToRGB(Font().Color));
        SetBkMode(dc, TRANSPARENT);
        int y = 0;
        for (const MeasuredLine& line : Lines) {
            if (!line.Text.empty())
                ExtTextOutW(dc, InkSlack, y, 0, nullptr, line.Text.c_str(), UINT(line.Text.size()), line.Advances.data());
            y += LineHeight;
        }
        SelectObject(dc, old);
        result = TRUE;
        return true;
    }

protected:
    // A static control still, so that the message is its text.
    void FillCreateParams(CreateParamsW& p) override
    {
        p.ClassName = L"STATIC";
        p.Style |= SS_OWNERDRAW;
    }
};

// Tab stops fall every 8 characters of the output, so "ab\tc" becomes "ab", six spaces and "c".
WideString ExpandTabs(const WideString& paragraph)
{
    WideString out;
    for (wchar_t c : paragraph) {
        if (c == L'\t')
            out.append(8 - out.size() % 8, L' ');
        else
            out += c;
    }
    return out;
}

} // namespace

// Breaks text into lines no wider than maxWidth by the width callback, with one paragraph per CR
// LF, CR or LF, each wrapped at spaces. Empty text gives one empty line, and a text ending in a
// break gives no empty line after it. With a width of one per character and maxWidth 5, "aa bb cc"
// becomes "aa bb" and "cc".
std::vector<WideString> WrapMessageLines(const WideString& text, int maxWidth,
                                         const std::function<int(const WideString&)>& width)
{
    std::vector<WideString> lines;
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find_first_of(L"\r\n", from);
        if (end == WideString::npos)
            end = text.size();
        const WideString paragraph = ExpandTabs(text.substr(from, end - from));
        // CR LF counts as one break; at the end of the text this puts from past its size, which
        // ends the loop.
        from = end + (text.compare(end, 2, L"\r\n") == 0 ? 2 : 1);
        if (end == text.size() && paragraph.empty() && !lines.empty())
            break; // a closing line break starts no line
        size_t start = 0;
        for (;;) {
            const WideString rest = paragraph.substr(start);
            if (width(rest) <= maxWidth) {
                lines.push_back(rest);
                break;
            }
            size_t cut = WideString::npos;
            // The cut is the last space before which the piece still fits; the scan stops at the
            // first space where it no longer does.
            for (size_t i = start + 1; i < paragraph.size(); ++i) {
                if (paragraph[i] != L' ')
                    continue;
                if (width(paragraph.substr(start, i - start)) > maxWidth)
                    break;
                cut = i;
            }
            // At least one character goes on each line, even one wider than maxWidth, so the loop
            // always moves on.
            if (cut == WideString::npos) { // the first word alone is too wide
                size_t n = 1;
                while (start + n < paragraph.size() && width(paragraph.substr(start, n + 1)) <= maxWidth)
                    ++n;
                lines.push_back(paragraph.substr(start, n));
                start += n;
                continue;
            }
            // Spaces before the cut are dropped from this line and those after it from the next. A
            // piece of only spaces gives an empty line, and trailing spaces end the paragraph.
            const size_t last = paragraph.find_last_not_of(L' ', cut - 1);
            lines.push_back(last == WideString::npos || last < start ? WideString()
                                                                      : paragraph.substr(start, last + 1 - start));
            start = paragraph.find_first_not_of(L' ', cut);
            if (start == WideString::npos)
                break;
        }
    }
    return lines;
}

void TMsgForm::HelpButtonClick(TControl&)
{
    // The updater installs no help file: the button leaves the dialog open.
}

namespace {

// Where the parts of a message dialog go, measured in its font.
struct MsgFormLayout {
    std::vector<MeasuredLine> Lines;
    int LineHeight = 0;
    LPCWSTR IconId = nullptr;
    int HMargin = 0, VMargin = 0;
    int TextLeft = 0, TextWidth = 0, TextHeight = 0;
    int ButtonWidth = 0, ButtonHeight = 0, ButtonSpacing = 0;
    int ButtonsLeft = 0, ButtonsTop = 0;
    int ClientWidth = 0, ClientHeight = 0;
};

// Dialog units come from the average width of the 224 characters 32 to 255 and from the font's
// height: a horizontal unit is a quarter of the first and a vertical one an eighth of the second.
// With an average of 6 and a height of 13, the margins are 12 and 13 and the buttons 75 by 23,
// since MulDiv rounds, each widened to its caption plus 8.
MsgFormLayout MeasureMsgForm(const AnsiString& message, TMsgDlgType type, TMsgDlgButtons buttons, const TFont& font)
{
    MsgFormLayout m;
    // Dialog units from the average width and the height of the font.
    TCanvas canvas = TCanvas::ForWindow(nullptr);
    canvas.Font = font;
    AnsiString sample;
    for (int c = 32; c <= 255; ++c)
        sample += char(c);
    SIZE extent = canvas.TextExtent(sample);
    int x = extent.cx / 224, y = extent.cy;
    m.HMargin = MulDiv(8, x, 4);
    m.VMargin = MulDiv(8, y, 8);
    int hSpacing = MulDiv(10, x, 4), vSpacing = MulDiv(10, y, 8);
    m.ButtonWidth = MulDiv(50, x, 4);
    m.ButtonHeight = MulDiv(14, y, 8);
    m.ButtonSpacing = MulDiv(4, x, 4);

    int buttonCount = 0;
    for (int b = mbYes; b <= mbHelp; ++b)
        if (buttons.Contains(TMsgDlgBtn(b))) {
            ++buttonCount;
            m.ButtonWidth = std::max(m.ButtonWidth, canvas.TextWidth(ButtonCaption(TMsgDlgBtn(b))) + 8);
        }

    // The message is measured where it wraps, and drawn as measured.
    HDC dc = canvas.Handle();
    // Selected into the DC so that the GDI measuring below uses the dialog font.
    SelectObject(dc, canvas.Font.Handle());
    for (const WideString& line : WrapMessageLines(ToWide(message), GetSystemMetrics(SM_CXSCREEN) / 2,
                                                   [dc](const WideString& piece) { return MeasureLine(dc, piece).Width; }))
        m.Lines.push_back(MeasureLine(dc, line));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    m.LineHeight = metrics.tmHeight;
    m.TextHeight = m.LineHeight * int(m.Lines.size());
    for (const MeasuredLine& line : m.Lines)
        m.TextWidth = std::max(m.TextWidth, line.Width);

    m.IconId = IconOf(type);
    int iconTextWidth = m.TextWidth, iconTextHeight = m.TextHeight;
    // The 32-pixel icon takes a column left of the text, and the text block is at least as tall as
    // it.
    if (m.IconId) {
        iconTextWidth += hSpacing + 32;
        iconTextHeight = std::max(iconTextHeight, 32);
    }
    int groupWidth = buttonCount ? buttonCount * m.ButtonWidth + (buttonCount - 1) * m.ButtonSpacing : 0;
    // The wider of the icon-and-text block and the button row sets the width, and the row is
    // centred beneath the block after vSpacing. Two 75-wide buttons 6 apart make a row 156 wide.
    m.ClientWidth = std::max(iconTextWidth, groupWidth) + 2 * m.HMargin;
    m.ClientHeight = iconTextHeight + m.ButtonHeight + vSpacing + 2 * m.VMargin;
    m.TextLeft = iconTextWidth - m.TextWidth + m.HMargin;
    m.ButtonsLeft = (m.ClientWidth - groupWidth) / 2;
    m.ButtonsTop = iconTextHeight + m.VMargin + vSpacing;
    return m;
}

// Centred on the screen.
void PlaceMsgForm(TMsgForm& form, const MsgFormLayout& m)
{
    // The outer size for the client size under dialog frame styles, centred on the primary screen;
    // the client size is then set again.
    RECT outer{0, 0, m.ClientWidth, m.ClientHeight};
    AdjustWindowRectEx(&outer, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, FALSE, WS_EX_DLGMODALFRAME);
    int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
    form.SetBounds(GetSystemMetrics(SM_CXSCREEN) / 2 - outerWidth / 2, GetSystemMetrics(SM_CYSCREEN) / 2 - outerHeight / 2,
                   outerWidth, outerHeight);
    form.SetClientSize(m.ClientWidth, m.ClientHeight);
}

void AddIconAndText(TMsgForm& form, const AnsiString& message, MsgFormLayout& m)
{
    if (m.IconId) {
        auto& image = TComponent::Make<TImage>(form);
        image.Name = "Image";
        image.SetBounds(m.HMargin, m.VMargin, 32, 32);
        image.SetIcon(LoadIconW(nullptr, m.IconId));
        image.SetParent(&form);
        form.IconImage = &image;
    }

    auto& label = TComponent::Make<TMsgText>(form);
    label.Name = "Message";
    // The measured lines move into the control, so the layout holds none after this.
    label.Lines = std::move(m.Lines);
    label.LineHeight = m.LineHeight;
    label.SetCaption(message);
    label.SetBounds(m.TextLeft, m.VMargin, m.TextWidth, m.TextHeight);
    label.SetParent(&form);
    form.Message = &label;
}

void AddButtons(TMsgForm& form, TMsgDlgButtons buttons, const MsgFormLayout& m)
{
    // The default button is OK, else Yes, else Retry; the cancel button is Cancel, else No, else
    // OK. A default that is not among the buttons leaves no default button.
    TMsgDlgBtn defaultButton = buttons.Contains(mbOK) ? mbOK : buttons.Contains(mbYes) ? mbYes : mbRetry;
    TMsgDlgBtn cancelButton = buttons.Contains(mbCancel) ? mbCancel : buttons.Contains(mbNo) ? mbNo : mbOK;
    int left = m.ButtonsLeft;
    // Buttons are laid left to right in the kinds' order.
    for (int b = mbYes; b <= mbHelp; ++b) {
        if (!buttons.Contains(TMsgDlgBtn(b)))
            continue;
        auto& button = TComponent::Make<TButton>(form);
        static const char* const names[11] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry",
                                              "Ignore", "All", "NoToAll", "YesToAll", "Help"};
        button.Name = names[b];
        button.SetCaption(ButtonCaption(TMsgDlgBtn(b)));
        button.ModalResult = kButtonResults[b];
        button.SetBounds(left, m.ButtonsTop, m.ButtonWidth, m.ButtonHeight);
        if (b == mbHelp) {
            TMsgForm* self = &form;
            button.OnClick = [self](TControl& s) { self->HelpButtonClick(s); };
        }
        button.SetParent(&form);
        if (b == defaultButton)
            button.SetDefault(true);
        if (b == cancelButton)
            button.SetCancel(true);
        left += m.ButtonWidth + m.ButtonSpacing;
    }
}

} // namespace

// The font is set before measuring, because the layout is taken from form->Font(). The trailing
// int is not used.
std::unique_ptr<TMsgForm> CreateMsgForm(const AnsiString& message, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    auto form = std::make_unique<TMsgForm>(Application);
    TComponent::LoadingScope loading(*form);
    form->BorderStyle = bsDialog;
    form->SetFont(DialogFont());
    form->SetCaption(DialogTitle(type));

    MsgFormLayout layout = MeasureMsgForm(message, type, buttons, form->Font());
    PlaceMsgForm(*form, layout);
    AddIconAndText(*form, message, layout);
    AddButtons(*form, buttons, layout);
    form->FinishCreate();
    return form;
}

// The dialog is destroyed when the function returns.
void ShowErrorBox(const AnsiString& message)
{
    auto form = CreateMsgForm(message, mtError, {mbOK});
    form->ShowModal();
}

// Any affirmative result counts as yes; any other result, such as No or Escape on the No button,
// gives false.
bool AskYesNo(const AnsiString& question)
{
    auto form = CreateMsgForm(question, mtConfirmation, {mbYes, mbNo});
    TModalResult result = form->ShowModal();
    return result == mrOk || result == mrYes || result == mrAll || result == mrYesToAll;
}
