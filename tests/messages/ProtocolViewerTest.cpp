// The view button of a protocol box and the protocol viewer it opens,
// driven as a person would: the viewer shows over the hidden box, switches
// files, closes back to the box; files that are missing or locked give a
// notice and leave the box on screen.
#include "MessageBoxDriver.h"
#include "MessageBoxWatch.h"
#include "Scopes.h"
#include "TempFolder.h"
#include "datafiles/Usqirver.h"
#include "messages/ViewPrt.h"
#include "messages/Zmsg.h"
#include "rtl/FileStream.h"
#include "ui/Button.h"
#include "ui/RichEdit.h"
#include "ui/Timer.h"

#include <gtest/gtest.h>

#include <richedit.h>

namespace {

void WriteFile(const AnsiString& path, const AnsiString& bytes)
{
    // fmCreate creates or empties the file, and WriteBuffer puts the string's bytes in it
    // unchanged.
    TFileStream file(path, fmCreate);
    file.WriteBuffer(bytes.data(), bytes.size());
}

// What the person saw of the viewer.
struct SeenViewer {
    AnsiString Caption;
    std::vector<AnsiString> Buttons;
    std::vector<AnsiString> Lines;
    // -1 until ReadViewer sets it, so a view that is never read cannot match a caret of 0.
    int Caret = -1;
    AnsiString Face; // of the text, as the rich edit holds it
};

// Captures what the viewer shows at one moment, so the test can compare views after its dialogs
// have closed.
SeenViewer ReadViewer(TViewPrt& viewer)
{
    SeenViewer seen;
    seen.Caption = WindowCaption(viewer.Handle());
    seen.Buttons = VisibleButtons(viewer.Handle());
    const TStringList lines = viewer.LTxt->Lines();
    for (int i = 0; i < lines.Count(); ++i)
        seen.Lines.push_back(lines[i]);
    seen.Caret = viewer.LTxt->SelStart();
    // EM_GETCHARFORMAT needs cbSize set first. SCF_DEFAULT reads the control's default format, not
    // the format of the selection.
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    SendMessageW(viewer.LTxt->Handle(), EM_GETCHARFORMAT, SCF_DEFAULT, LPARAM(&format));
    seen.Face = ToAnsi(format.szFaceName);
    return seen;
}

// The caption and the viewer's first text line are both expected to equal this, spaces included.
AnsiString Title(const AnsiString& path) { return AnsiString("QIR-5 (") + QIRVER + ")       Перегляд файла " + path; }

// Once the viewer has closed and the box is back, reads it and closes it.
struct BoxAfterViewer {
    bool visible = false, timerOn = false, viewerGone = false;
    RECT client{};
    TTimer timer{nullptr, 100, false};
    void Arm(TDMessages& box)
    {
        // The timer does nothing while the viewer exists or the box is hidden, so its readings are
        // taken only once the box has come back.
        timer.OnTimer = [this, &box](TTimer& t) {
            if (ViewPrt || !IsWindowVisible(box.Handle()))
                return;
            // It is disabled before the Exit click, so a tick during the box's closing cannot read
            // or click a second time.
            t.SetEnabled(false);
            visible = true;
            timerOn = box.Timer->Enabled();
            viewerGone = ViewPrt == nullptr;
            GetClientRect(box.Handle(), &client);
            SaveScreenshot(CaptureWindow(box.Handle()), "msgbox-after-viewer");
            // Closing the box ends its modal loop, so the logging call that showed it can return.
            ClickButton(box.Handle(), "&Вихід");
        };
        timer.SetEnabled(true);
    }
};

// Where the rich edit ends a line's first `count` characters: the x of
// the character after them, as it lays them out in the face it draws with.
int LineEndX(TRichEdit& text, int line, int count)
{
    // EM_LINEINDEX gives the character index where the line starts; adding count gives the
    // character just after the first count characters.
    const LRESULT start = SendMessageW(text.Handle(), EM_LINEINDEX, WPARAM(line), 0);
    POINTL at{};
    // For a rich edit, EM_POSFROMCHAR takes a POINTL pointer in wParam and the character index in
    // lParam.
    SendMessageW(text.Handle(), EM_POSFROMCHAR, WPARAM(&at), LPARAM(start + count));
    return int(at.x);
}

} // namespace

