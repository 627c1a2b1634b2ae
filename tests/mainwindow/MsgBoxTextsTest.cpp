// Every text that can reach a message box, in both languages, shown whole
// in a real box: the text control is as wide as the text's lines, and
// widening it shows no more of the text than the box showed.
#include "Scopes.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "messages/Utslang.h"
#include "messages/Zmsg.h"
#include "rtl/StrUtils.h"
#include "ui/Application.h"
#include "updater/logwindow/uMsgForm.h"
#include "updater/uTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// Stands for the file names and versions that fill a text's gaps.
const AnsiString Argument = "C:\\Users\\Пользователь\\QIR5_3103\\qir_update.exe";

struct BoxText {
    AnsiString Name;
    AnsiString Text;
    int Lang = 1; // LangIF: the language of the box's captions
};

AnsiString Filled(AnsiString text, const AnsiString& gap)
{
    for (size_t at; (at = text.find(gap)) != AnsiString::npos;)
        text.replace(at, gap.size(), Argument);
    return text;
}

// The updater's texts (the string table and the texts beside it) and the
// library's message templates, "#" breaking the line as in the library's box.
std::vector<BoxText> EveryBoxText()
{
    std::vector<BoxText> texts;
    for (int lang : {1, 0}) {
        LangIFScope scope(lang);
        const AnsiString tag = lang ? " ru" : " uk";
        for (int id = 1000; id < 1300; id += 2) {
            const AnsiString text = LoadLangStr(id);
            if (!text.empty())
                texts.push_back({"text " + IntToStr(id) + tag, Filled(text, PlaceholderText), lang});
        }
        for (int n = 1; n < MsgTemplateCount; ++n) {
            AnsiString text = GetTextLang(TagLangFromLangIF(lang), MsgTemplate(n), 0);
            text = StringReplaceAll(Filled(text, "$"), "#", "\r\n");
            texts.push_back({"message " + IntToStr(n) + tag, text, lang});
        }
    }
    return texts;
}

RECT ControlInPicture(HWND window, HWND control)
{
    RECT frame{}, r{};
    GetWindowRect(window, &frame);
    GetWindowRect(control, &r);
    OffsetRect(&r, -frame.left, -frame.top);
    return r;
}

