// The updater's message dialogs in real windows, answered as a person would.
#include "Scopes.h"
#include "WindowDriver.h"
#include "updater/logwindow/uMsgForm.h"
#include "updater/uTexts.h"

#include <gtest/gtest.h>

// Runs the same Yes/No exchange under each interface language: caption and button texts follow
// LangIF, while the message is shown exactly as passed.
TEST(MsgDialog, YesNoQuestionInBothLanguages)
{
    // One language setting with the caption and button labels the dialog must show under it: lang
    // 1 gives "Запрос/Да/Нет", lang 0 gives "Запит/Так/Ні".
    struct Case {
        int lang;
        const char* title;
        const char* yes;
        const char* no;
    } cases[] = {{1, "Запрос", "Да", "Нет"}, {0, "Запит", "Так", "Ні"}};
    for (const Case& c : cases) {
        // The scope sets LangIF for this pass only, so the second case does not inherit the first
        // one's setting.
        LangIFScope lang(c.lang);
        DialogAnswerer answers;
        // Answers are used in queue order: the first dialog gets a click on Yes and the second a
        // click on No, so the two calls below must return true and then false.
        answers.ThenClick(c.yes).ThenClick(c.no);
        EXPECT_TRUE(AskYesNo("Продолжить?"));
        EXPECT_FALSE(AskYesNo("Продолжить?"));
        // The count of 2 shows that each AskYesNo opened exactly one dialog; only the first
        // dialog's look is checked.
        ASSERT_EQ(answers.Seen.size(), 2u);
        const SeenDialog& seen = answers.Seen[0];
        EXPECT_EQ(seen.Caption, c.title);
        EXPECT_EQ(seen.Text, "Продолжить?");
        EXPECT_EQ(seen.Buttons, (std::vector<AnsiString>{c.yes, c.no}));
        EXPECT_EQ(seen.DefaultButton, c.yes);
        EXPECT_TRUE(seen.HasIcon);
    }
}

TEST(MsgDialog, KeysAndTheCloseBoxAnswerAsTheDefaultAndCancelButtonsSay)
{
    LangIFScope lang(1);
    DialogAnswerer answers;
    // The third answer posts SC_CLOSE, as the title bar's close box does, so the dialog ends
    // without any button being pressed.
    answers.ThenKey(VK_RETURN).ThenKey(VK_ESCAPE).Then([](TForm& f, const SeenDialog&) {
        PostMessageW(f.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_TRUE(AskYesNo("q1"));  // Enter: Yes is the default
    EXPECT_FALSE(AskYesNo("q2")); // Escape: No is the cancel button
    EXPECT_FALSE(AskYesNo("q3")); // the close box
    // Unexpected counts dialogs that appeared with no queued answer; zero means exactly the three
    // queued dialogs came.
    EXPECT_EQ(answers.Unexpected, 0);
}

TEST(MsgDialog, ErrorBoxHasOneOkButtonUnderTheStopIcon)
{
    LangIFScope lang(0);
    DialogAnswerer answers;
    // Escape can only close this box because its single OK button also acts as cancel; otherwise
    // the box would stay open and the test would hang.
    answers.ThenKey(VK_ESCAPE); // OK is also the cancel button
    ShowErrorBox("Помилка тут");
    ASSERT_EQ(answers.Seen.size(), 1u);
    EXPECT_EQ(answers.Seen[0].Caption, "Помилка!");
    EXPECT_EQ(answers.Seen[0].Buttons, std::vector<AnsiString>{"OK"});
    EXPECT_TRUE(answers.Seen[0].HasIcon);
}

// With Abort, Retry and Ignore but neither OK nor Cancel, no button answers Escape, so the form
// stays up until Ignore is clicked.
TEST(MsgDialog, WithoutOkOrCancelEscapeDoesNotCloseAndRetryIsTheDefault)
{
    LangIFScope lang(1);
    DialogAnswerer answers;
    bool stillOpen = false;
    // The answer runs while the dialog is modal, so it can press keys, pump messages and inspect
    // the form before closing it.
    answers.Then([&](TForm& form, const SeenDialog& seen) {
        EXPECT_EQ(seen.Buttons, (std::vector<AnsiString>{"Abort", "Повторить", "Игнорировать"}));
        EXPECT_EQ(seen.DefaultButton, "Повторить");
        PressKey(form.Handle(), VK_ESCAPE);
        // Pumping for 200 ms gives Escape time to be handled; had it closed the form, ModalResult
        // would no longer be mrNone.
        PumpFor(200);
        stillOpen = IsWindowVisible(form.Handle()) && form.ModalResult == mrNone;
        ClickButton(form.Handle(), "Игнорировать");
    });
    // CreateMsgForm returns the form without showing it, so the result of ShowModal can be checked
    // directly; mtWarning gives the "Внимание!" caption.
    auto form = CreateMsgForm("?", mtWarning, {mbAbort, mbRetry, mbIgnore});
    EXPECT_EQ(form->ShowModal(), mrIgnore);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(answers.Seen[0].Caption, "Внимание!");
}

TEST(MsgDialog, LongMessagesWrapAtHalfTheScreenAndShortOnesKeepTheIconRow)
{
    DialogAnswerer answers;
    answers.ThenKey(VK_ESCAPE).ThenKey(VK_ESCAPE).ThenKey(VK_ESCAPE);
    AnsiString longText;
    // Sixty six-character words make a 360-character line, far wider than half a screen, so the
    // text must wrap.
    for (int i = 0; i < 60; ++i)
        longText += "слово ";
    ShowErrorBox(longText);
    ShowErrorBox("x");
    CreateMsgForm("x", mtCustom, {mbOK})->ShowModal();
    ASSERT_EQ(answers.Seen.size(), 3u);
    const SeenDialog& wide = answers.Seen[0];
    EXPECT_LE(wide.TextRect.right - wide.TextRect.left, GetSystemMetrics(SM_CXSCREEN) / 2);
    EXPECT_GT(wide.TextRect.bottom - wide.TextRect.top, 20); // more than one line
    // "small" is the error box with the stop icon and "custom" is the mtCustom box without one;
    // both hold the same one-character text.
    const SeenDialog& small = answers.Seen[1];
    const SeenDialog& custom = answers.Seen[2];
    // The row above the buttons is 32 pixels high with an icon, one text line without.
    EXPECT_GT(small.ClientRect.bottom - custom.ClientRect.bottom, 10);
    EXPECT_FALSE(custom.HasIcon);
    // The message stands right of the icon, and at the left margin without one.
    EXPECT_GT(small.TextRect.left, custom.TextRect.left + 32);
}
