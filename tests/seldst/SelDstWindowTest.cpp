// The destination dialog shown modally and used as a person would: a double
// click opens a folder, names are typed key by key, a check box is ticked,
// the buttons and the close box are pressed and the questions answered; in
// both interface languages. Screenshots are kept beside the test.
#include "SelDstFixture.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "updater/uTexts.h"

#include <gtest/gtest.h>

namespace {

void DoubleClickItem(HWND list, const AnsiString& text)
{
    int index = int(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(ToWide(text).c_str())));
    ASSERT_GE(index, 0) << text;
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&item));
    const LPARAM at = MAKELPARAM(item.left + 40, (item.top + item.bottom) / 2);
    for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        PostMessageW(list, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
}

void ClickInto(HWND control)
{
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    PumpFor(30);
}

// Each character as the keyboard delivers it to the focused edit.
void Type(HWND edit, const AnsiString& text)
{
    for (char c : text)
        PostMessageW(edit, WM_CHAR, WPARAM(ToWide(AnsiString(1, c))[0]), 1);
    PumpFor(50);
}

std::pair<int, int> Selection(HWND edit)
{
    DWORD from = 0, to = 0;
    SendMessageW(edit, EM_GETSEL, WPARAM(&from), LPARAM(&to));
    return {int(from), int(to)};
}

// A person who meets a fatal failure closes the dialog, so the test ends.
struct Bail {
    TForm& form;
    ~Bail()
    {
        if (testing::Test::HasFatalFailure())
            form.ModalResult = mrCancel;
    }
};

AnsiString Tail(const AnsiString& path) { return path.substr(path.rfind('\\') + 1); }

} // namespace

