// The plain dialogs with a ready text, in both languages, as a person sees
// and answers them.
#include "Scopes.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "messages/uMsgSys.h"

#include <gtest/gtest.h>

namespace {

// Index 0 holds the Ukrainian text and index 1 the Russian; the cases below show that LangIF 7 and
// -1 both fall back to index 0.
const char* const kTexts[2] = {"Файл не знайдено", "Файл не найден"};

} // namespace

TEST(StandardDialogs, EachShowsItsTypeInTheLanguageOfLangIF)
{
    // One row per dialog: call makes it, and caption, text and buttons are what the person should
    // see for that LangIF.
    struct Case {
        int lang;
        const char* name;
        std::function<void()> call;
        AnsiString caption;
        AnsiString text;
        std::vector<AnsiString> buttons;
    } cases[] = {
        {0, "warn", [] { X_Warn("Увага"); }, "Увага!", "Увага", {"OK"}},
        {0, "info", [] { X_Info("Довідка"); }, "Інформація", "Довідка", {"OK"}},
        {0, "err", [] { X_Err("Збій"); }, "Помилка!", "Збій", {"OK"}},
        // The simple warning is an information dialog.
        {0, "simple-warn-ukr", [] { Simple_Warn(kTexts); }, "Інформація", "Файл не знайдено", {"OK"}},
        {1, "simple-warn-rus", [] { Simple_Warn(kTexts); }, "Информация", "Файл не найден", {"OK"}},
        {1, "simple-err-extra", [] { Simple_Err(kTexts, ""); }, "Ошибка!", "Файл не найден\n", {"OK"}},
        {0, "simple-err", [] { Simple_Err(kTexts, "C:\\a.txt"); }, "Помилка!", "Файл не знайдено\nC:\\a.txt", {"OK"}},
        {0, "crit-ukr", [] { Simple_CritErr(kTexts, "x"); }, "Критична помилка!", "Файл не знайдено\nx", {"OK"}},
        {1, "crit-rus", [] { Simple_CritErr(kTexts, "x"); }, "Критическая ошибка!", "Файл не найден\nx", {"OK"}},
        // A language outside 0 and 1 takes the Ukrainian text.
        {7, "crit-other", [] { Simple_CritErr(kTexts, "x"); }, "Критична помилка!", "Файл не знайдено\nx", {"OK"}},
        {-1, "simple-err-other", [] { Simple_Err(kTexts); }, "Помилка!", "Файл не знайдено", {"OK"}},
    };
    for (const Case& c : cases) {
        LangIFScope lang(c.lang);
        DialogAnswerer answers;
        // Each dialog is answered as soon as it appears: screenshot first, then Escape, so that
        // the modal call in c.call() returns.
        answers.Then([&](TForm& form, const SeenDialog&) {
            SaveScreenshot(CaptureWindow(form.Handle()), AnsiString("stddlg-") + c.name);
            PressKey(form.Handle(), VK_ESCAPE);
        });
        c.call();
        // Exactly one dialog per call; ASSERT stops the case before Seen[0] is read when none
        // appeared.
        ASSERT_EQ(answers.Seen.size(), 1u) << c.name;
        const SeenDialog& seen = answers.Seen[0];
        EXPECT_EQ(seen.Caption, c.caption) << c.name;
        EXPECT_EQ(seen.Text, c.text) << c.name;
        EXPECT_EQ(seen.Buttons, c.buttons) << c.name;
        EXPECT_TRUE(seen.HasIcon) << c.name;
    }
}

TEST(StandardDialogs, YesNoIsTrueOnlyForYes)
{
    for (int lang : {0, 1}) {
        LangIFScope scope(lang);
        const AnsiString yes = lang ? "Да" : "Так", no = lang ? "Нет" : "Ні";
        DialogAnswerer answers;
        // Answers are used in the order the dialogs open: Yes, then No, then Escape, then a close
        // from the title bar.
        answers.ThenClick(yes).ThenClick(no).ThenKey(VK_ESCAPE).Then([](TForm& f, const SeenDialog&) {
            PostMessageW(f.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        // Only the click on Yes gives true; No, Escape (on Simple_YesNo) and the close command all
        // give false.
        EXPECT_TRUE(X_YesNo("Далі?"));
        EXPECT_FALSE(X_YesNo("Далі?"));
        EXPECT_FALSE(Simple_YesNo(kTexts));
        EXPECT_FALSE(X_YesNo("Далі?"));
        EXPECT_EQ(answers.Seen.size(), 4u);
        // The third dialog is Simple_YesNo's, so its text is the kTexts entry for this LangIF.
        EXPECT_EQ(answers.Seen[2].Text, lang ? "Файл не найден" : "Файл не знайдено");
    }
}
