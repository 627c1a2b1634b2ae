// The message functions in real boxes: every kind shown, answered by its
// buttons, Escape and the close box, against the result and the answers
// the caller reads; remembered answers; the numbers that show nothing.
#include "MessageBoxDriver.h"
#include "Scopes.h"
#include "TempFolder.h"
#include "datafiles/Dcfg.h"
#include "datafiles/Dsfile.h"
#include "datafiles/Dwfile.h"
#include "rtl/FileUtils.h"
#include "messages/Zmsg.h"
#include "rtl/Exception.h"
#include "ui/CheckBox.h"
#include "ui/RadioButton.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Action = std::function<void(TDMessages& box)>;

// Queues a click on the control without waiting for it to be handled.
void Post(HWND hwnd) { PostMessageW(hwnd, BM_CLICK, 0, 0); }

Action Click(const AnsiString& caption)
{
    // Presses the visible button with this caption. The assertion fails, naming the caption, when
    // no such button is found.
    return [caption](TDMessages& box) { ASSERT_TRUE(ClickButton(box.Handle(), caption)) << caption; };
}
Action TickThenClick(const AnsiString& caption)
{
    // Ticks the check box before pressing the button. With MRestNo a tick plus "&Так" gives 3,
    // where "&Так" alone gives 1.
    return [caption](TDMessages& box) {
        Post(box.Ask->Handle());
        ASSERT_TRUE(ClickButton(box.Handle(), caption)) << caption;
    };
}
Action Escape() { return [](TDMessages& box) { PressKey(box.Handle(), VK_ESCAPE); }; }
Action TickThenEscape()
{
    // Ticks the check box, then leaves with Escape. With MRestNo this gives 2, and with OutInfoAsk
    // it gives 1.
    return [](TDMessages& box) {
        Post(box.Ask->Handle());
        PressKey(box.Handle(), VK_ESCAPE);
    };
}
// WM_SYSCOMMAND with SC_CLOSE acts as the close box on the caption bar.
Action CloseBox() { return [](TDMessages& box) { PostMessageW(box.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }; }
Action SecondChoiceThenSelect()
{
    // Selects the second radio button, then presses "&Вибрати", so OutSelVar returns index 1.
    return [](TDMessages& box) {
        ASSERT_EQ(box.ChoiceList.size(), 2u);
        Post(box.ChoiceList[1]->Radio->Handle());
        ClickButton(box.Handle(), "&Вибрати");
    };
}

// Shows one box through `call`, answers it with `action`; what was seen.
struct Shown {
    int Result = 0;
    std::vector<SeenBox> Boxes;
};
Shown ShowAndAnswer(const std::function<int()>& call, const Action& action)
{
    Shown shown;
    // The handler is set up before call, so the box that call shows is read and then answered.
    // Boxes keeps every box seen, which lets callers check that only one appeared, and Unexpected
    // must stay 0.
    DialogAnswerer answers;
    answers.Then([&](TForm& form, const SeenDialog&) {
        shown.Boxes.push_back(ReadBox(form));
        action(dynamic_cast<TDMessages&>(form));
    });
    shown.Result = call();
    EXPECT_EQ(answers.Unexpected, 0);
    return shown;
}

// The captions of the four families are spaced out letter by letter after leading blanks, and they
// are compared character for character.
const AnsiString kError = "     П о м и л к а  !";
const AnsiString kQuestion = "     З а п и т  !";
const AnsiString kWarning = "     П о п е р е д ж е н н я  !";
const AnsiString kInformation = "     І н ф о р м а ц і я  !";

} // namespace