TEST(ProtocolViewer, OpensOnTheErrorsFileSwitchesAndReturnsToTheBox)
{
    TempFolder dir;
    const AnsiString errors = dir / "Помилки.txt", warnings = dir / "Неточності.txt";
    // Code page 1251 bytes, whatever the system's code page.
    WriteFile(errors, "Помилка в рядку 12\r\nЁжик і їжак\r\n");
    WriteFile(warnings, "Неточність: сума\r\n");
    std::vector<SeenViewer> views;
    RECT boxBefore{};
    BoxAfterViewer after;
    DialogAnswerer answers;
    // The handlers answer dialogs in the order they open: first the message box, then the viewer
    // it opens.
    answers
        .Then([&](TForm& form, const SeenDialog&) {
            auto& box = dynamic_cast<TDMessages&>(form);
            EXPECT_EQ(VisibleButtons(box.Handle()), (std::vector<AnsiString>{"&Вихід", "&Перегляд"}));
            GetClientRect(box.Handle(), &boxBefore);
            SaveScreenshot(CaptureWindow(box.Handle()), "msgbox-with-view");
            // Armed before the View click, so the timer is already running when the viewer later
            // closes.
            after.Arm(box);
            ClickButton(box.Handle(), "&Перегляд");
        })
        .Then([&](TForm& form, const SeenDialog&) {
            auto& viewer = dynamic_cast<TViewPrt&>(form);
            EXPECT_EQ(ViewPrt, &viewer);
            EXPECT_FALSE(IsWindowVisible(dynamic_cast<TDMessages*>(viewer.Owner())->Handle())); // the box hides
            views.push_back(ReadViewer(viewer));
            SaveScreenshot(CaptureWindow(viewer.Handle()), "viewer-errors");
            ClickButton(viewer.Handle(), "Неточності");
            // Waits for the viewer to switch files, then pumps briefly so the new text is in place
            // before it is read.
            PumpUntil([&] { return viewer.PrtCur == warnings; }, 3000);
            PumpFor(50);
            views.push_back(ReadViewer(viewer));
            SaveScreenshot(CaptureWindow(viewer.Handle()), "viewer-warnings");
            ClickButton(viewer.Handle(), "Помилки");
            PumpUntil([&] { return viewer.PrtCur == errors; }, 3000);
            PumpFor(50);
            views.push_back(ReadViewer(viewer));
            ClickButton(viewer.Handle(), "Вихід");
        });
    // Shows the box with both files named. The call returns only after the viewer and then the box
    // have closed.
    OutErrLog("Під час роботи були помилки", 0, errors, warnings);
    EXPECT_EQ(answers.Unexpected, 0);
    // Three reads: errors, then warnings, then errors again.
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0].Caption, Title(errors));
    // The file's closing line break ends its last line.
    EXPECT_EQ(views[0].Lines, (std::vector<AnsiString>{Title(errors), "Помилка в рядку 12", "Ёжик і їжак"}));
    EXPECT_EQ(views[0].Caret, 0);
    EXPECT_EQ(views[0].Face, "Courier New");
    // The print button is hidden: nothing in the library prints.
    EXPECT_EQ(views[0].Buttons, (std::vector<AnsiString>{"Неточності", "Помилки", "Вихід"}));
    EXPECT_EQ(views[1].Caption, Title(warnings));
    EXPECT_EQ(views[1].Lines[1], "Неточність: сума");
    EXPECT_EQ(views[2].Lines[0], Title(errors));
    EXPECT_TRUE(after.visible);
    // The box's timer is running again after the viewer.
    EXPECT_TRUE(after.timerOn);
    EXPECT_TRUE(after.viewerGone);
    // Shown again, the box keeps its size.
    EXPECT_EQ(after.client.bottom, boxBefore.bottom);
}

