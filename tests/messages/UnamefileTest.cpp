// File and log names: the check of a typed name, the cleaned stem, and the
// names of log and data files in alias folders.
#include "AliasLists.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "WindowDriver.h"
#include "messages/DMessages.h"
#include "messages/Unamefile.h"
#include "messages/Zmsg.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

namespace {

struct CheckCase {
    const char* name;
    int allowed;
    const char* refused; // the name part and the character reported; null: clean
};

} // namespace

TEST(CheckNameFile, ReportsTheFirstForbiddenCharacterOfTheNameBeforeItsPoint)
{
    const CheckCase cases[] = {
        {"c:\\dir\\my_file.txt", 0, "my_file|_"},
        {"c:\\dir\\my_file.txt", 1, nullptr},     // the underscore allowed
        {"c:\\a\\rep.x?y;z", 0, nullptr},         // what follows the first point is not checked
        {"c:\\a\\re|p", 0, nullptr},              // the vertical bar is allowed
        {"c:\\my.dir\\re?p.xls", 1, "re?p|?"},    // a point of the folder cuts nothing
        {"c:rep;1", 1, "rep;1|;"},                // the name part starts behind the drive colon
        {"", 0, nullptr},
        {"a b\"c", 24, "a b\"c|\""},              // the double quote is the list's last
        {"a b\"c", 25, nullptr},                  // a count of 25 allows the whole list
        {"a_b\"c", 99, nullptr},                  // beyond the list: all of it allowed
        {"a_b", -3, "a_b|_"},                     // below it: nothing allowed
        {"x{y}", 1, "x{y}|{"},
    };
    for (const CheckCase& c : cases) {
        // The library's message box shows the refusal; a person reads it
        // and presses its button.
        std::vector<SeenDialog> seen;
        bool refused = false;
        {
            DialogAnswerer answers;
            answers.Then([&](TForm& form, const SeenDialog&) {
                SeenDialog box;
                box.Text = dynamic_cast<TDMessages&>(form).MsgText;
                seen.push_back(box);
                if (seen.size() == 1)
                    SaveScreenshot(CaptureWindow(form.Handle()), "messages-check-name-file");
                ClickButton(form.Handle(), "&Вихід");
            });
            refused = CheckNameFile(c.name, "ignored", c.allowed);
        }
        EXPECT_EQ(refused, c.refused != nullptr) << c.name << " " << c.allowed;
        if (!c.refused) {
            EXPECT_TRUE(seen.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(seen.size(), 1u) << c.name;
        // The message file is not open: the box shows the missing-text
        // sentence of message 714 with both arguments.
        AnsiString expected = creat_msg(c.refused, MsgBadNameChar);
        expected = expected.substr(expected.find("##") + 2);
        EXPECT_NE(seen[0].Text.find("714"), AnsiString::npos) << seen[0].Text;
        EXPECT_NE(seen[0].Text.find(expected), AnsiString::npos) << seen[0].Text << " / " << expected;
    }
}

TEST(ReorgFileName, MakesEachForbiddenCharacterADashAndUkrainianLettersLatin)
{
    const AnsiString forbidden = "\\,:;~@|$%^&*=+{}[]<>\"/.?#";
    ASSERT_EQ(forbidden.size(), 25u);
    EXPECT_EQ(ReorgFileName(forbidden), AnsiString(25, '-'));
    EXPECT_EQ(ReorgFileName("іїІЇєЄ"), "iiIIeE");
    // The underscore, Ґ ґ, other Cyrillic letters and blanks stay.
    EXPECT_EQ(ReorgFileName("Ґґ_Звіт 1.xls"), "Ґґ_Звiт 1-xls");
    EXPECT_EQ(ReorgFileName(""), "");
}

TEST(CreatUnikalNameLog, TakesTheFirstFreeNameOfTheNumberedSeries)
{
    TempFolder temp;
    const AnsiString stem = temp / "stem";
    EXPECT_EQ(CreatUnikalNameLog(stem, "txt"), stem + ".txt");
    WriteBytes(stem + ".txt", "0");
    EXPECT_EQ(CreatUnikalNameLog(stem, "txt"), stem + "_1.txt");
    WriteBytes(stem + "_1.txt", "1");
    EXPECT_EQ(CreatUnikalNameLog(stem, "txt"), stem + "_2.txt");
    // A folder of the name cannot take the log either.
    ASSERT_TRUE(CreateDir(stem + "_2.txt"));
    EXPECT_EQ(CreatUnikalNameLog(stem, "txt"), stem + "_3.txt");
}

TEST(CreatNameLog, PutsTheLogInTheLogAliasFolder)
{
    TempFolder temp;
    AliasLists aliases({{"LOG", temp / "log"}, {"DATA", temp / "data"}});
    AnsiString result;
    CreatNameLog("rep.prt", result, "", false);
    EXPECT_EQ(result, temp / "log\\rep_prt.txt");
    CreatNameLog("DATA#sub\\rep.prt", result, "err", false);
    EXPECT_EQ(result, temp / "log\\rep_prt_err.txt");
    CreatNameLog("plain", result, "", false);
    EXPECT_EQ(result, temp / "log\\plain.txt");
    ASSERT_TRUE(CreateDir(temp / "log"));
    WriteBytes(temp / "log\\rep_prt.txt", "taken");
    CreatNameLog("rep.prt", result, "", true);
    EXPECT_EQ(result, temp / "log\\rep_prt_1.txt");
}

TEST(CreatNameLog, AnUnknownLogAliasRaisesAndLeavesTheResult)
{
    TempFolder temp;
    AliasLists aliases({{"DATA", temp / "data"}});
    AnsiString result = "before";
    EXPECT_EQ(RaisedNumber(Raised([&] { CreatNameLog("rep.prt", result, "", false); })), 7);
    EXPECT_EQ(result, "before");
}

TEST(CreatNameFile, ComposesAliasPrefixSignedNumberSuffixAndEnding)
{
    struct Case {
        uint32_t number;
        const char* suffix;
        char selector;
        const char* expected;
    } cases[] = {
        {12, "", 0, "DOC#p12.one"},
        {12, "a", 1, "DOC#p12_a.two"},
        {0xFFFFFFFFu, "", 0, "DOC#p-1.one"},
        {0x80000000u, "x", 0, "DOC#p-2147483648_x.one"},
    };
    for (const Case& c : cases) {
        AnsiString result;
        CreatNameFile("DOC", c.number, c.suffix, ".one", ".two", result, c.selector, "p");
        EXPECT_EQ(result, c.expected);
    }
}