TEST(SelDstWindow, APersonOpensAFolderTypesTheNamesTicksABoxAndGoesOn)
{
    struct Case {
        int langIF;
        const char* next;
        const char* cancel;
        const char* cleanCopy;
        const char* folderLabel;
        const char* shot;
    } cases[] = {
        {1, "Дальше", "Отмена", "Без копирования строек и оперативной информации (чистая установка)",
         "Название папки обновленного ПК QIR:", "seldst_ru"},
        {0, "Далi", "Вiдмiна", "Без копіювання будов і оперативної інформації (чисте встановлення)",
         "Назва теки оновленого ПК QIR:", "seldst_ua"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        SelDstSetup s(c.langIF, 10ull << 30, false);
        MakeFile(JoinPath(s.root, "pkg\\EXE\\qir.exe"));
        ForceDirectories(JoinPath(s.root, "Projects"));
        TFrm_SelDst& d = s.Open();
        const AnsiString caption = FormatText1(1098, "3.10.3");
        d.Prepare(caption, "QIR5_3103", 1000);
        HWND list = d.FolderList->Handle(), folderEdit = d.Ed_NQIRFldr->Handle(), linkEdit = d.Ed_NQIRLnk->Handle();

        DialogAnswerer answers;
        AnsiString refusal;
        answers.Then([&](TForm& form, const SeenDialog& seen) {
            EXPECT_EQ(seen.Caption, caption);
            Bail bail{form};
            for (const char* button : {c.cleanCopy, c.next, c.cancel})
                EXPECT_TRUE(FindButton(form.Handle(), button)) << button;
            EXPECT_EQ(WindowTextOf(d.Lbl_NQIRF->Handle()), c.folderLabel);
            EXPECT_EQ(WindowTextOf(d.LblPath->Handle()), LoadLangStr(1164));
            EXPECT_EQ(WindowTextOf(folderEdit), "QIR5_3103");
            EXPECT_FALSE(LabelIsRed(*d.LblPath));

            // Into the package: the verdict turns red, and going on is refused with the reason.
            DoubleClickItem(list, "pkg");
            ASSERT_TRUE(PumpUntil([&] { return WindowTextOf(d.LblPath->Handle()) == LoadLangStr(1166); }, 3000));
            EXPECT_TRUE(LabelIsRed(*d.LblPath));
            EXPECT_TRUE(LabelIsRed(*d.Lbl_Sel));
            ClickButton(form.Handle(), c.next);
            ASSERT_TRUE(PumpUntil([&] { return answers.Seen.size() == 2; }, 3000));
            refusal = answers.Seen[1].Text;

            // Back up one level and into Projects: the place is good again.
            DoubleClickItem(list, Tail(s.root));
            ASSERT_TRUE(PumpUntil([&] { return d.FolderList->Folder() == s.root; }, 3000));
            DoubleClickItem(list, "Projects");
            ASSERT_TRUE(PumpUntil([&] { return WindowTextOf(d.LblPath->Handle()) == LoadLangStr(1164); }, 3000));
            EXPECT_FALSE(LabelIsRed(*d.LblPath));

            // A colon and a question mark vanish as they are typed.
            ClickInto(folderEdit);
            SendMessageW(folderEdit, EM_SETSEL, 0, -1);
            Type(folderEdit, "Нова:я?");
            EXPECT_EQ(WindowTextOf(folderEdit), "Новая");
            EXPECT_EQ(Selection(folderEdit), std::make_pair(5, 5));
            EXPECT_FALSE(EditIsRed(*d.Ed_NQIRFldr));

            // Blanks only: they stay as typed, but they are no name, so it is red.
            ClickInto(linkEdit);
            SendMessageW(linkEdit, EM_SETSEL, 0, -1);
            Type(linkEdit, "  ");
            EXPECT_EQ(WindowTextOf(linkEdit), "  ");
            EXPECT_TRUE(EditIsRed(*d.Ed_NQIRLnk));
            EXPECT_TRUE(LabelIsRed(*d.Lbl_NQIRL));
            // Every blank typed stays, at the end too; the name used is without the outer ones.
            Type(linkEdit, "Мой ");
            EXPECT_EQ(WindowTextOf(linkEdit), "  Мой ");
            Type(linkEdit, "ярлык ");
            EXPECT_EQ(WindowTextOf(linkEdit), "  Мой ярлык ");
            EXPECT_FALSE(EditIsRed(*d.Ed_NQIRLnk));
            EXPECT_FALSE(LabelIsRed(*d.Lbl_NQIRL));

            PostMessageW(d.ChkBx_CleanCopy->Handle(), BM_CLICK, 0, 0);
            PumpFor(50);
            SaveScreenshot(CaptureWindow(form.Handle()), c.shot);
            ClickButton(form.Handle(), c.next);
        });
        answers.ThenClick(ButtonCaption(mbOK));

        EXPECT_TRUE(d.Execute());
        EXPECT_EQ(answers.Seen.size(), 2u);
        EXPECT_EQ(answers.Unexpected, 0);
        EXPECT_EQ(refusal, LoadLangStr(1166) + "\r\n\"" + JoinPath(s.root, "pkg\\") + "\"");
        EXPECT_FALSE(d.Cancelled());
        EXPECT_EQ(d.DestinationFolder(), JoinPath(s.root, "Projects\\Новая"));
        EXPECT_EQ(d.LinkName(), "Мой ярлык");
        EXPECT_TRUE(d.CleanCopy());
        EXPECT_FALSE(d.NoAutoSave());
        EXPECT_EQ(d.LblPath->Caption(), LoadLangStr(1164));
    }
}

TEST(SelDstWindow, CancelEscapeAndTheCloseBoxAskBeforeGivingUp)
{
    SelDstSetup s(0);
    s.dlg->Prepare("Вибір", "QIR5_3103", 1);
    TFrm_SelDst& d = *s.dlg;
    const AnsiString question = "Відмовитися від виконання програми\r\n" + ExtractFileName(ModuleFileName()) + "?";
    // Keys reach the dialog through its own modal loop: each answer acts and returns.
    DialogAnswerer answers;
    answers.Then([&](TForm& form, const SeenDialog&) { ClickButton(form.Handle(), "Вiдмiна"); });
    answers.Then([&](TForm& form, const SeenDialog&) {
        ClickButton(form.Handle(), ButtonCaption(mbNo)); // the dialog stays...
        PostMessageW(d.Ed_NQIRFldr->Handle(), WM_KEYDOWN, VK_ESCAPE, 1); // ...and Escape asks again
        PostMessageW(d.Ed_NQIRFldr->Handle(), WM_KEYUP, VK_ESCAPE, 0xC0000001);
    });
    answers.Then([&](TForm& form, const SeenDialog&) {
        ClickButton(form.Handle(), ButtonCaption(mbNo));
        PostMessageW(d.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); // and so does the close box
    });
    answers.ThenClick(ButtonCaption(mbYes));

    EXPECT_FALSE(d.Execute());
    EXPECT_TRUE(d.Cancelled());
    ASSERT_EQ(answers.Seen.size(), 4u);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(answers.Seen[i].Text, question) << i;
    EXPECT_EQ(answers.Unexpected, 0);
}

TEST(SelDstWindow, TooLittleFreeSpaceIsShownAndTheDialogStays)
{
    SelDstSetup s(1, 5000);
    s.dlg->Prepare("Выбор", "QIR5_3103", 1234567);
    TFrm_SelDst& d = *s.dlg;
    DialogAnswerer answers;
    answers.Then([&](TForm& form, const SeenDialog&) {
        Bail bail{form};
        ClickButton(form.Handle(), "Дальше");
        ASSERT_TRUE(PumpUntil([&] { return answers.Seen.size() == 2; }, 3000));
        PumpFor(50);
        EXPECT_TRUE(IsWindowVisible(form.Handle()));
        s.drives.Drives['C'].Free = 2000000; // room made meanwhile
        ClickButton(form.Handle(), "Дальше");
    });
    answers.ThenClick(ButtonCaption(mbOK));
    EXPECT_TRUE(d.Execute());
    ASSERT_EQ(answers.Seen.size(), 2u);
    EXPECT_EQ(answers.Seen[1].Text, "Недостаточно свободного места на выбранном диске C:\\\r\nСвободно 5 000 байт\r\n"
                                    "Требуется 1 234 567 байт");
    EXPECT_EQ(d.DestinationFolder(), s.root + "\\QIR5_3103");
}