// The widths of the text's own lines in the control's font.
std::vector<int> LineWidths(HWND control, const AnsiString& text)
{
    std::vector<int> widths;
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(control, WM_GETFONT, 0, 0)));
    for (const AnsiString& line : SplitLines(text)) {
        const WideString wide = ToWide(line);
        SIZE size{};
        GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
        widths.push_back(size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return widths;
}

struct ShownBox {
    BoxText Text;
    std::unique_ptr<TMsgForm> Form;
    RECT Before{}; // the text control, in the box's picture
    WindowPixels Shown, Widened;
};

// Places the next box right of the last one, or in the next row; false
// when the screen is full.
bool Place(TMsgForm& form, POINT& at, int& rowHeight)
{
    const int room = 100; // to widen the box into
    if (at.x + form.Width() + room > GetSystemMetrics(SM_CXSCREEN)) {
        at = {0, at.y + rowHeight};
        rowHeight = 0;
    }
    if (at.y + form.Height() + 10 > GetSystemMetrics(SM_CYSCREEN))
        return false;
    form.SetBounds(at.x, at.y, form.Width(), form.Height());
    at.x += form.Width() + room;
    rowHeight = std::max(rowHeight, form.Height() + 10);
    return true;
}

void Redraw(const std::vector<ShownBox>& boxes)
{
    for (const ShownBox& box : boxes)
        RedrawWindow(box.Form->Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(40); // the system shows what was painted a moment later
}

// Shows the boxes side by side, takes their pictures, widens each text
// control (and its box) and takes them again.
void ShowAndWiden(std::vector<ShownBox>& boxes)
{
    for (ShownBox& box : boxes)
        box.Form->SetVisible(true);
    Redraw(boxes);
    for (ShownBox& box : boxes) {
        TMsgForm& form = *box.Form;
        box.Shown = CaptureWindowAsShown(form.Handle());
        box.Before = ControlInPicture(form.Handle(), form.Message->Handle());
        form.SetBounds(form.Left(), form.Top(), form.Width() + 100, form.Height());
        TControl& text = *form.Message;
        text.SetBounds(text.Left(), text.Top(), text.Width() + 100, text.Height() + 10);
    }
    Redraw(boxes);
    for (ShownBox& box : boxes)
        box.Widened = CaptureWindowAsShown(box.Form->Handle());
}

// The text control is as wide as the text's lines (up to half the screen,
// where they wrap); widened, it shows the same picture, and nothing right
// of or below what it showed before.
testing::AssertionResult ShowsWholeText(const ShownBox& box)
{
    const int limit = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int wide = box.Before.right - box.Before.left;
    AnsiString bad;
    for (int width : LineWidths(box.Form->Message->Handle(), box.Text.Text))
        if (width > wide && width <= limit)
            bad += "a line of " + IntToStr(width) + " pixels in a text control of " + IntToStr(wide) + "\n";
    if (wide > limit)
        bad += "a text control of " + IntToStr(wide) + " pixels, wider than half the screen\n";
    const COLORREF back = GetSysColor(COLOR_BTNFACE);
    const RECT& r = box.Before;
    int changed = 0, beyond = 0;
    for (int y = r.top; y < r.bottom + 10; ++y)
        for (int x = r.left; x < r.right + 100; ++x) {
            if (x < r.right && y < r.bottom)
                changed += box.Widened.At(x, y) != box.Shown.At(x, y);
            else
                beyond += box.Widened.At(x, y) != back;
        }
    if (changed > 0)
        bad += IntToStr(changed) + " pixels of the text changed when its control was widened\n";
    if (beyond > 0)
        bad += IntToStr(beyond) + " pixels of text showed beyond the control's edge\n";
    if (!bad.empty())
        return testing::AssertionFailure() << box.Text.Name << ": " << bad;
    return testing::AssertionSuccess();
}

} // namespace

TEST(MsgBoxTexts, EveryTextThatCanReachABoxShowsWholeInBothLanguages)
{
    if (GetUserDefaultUILanguage() == 0x419)
        GTEST_SKIP() << "the same texts and boxes as in the other locale's run";
    const std::vector<BoxText> texts = EveryBoxText();
    EXPECT_GE(texts.size(), 240u);
    // Kept for a reader: the boxes of the run's end and of its questions.
    const std::set<AnsiString> pictures = {"text 1070 ru", "text 1072 uk", "text 1168 ru", "text 1170 uk",
                                           "text 1172 ru", "text 1172 uk"};
    size_t checked = 0;
    for (size_t next = 0; next < texts.size();) {
        std::vector<ShownBox> batch;
        POINT at{0, 0};
        int rowHeight = 0;
        for (; next < texts.size(); ++next) {
            LangIFScope lang(texts[next].Lang);
            auto form = CreateMsgForm(texts[next].Text, mtConfirmation, {mbYes, mbNo});
            if (!Place(*form, at, rowHeight) && !batch.empty())
                break;
            ShownBox box;
            box.Text = texts[next];
            box.Form = std::move(form);
            batch.push_back(std::move(box));
        }
        ShowAndWiden(batch);
        for (const ShownBox& box : batch) {
            if (pictures.count(box.Text.Name))
                SaveScreenshot(box.Shown, "msgbox " + box.Text.Name);
            EXPECT_TRUE(ShowsWholeText(box));
            ++checked;
        }
    }
    EXPECT_EQ(checked, texts.size());
}

TEST(MsgBoxTexts, LinesBreakAtTheTextsBreaksThenAtBlanksThenWithinAWord)
{
    // Every character is 10 pixels wide.
    auto width = [](const WideString& s) { return int(s.size()) * 10; };
    struct Case {
        const wchar_t* text;
        int max;
        std::vector<WideString> lines;
    } cases[] = {
        {L"one\r\ntwo\rthree\nfour", 100, {L"one", L"two", L"three", L"four"}},
        {L"a\r\n\r\nb\r\n", 100, {L"a", L"", L"b"}},
        {L"", 100, {L""}},
        {L"aaa bbb ccc", 70, {L"aaa bbb", L"ccc"}},
        {L"aaa   bbb", 50, {L"aaa", L"bbb"}},     // the blanks at the break go
        {L"abcdefghij kl", 40, {L"abcd", L"efgh", L"ij", L"kl"}},
        {L"a\tb", 100, {L"a       b"}},
        {L"exactly ten", 110, {L"exactly ten"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapMessageLines(c.text, c.max, width), c.lines) << ToAnsi(c.text);
}