TEST(MessageFunctions, EveryKindAnswersByItsButtonsEscapeAndTheCloseBox)
{
    const AnsiString text = "Текст повідомлення";
    struct Case {
        const char* name;
        std::function<int()> call;
        AnsiString caption;
        std::vector<AnsiString> buttons;
        std::vector<std::pair<Action, int>> answers; // each way of closing and its result
    } cases[] = {
        {"error", [&] { OutErr(text, 0); return 0; }, kError, {"&Вихід"},
         {{Click("&Вихід"), 0}, {Escape(), 0}, {CloseBox(), 0}}},
        {"warning", [&] { OutWar(text, 0); return 0; }, kWarning, {"&Вихід"}, {{Click("&Вихід"), 0}, {Escape(), 0}}},
        {"information", [&] { OutInfo(text, 0); return 0; }, kInformation, {"&Вихід"}, {{CloseBox(), 0}}},
        {"question", [&] { return int(OutSel(text, 0)); }, kQuestion, {"&Так", "&Ні"},
         {{Click("&Так"), 1}, {Click("&Ні"), 0}, {Escape(), 0}, {CloseBox(), 0}}},
        {"question in alarm", [&] { return int(OutSelRepeat(text, 0)); }, kQuestion, {"&Так", "&Ні"},
         {{Click("&Так"), 1}, {Escape(), 0}}},
        {"three answers", [&] { return SelVarAnswer(text, 0); }, kQuestion, {"1", "2", "3"},
         {{Click("1"), 1}, {Click("2"), 2}, {Click("3"), 3}, {Escape(), 3}, {CloseBox(), 3}}},
        {"three-way", [&] { return SelVarAnswerForOVD(text, 0); }, kQuestion, {"&Так", "&Відмова", "&Ні"},
         {{Click("&Так"), 1}, {Click("&Відмова"), 3}, {Click("&Ні"), 2}, {Escape(), 2}, {CloseBox(), 2}}},
        {"warning with check box", [&] { return int(OutInfoAsk(text, 0)); }, kWarning, {"&Вихід"},
         {{TickThenClick("&Вихід"), 1}, {Click("&Вихід"), 0}, {TickThenEscape(), 1}}},
        {"question with check box", [&] { return MRestNo(text); }, kQuestion, {"&Так", "&Ні"},
         {{TickThenClick("&Так"), 3}, {Click("&Ні"), 0}, {TickThenEscape(), 2}, {Click("&Так"), 1}}},
        {"zRestNo", [&] { return zRestNo(text); }, kQuestion, {"&Так", "&Ні"}, {{TickThenClick("&Ні"), 2}}},
        {"choice list", [&] { return OutSelVar("а|б", 99, 2099, 0); }, kQuestion, {"&Вибрати", "&Відмовитись"},
         {{Click("&Вибрати"), 0}, {SecondChoiceThenSelect(), 1}, {Click("&Відмовитись"), -1}, {Escape(), -1},
          {CloseBox(), -1}}},
    };
    // Each case is shown once for every way of answering it, checking the result, the caption and
    // the buttons each time. Escape and the close box give 3 for three answers, 2 for three-way
    // and -1 for the choice list. "&Відмова" gives 3 in three-way.
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.answers.size(); ++i) {
            const Shown shown = ShowAndAnswer(c.call, c.answers[i].first);
            EXPECT_EQ(shown.Result, c.answers[i].second) << c.name << ", answer " << i;
            // ASSERT stops the case before Boxes[0] is read when no box appeared.
            ASSERT_EQ(shown.Boxes.size(), 1u) << c.name;
            EXPECT_EQ(shown.Boxes[0].Caption, c.caption) << c.name;
            EXPECT_EQ(shown.Boxes[0].Buttons, c.buttons) << c.name;
        }
    }
}

TEST(MessageFunctions, CheckBoxesAreCaptionedAsTheirKindSays)
{
    // OutInfoAsk's check box carries a fixed warning caption, and MRestNo's carries a caption with
    // an accelerator.
    const Shown warning = ShowAndAnswer([] { return int(OutInfoAsk("x", 0)); }, Escape());
    EXPECT_TRUE(warning.Boxes[0].AskShown);
    EXPECT_EQ(warning.Boxes[0].AskCaption, "Подалі не виводити це попередження.");
    const Shown question = ShowAndAnswer([] { return MRestNo("x"); }, Escape());
    EXPECT_EQ(question.Boxes[0].AskCaption, "&Не задавати більше це питання");
    // OutTxtCheckYesNo takes its own caption. A tick plus "&Так" gives 3.
    const Shown own = ShowAndAnswer([] { return OutTxtCheckYesNo("x", "Більше не питати"); }, TickThenClick("&Так"));
    EXPECT_EQ(own.Result, 3);
    EXPECT_EQ(own.Boxes[0].AskCaption, "Більше не питати");
    // Without a caption the check box is not there, so it is never ticked.
    const Shown none = ShowAndAnswer([] { return OutTxtCheckYesNo("x", ""); }, TickThenClick("&Так"));
    EXPECT_FALSE(none.Boxes[0].AskShown);
    EXPECT_EQ(none.Result, 1);
}