TEST(ProtocolViewer, OneFileNamedHidesTheSwitchButtons)
{
    TempFolder dir;
    const AnsiString file = dir / "prot.txt";
    WriteFile(file, "рядок\r\n");
    // One pass names only an errors file, the other only a warnings file; either way the switch
    // buttons are hidden.
    for (bool errorsOnly : {true, false}) {
        std::vector<SeenViewer> views;
        BoxAfterViewer after;
        DialogAnswerer answers;
        answers
            .Then([&](TForm& form, const SeenDialog&) {
                after.Arm(dynamic_cast<TDMessages&>(form));
                ClickButton(form.Handle(), "&Перегляд");
            })
            .Then([&](TForm& form, const SeenDialog&) {
                views.push_back(ReadViewer(dynamic_cast<TViewPrt&>(form)));
                // Posted, not sent, so the handler returns before the viewer handles the close.
                PostMessageW(form.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); // the close box
            });
        if (errorsOnly)
            OutWarLog("x", 0, file, "");
        else
            OutInfoLog("x", 0, "", file);
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0].Buttons, std::vector<AnsiString>{"Вихід"});
        EXPECT_EQ(views[0].Lines[1], "рядок");
        EXPECT_TRUE(after.visible);
    }
}

TEST(ProtocolViewer, AQuestionOffersTheViewInTheMiddle)
{
    TempFolder dir;
    WriteFile(dir / "e.txt", "e\r\n");
    DialogAnswerer answers;
    answers.Then([&](TForm& form, const SeenDialog&) {
        // In a question, View sits between Yes and No.
        EXPECT_EQ(VisibleButtons(form.Handle()), (std::vector<AnsiString>{"&Так", "&Перегляд", "&Ні"}));
        SaveScreenshot(CaptureWindow(form.Handle()), "msgbox-question-with-view");
        ClickButton(form.Handle(), "&Так");
    });
    // Yes makes OutSelLog return true.
    EXPECT_TRUE(OutSelLog("Продовжити?", 0, dir / "e.txt", ""));
}

TEST(ProtocolViewer, MissingLockedOrUnnamedFilesGiveANoticeAndKeepTheBox)
{
    TempFolder dir;
    const AnsiString locked = dir / "locked.txt";
    WriteFile(locked, "закрито\r\n");
    // Opened with share mode 0, so no other open of the file can succeed while this handle lives.
    UniqueHandle lock(CreateFileW(ToWide(locked).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    struct Case {
        const char* name;
        AnsiString errors, warnings;
    } cases[] = {
        {"errors file missing", dir / "none.txt", ""},
        {"warnings file missing", "", dir / "none.txt"},
        {"a file that cannot be read", locked, ""},
        {"no file named", "", ""},
    };
    for (const Case& c : cases) {
        // A separate watch for each case, so the notices of one case do not count in another.
        MessageBoxWatch notices(AnsiString("viewer-notice-") + c.name);
        bool stillShown = false, timerOn = false;
        int modals = 0;
        DialogAnswerer answers;
        answers.Then([&](TForm& form, const SeenDialog&) {
            auto& box = dynamic_cast<TDMessages&>(form);
            ++modals;
            ClickButton(box.Handle(), "&Перегляд");
            PumpUntil([&] { return !notices.Seen().empty(); }, 5000);
            PumpFor(100);
            // The box must still be visible with no modal result, so the View click did not close
            // it.
            stillShown = IsWindowVisible(box.Handle()) && box.ModalResult == mrNone;
            timerOn = box.Timer->Enabled();
            ClickButton(box.Handle(), "&Вихід");
        });
        OutErrLog("x", 0, c.errors, c.warnings);
        // Only the box reached the answerer; a viewer would have been a second modal dialog.
        EXPECT_EQ(modals, 1) << c.name; // no viewer was shown
        EXPECT_EQ(answers.Unexpected, 0) << c.name;
        ASSERT_EQ(notices.Seen().size(), 1u) << c.name;
        // "Нема інформації для перегляду!" is 30 characters, so only the start of the notice is
        // compared.
        EXPECT_EQ(notices.Seen()[0].Text.substr(0, 30), "Нема інформації для перегляду!") << c.name;
        EXPECT_TRUE(stillShown) << c.name;
        EXPECT_TRUE(timerOn) << c.name;
        EXPECT_EQ(ViewPrt, nullptr) << c.name;
    }
}

TEST(ProtocolViewer, ThePrintButtonShowsOnlyWithAPrintHook)
{
    TempFolder dir;
    WriteFile(dir / "p.txt", "друк\r\n");
    AnsiString printed;
    SeamScope<TPrintPrt> hook(PrintPrt, [&](TRichEdit* text, const AnsiString& path) { printed = path + "|" + text->Lines()[1]; });
    TViewPrt viewer(nullptr);
    viewer.PrtErr = dir / "p.txt";
    // The file is set and FormShow is called by hand, as no message box opens this viewer.
    viewer.FormShow();
    DialogAnswerer answers;
    answers.Then([&](TForm& form, const SeenDialog&) {
        EXPECT_EQ(VisibleButtons(form.Handle()), (std::vector<AnsiString>{"Друк", "Вихід"}));
        ClickButton(form.Handle(), "Друк");
        PumpUntil([&] { return !printed.empty(); }, 3000);
        ClickButton(form.Handle(), "Вихід");
    });
    viewer.ShowModal();
    EXPECT_EQ(printed, dir / "p.txt|друк");
}

TEST(ProtocolViewer, TheTextIsWrittenInAFixedPitchFace)
{
    TempFolder dir;
    // Ten narrow letters, ten wide letters and ten dots end at one x only in a face whose
    // characters all share one width.
    WriteFile(dir / "p.txt", "iiiiiiiiii\r\nШШШШШШШШШШ\r\n..........\r\n");
    TViewPrt viewer(nullptr);
    viewer.PrtErr = dir / "p.txt";
    viewer.FormShow();
    std::vector<int> ends;
    DialogAnswerer answers;
    answers.Then([&](TForm& form, const SeenDialog&) {
        for (int line : {1, 2, 3})
            ends.push_back(LineEndX(*viewer.LTxt, line, 10));
        SaveScreenshot(CaptureWindow(form.Handle()), "viewer-fixed-pitch");
        ClickButton(form.Handle(), "Вихід");
    });
    viewer.ShowModal();
    ASSERT_EQ(ends.size(), 3u);
    // Ten narrow, ten wide and ten dots end at one place, as in the memo.
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(ends[0], ends[2]);
    // A positive x means the positions were really measured, not a 0 returned by every call.
    EXPECT_GT(ends[0], 0);
}

TEST(ProtocolViewer, BackFromTheViewerTheBoxAnswersEnterWithItsFirstButton)
{
    TempFolder dir;
    WriteFile(dir / "e.txt", "e\r\n");
    AnsiString focused;
    int ticks = 0;
    TForm* box = nullptr;
    TTimer back(nullptr, 100, false);
    // Acts only once the viewer has closed and the box is visible again.
    back.OnTimer = [&](TTimer& t) {
        if (ViewPrt || !box || !IsWindowVisible(box->Handle()))
            return;
        // The first tick records which button has focus and presses Enter. If Enter works, the box
        // closes with Yes before the tenth tick.
        if (++ticks == 1) {
            focused = WindowCaption(GetFocus());
            SaveScreenshot(CaptureWindow(box->Handle()), "msgbox-focus-after-viewer");
            PressKey(box->Handle(), VK_RETURN);
        } else if (ticks == 10) { // Enter did nothing
            t.SetEnabled(false);
            // Clicking No makes OutSelLog return false, so an Enter that did nothing fails the
            // test.
            ClickButton(box->Handle(), "&Ні");
        }
    };
    DialogAnswerer answers;
    answers
        .Then([&](TForm& form, const SeenDialog&) {
            box = &form;
            back.SetEnabled(true);
            ClickButton(form.Handle(), "&Перегляд");
        })
        .Then([](TForm& form, const SeenDialog&) { ClickButton(form.Handle(), "Вихід"); });
    EXPECT_TRUE(OutSelLog("Продовжити?", 0, dir / "e.txt", ""));
    // The first button, Yes, has the focus when the box comes back.
    EXPECT_EQ(focused, "&Так");
    EXPECT_EQ(answers.Unexpected, 0);
}