TEST(MessageFunctions, NumbersGetTheirFamilysOffsetBeforeTheTextIsMade)
{
    // The family adds its offset before formatting: 1000 for warnings, 2000 for questions and 3000
    // for notes, while errors add nothing. 1099 and 2099 are free text and show only the first
    // argument. 3099 is looked up as a message and comes out as the text for a missing message.
    struct Case {
        const char* name;
        std::function<void()> call;
        AnsiString shown;
    } cases[] = {
        {"warning 0 shows the text", [] { OutWar("a|b", 0); }, "a|b"},
        {"warning 99 is free text 1099", [] { OutWar("a|b", 99); }, "a"},
        {"question 99 is free text 2099", [] { OutSel("a|b", 99); }, "a"},
        {"error 99 is free text", [] { OutErr("a|b", 99); }, "a"},
        {"note 99 is message 3099, not free text", [] { OutInfo("a|b", 99); }, creat_msg("a|b", 3099)},
        {"an exception's number and message",
         [] {
             // The exception carries the text in Message and 99 in HelpContext, so OutErr shows it
             // as free text. The text has no '|', so it is shown whole, '#' included.
             Exception e("Файл зайнятий#(Відмовлено в доступі)", 99);
             OutErr(&e);
         },
         "Файл зайнятий#(Відмовлено в доступі)"},
    };
    for (const Case& c : cases) {
        const Shown shown = ShowAndAnswer([&] { c.call(); return 0; }, Escape());
        ASSERT_EQ(shown.Boxes.size(), 1u) << c.name;
        EXPECT_EQ(shown.Boxes[0].Text, c.shown) << c.name;
    }
    // Makes sure the note case compares two different strings: the formatted 3099 is not simply
    // "a".
    EXPECT_NE(creat_msg("a|b", 3099), "a");
    // The system text stands on a line of its own.
    const Shown two = ShowAndAnswer([] { Exception e("Файл зайнятий#(Відмовлено в доступі)", 99); OutErr(&e); return 0; }, Escape());
    // The '#' splits the text into two lines.
    EXPECT_EQ(two.Boxes[0].LineCount, 2);
}

TEST(MessageFunctions, NumberNineHundredNinetyNineShowsNoBox)
{
    // No handler is set, so any box would show up in Seen. Number 999 keeps all three calls from
    // showing a box.
    DialogAnswerer answers;
    OutErr("shown before", 999);
    Exception e("shown before", 999);
    OutErr(&e);
    OutErrLog("shown before", 999, "", "");
    EXPECT_TRUE(answers.Seen.empty());
}

TEST(MessageFunctions, RememberedAnswers)
{
    // Copies the whole GA table and GACount when constructed and writes both back when destroyed,
    // so the cases may overwrite the global remembered answers.
    struct SavedGA {
        int table[GASize][2];
        int count = GACount;
        SavedGA() { std::copy(&GA[0][0], &GA[0][0] + 2 * GASize, &table[0][0]); }
        ~SavedGA()
        {
            std::copy(&table[0][0], &table[0][0] + 2 * GASize, &GA[0][0]);
            GACount = count;
        }
    } saved;
    // Each case fills GA from the first entry, sets GACount and looks up number 5. An answer of 1
    // means yes, any other non-zero value means no, and 0 ends the search. Entries past the count
    // are not read, and a count past the table stops at the table's end.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> table;
        int count;
        bool found;
        bool answer;
        bool boxShown;
    } cases[] = {
        {"remembered yes", {{5, 1}}, 1, true, true, false},
        {"remembered no (any other value)", {{5, 2}}, 1, true, false, false},
        {"an entry with no answer stops the search", {{5, 0}, {5, 1}}, 2, false, false, true},
        {"nothing remembered", {{4, 1}}, 1, false, false, true},
        {"an entry past the count is not read", {{4, 1}, {5, 1}}, 1, false, false, true},
        {"a count past the table reads the table only", {{4, 1}}, 1000, false, false, true},
        {"the last entry of the table", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {5, 1}}, 10,
         true, true, false},
    };
    for (const Case& c : cases) {
        // The table is zeroed first, so entries from an earlier case cannot be found.
        std::fill(&GA[0][0], &GA[0][0] + 2 * GASize, 0);
        for (size_t i = 0; i < c.table.size(); ++i) {
            GA[i][0] = c.table[i].first;
            GA[i][1] = c.table[i].second;
        }
        GACount = c.count;
        // answer starts as the opposite of the expected value, so a lookup that does not write it
        // fails.
        bool answer = !c.answer;
        EXPECT_EQ(FindRememberedAnswer(5, &answer), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(answer, c.answer) << c.name;
        }
        // A null answer pointer is accepted, and only the found flag comes back.
        EXPECT_EQ(FindRememberedAnswer(5, nullptr), c.found) << c.name;
        DialogAnswerer answers;
        // When a box shows, "&Так" is pressed, so cases with nothing remembered give true.
        answers.ThenClick("&Так");
        const bool result = OutSel("", 5);
        EXPECT_EQ(!answers.Seen.empty(), c.boxShown) << c.name;
        EXPECT_EQ(result, c.found ? c.answer : true) << c.name;
    }
    // Only OutSel looks the answer up.
    std::fill(&GA[0][0], &GA[0][0] + 2 * GASize, 0);
    // Number 5 is remembered as no, yet OutSelRepeat still shows the box and returns the click's
    // yes.
    GA[0][0] = 5;
    GA[0][1] = 2;
    GACount = 1;
    const Shown repeat = ShowAndAnswer([] { return int(OutSelRepeat("", 5)); }, Click("&Так"));
    EXPECT_EQ(repeat.Result, 1);
}

TEST(MessageFunctions, UnknownErrorAddsTheSystemTextOnALineOfItsOwn)
{
    // The last error is set just before the call. The text gains "#(", the system text and ")",
    // with no "[Win=" tag. The first 12 characters are the ten-letter prefix plus "#(".
    const Shown with = ShowAndAnswer([] { SetLastError(ERROR_ACCESS_DENIED); OutUnDefError("Не вдалося"); return 0; }, Escape());
    ASSERT_EQ(with.Boxes.size(), 1u);
    EXPECT_EQ(with.Boxes[0].Text.substr(0, 12), "Не вдалося#(");
    EXPECT_EQ(with.Boxes[0].Text.back(), ')');
    EXPECT_EQ(with.Boxes[0].Text.find("[Win="), AnsiString::npos);
    // With last error 0 nothing is added to the text.
    const Shown without = ShowAndAnswer([] { SetLastError(0); OutUnDefError("Не вдалося"); return 0; }, Escape());
    EXPECT_EQ(without.Boxes[0].Text, "Не вдалося");
}

TEST(MessageFunctions, AChoiceListWithoutChoicesShowsNothing)
{
    DialogAnswerer answers;
    EXPECT_EQ(OutSelVar("x", 0), -1);
    EXPECT_EQ(OutSelVar("x", -3, 2001, 0), -1);
    // Neither call yields any choices, so both return -1 and no box appears.
    EXPECT_TRUE(answers.Seen.empty());
}

TEST(MessageFunctions, TheDataFilesAskAndReportThroughTheMessageBox)
{
    // The data-file code asks and reports through these function pointers, and the checks pin them
    // to OutSel, OutErr and OutWar.
    EXPECT_EQ(SFileAsk, static_cast<SFileQuestion>(&OutSel));
    EXPECT_EQ(WFileOutErr, static_cast<WFileMessage>(&OutErr));
    EXPECT_EQ(WFileOutWar, static_cast<WFileMessage>(&OutWar));
    TempFolder dir;
    const AnsiString name = dir / "old.dat";
    {
        SFile f(name, zfm_Create);
        // The closing brace closes the file, which leaves it holding 3 bytes.
        f.SWrite("old", 3);
    }
    for (const AnsiString& answer : {AnsiString("&Ні"), AnsiString("&Так")}) {
        const Shown shown = ShowAndAnswer(
            [&] {
                try {
                    // Opening an existing file with zfm_CreateAsk asks question 2001. "&Ні" raises
                    // an exception with HelpContext 999, counted as 0; "&Так" recreates the file
                    // empty. Any other exception gives -1.
                    SFile f(name, zfm_CreateAsk);
                    return 1;
                } catch (const Exception& e) {
                    return e.HelpContext == 999 ? 0 : -1;
                }
            },
            Click(answer));
        ASSERT_EQ(shown.Boxes.size(), 1u);
        EXPECT_EQ(shown.Boxes[0].Kind, mkQuestion);
        EXPECT_EQ(shown.Boxes[0].Text, creat_msg(name, 2001)); // question 1 about the file
        EXPECT_NE(shown.Boxes[0].Text.find(name), AnsiString::npos);
        EXPECT_EQ(shown.Result, answer == "&Так" ? 1 : 0);
        EXPECT_EQ(FileSizeOf(name), answer == "&Так" ? 0 : 3);
    }
}
