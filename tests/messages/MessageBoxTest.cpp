// The message box as a person sees it: its size follows its text, the
// alarm style, the choice list, and the pictures of every kind kept as
// screenshots.
#include "MessageBoxDriver.h"
#include "Scopes.h"
#include "datafiles/Dcfg.h"
#include "messages/Zmsg.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Image.h"
#include "ui/RadioButton.h"
#include "ui/Timer.h"

#include <gtest/gtest.h>

namespace {

// Shows the box of `kind` with `text`, lets `look` read it, closes it with Escape.
void ShowBox(int kind, bool normal, const AnsiString& text, const std::function<void(TDMessages&)>& look,
             const std::function<void(TDMessages&)>& fill = {})
{
    // The box lives on this stack frame. MsgText and the optional fill are applied before
    // ShowModal, so the layout worked out when the box appears already sees the text and any
    // choices that fill added.
    TDMessages box(nullptr, kind, normal);
    box.MsgText = text;
    if (fill)
        fill(box);
    DialogAnswerer answers;
    // The handler runs while the box is on screen. PumpFor(50) gives the box time to paint and lay
    // itself out before look reads it, and the closing Escape is what lets ShowModal return.
    answers.Then([&](TForm& form, const SeenDialog&) {
        PumpFor(50);
        look(box);
        PressKey(form.Handle(), VK_ESCAPE);
    });
    box.ShowModal();
}

// Returns what WindowPixels::Count gives for colour inside area. The callers build area in window
// coordinates, because the capture covers the whole window, frame and caption included.
int CountNear(const WindowPixels& p, COLORREF colour, RECT area)
{
    return p.Count(colour, area);
}

// The same sentence forty times, each with a running number. The text is long enough to wrap into
// more than 8 lines, which pushes the button block below its designed top.
AnsiString LongText()
{
    AnsiString text;
    for (int i = 0; i < 40; ++i)
        text += "Рядок довгого повідомлення номер " + IntToStr(i) + " ";
    return text;
}

} // namespace

TEST(MsgBox, ShortTextsRaiseTheButtonsLongTextsLowerThem)
{
    // The two designed figures are 136 for the block's top and 166 for the client height. The
    // client height is expected to move by exactly as much as ControlTop moves away from 136, in
    // either direction.
    const int design = 136; // the buttons' top as designed
    int shortTop = 0, shortClient = 0, longTop = 0, longClient = 0, imageTop = 0;
    ShowBox(mkError, true, "Коротко", [&](TDMessages& box) {
        const SeenBox seen = ReadBox(box);
        shortTop = seen.ControlTop;
        shortClient = seen.Client.bottom;
        imageTop = box.Image->Top();
        SaveScreenshot(CaptureWindow(box.Handle()), "msgbox-short");
    });
    // The block never rises above the picture's height and 10 pixels.
    EXPECT_EQ(shortTop, 64 + 10);
    // With the short text ControlTop is 74, so the client shrinks by 136 - 74 = 62, from 166 down
    // to 104.
    EXPECT_EQ(shortClient, 166 - (design - shortTop));
    // The 64-pixel picture is centred in the space above the block: (74 - 64) / 2 = 5 pixels from
    // the top.
    EXPECT_EQ(imageTop, (shortTop - 64) / 2);
    ShowBox(mkError, true, LongText(), [&](TDMessages& box) {
        const SeenBox seen = ReadBox(box);
        longTop = seen.ControlTop;
        longClient = seen.Client.bottom;
        // More than 8 lines means the text is taller than the picture, so the block has to move
        // down.
        EXPECT_GT(seen.LineCount, 8);
        // The text block ends above the buttons.
        EXPECT_LE((box.ControlTop->Top() - box.BlockHeight) / 2 + box.BlockHeight, box.ControlTop->Top());
        SaveScreenshot(CaptureWindow(box.Handle()), "msgbox-long");
    });
    // The long text moves the block below the designed top, and each pixel it moves adds one pixel
    // to the client height.
    EXPECT_GT(longTop, design);
    EXPECT_EQ(longClient - 166, longTop - design);
}

TEST(MsgBox, ATildeTakesItselfOffAndAlignsLinesLeft)
{
    // A leading tilde switches the box to left alignment and is removed from MsgText. The # splits
    // the text into lines, so two lines are counted.
    ShowBox(mkInformation, true, "~Ліворуч#рядок", [](TDMessages& box) {
        const SeenBox seen = ReadBox(box);
        EXPECT_EQ(seen.Text, "Ліворуч#рядок");
        EXPECT_FALSE(seen.Centred);
        EXPECT_EQ(seen.LineCount, 2);
        SaveScreenshot(CaptureWindow(box.Handle()), "msgbox-left");
    });
    // A tilde at the end is not the switch, and the text stays centred.
    ShowBox(mkInformation, true, "По#центру~", [](TDMessages& box) { EXPECT_TRUE(box.bCenter); });
    // An empty message is an empty block, not a failure.
    ShowBox(mkInformation, true, "", [](TDMessages& box) {
        // An empty message gives an empty first line, and the block sits at its lowest allowed
        // top, 64 + 10.
        EXPECT_EQ(TextOfLine(box.MsgText, box.Lines, 0), "");
        EXPECT_EQ(box.ControlTop->Top(), 64 + 10);
    });
}

TEST(MsgBox, AlarmStyleIsRedWithBoldWhiteText)
{
    // The same question box is checked in both styles. The normal style has a sky-blue background
    // and no white pixels; the alarm style has a red background with white bold letters.
    for (bool normal : {true, false}) {
        ShowBox(mkQuestion, normal, "Увага! Дані буде втрачено", [&](TDMessages& box) {
            const WindowPixels p = CaptureWindow(box.Handle());
            SaveScreenshot(p, normal ? "msgbox-question" : "msgbox-question-alarm");
            RECT client;
            GetClientRect(box.Handle(), &client);
            POINT origin{0, 0};
            ClientToScreen(box.Handle(), &origin);
            RECT window;
            GetWindowRect(box.Handle(), &window);
            // dx and dy shift client coordinates into window coordinates. The text rectangle runs
            // from the left margin to the client's right edge, and from the client top down to the
            // top of the button block.
            const int dx = origin.x - window.left, dy = origin.y - window.top;
            const RECT text{dx + box.LeftMargin(), dy, dx + client.right, dy + box.ControlTop->Top()};
            const int area = (text.right - text.left) * (text.bottom - text.top);
            const COLORREF background = normal ? ColorToRGB(clMsgSkyBlue) : RGB(255, 0, 0);
            // Over half of the text rectangle must be the background colour; the rest is left for
            // the letters.
            EXPECT_GT(CountNear(p, background, text), area / 2);
            if (!normal) {
                // More than 20 white pixels inside the rectangle show that the letters are drawn
                // in white on red.
                EXPECT_GT(CountNear(p, RGB(255, 255, 255), text), 20); // the letters
                EXPECT_TRUE(box.TextFont().Style & fsBold);
            } else {
                // In the normal style the letters are not white, so not one pixel of the rectangle
                // is.
                EXPECT_EQ(CountNear(p, RGB(255, 255, 255), text), 0);
            }
        });
    }
}

TEST(MsgBox, EveryKindPictured)
{
    // kind indexes this array directly, so the names must stay in the order of the kind numbers 0
    // to 8.
    const char* names[9] = {"error", "question", "warning", "three-answers", "question-check",
                            "information", "choices", "warning-check", "three-way"};
    for (int kind = 0; kind <= 8; ++kind) {
        ShowBox(
            kind, true, "Повідомлення такого виду#другий рядок",
            [&](TDMessages& box) {
                SaveScreenshot(CaptureWindow(box.Handle()), AnsiString("msgbox-kind-") + names[kind]);
                // Nothing stands outside the client area.
                RECT client;
                GetClientRect(box.Handle(), &client);
                // Each visible control must start at or right of the left edge and end within the
                // client's right and bottom edges. Its top edge is not checked.
                for (TControl* c : box.Controls())
                    if (c->Visible()) {
                        EXPECT_GE(c->Left(), 0) << names[kind] << " " << c->Name;
                        EXPECT_LE(c->Left() + c->Width(), client.right) << names[kind] << " " << c->Name;
                        EXPECT_LE(c->Top() + c->Height(), client.bottom) << names[kind] << " " << c->Name;
                    }
                if (kind == mkWarningCheck) {
                    // The warning with a check box centres the check box across the box's width.
                    // The position is clamped to 0 when the check box is wider than the box.
                    EXPECT_EQ(box.Ask->Left(), std::max(0, (box.Width() - box.Ask->Width()) / 2));
                }
            },
            [&](TDMessages& box) {
                // Only the choice-list kind is given choices. They are pushed before ShowModal so
                // that the box lays out their radio buttons.
                if (kind != mkChoiceList)
                    return;
                for (const char* t : {"Перший варіант", "Другий варіант, довший за перший, на два рядки тексту"}) {
                    auto* choice = new SMsgChoice;
                    choice->Text = t;
                    box.ChoiceList.push_back(choice);
                }
            });
    }
}

TEST(MsgBox, TheChoicesStandOneUnderAnotherWithTheirRadioButtons)
{
    ShowBox(
        mkChoiceList, true, "",
        [](TDMessages& box) {
            // Three choices give three radio buttons. Each sits at the left margin and each lies
            // below the one before; previous starts at -1, so the first top only has to be 0 or
            // more.
            ASSERT_EQ(box.ChoiceList.size(), 3u);
            int previous = -1;
            for (SMsgChoice* c : box.ChoiceList) {
                ASSERT_NE(c->Radio, nullptr);
                EXPECT_EQ(c->Radio->Left(), box.LeftMargin());
                EXPECT_GT(c->Radio->Top(), previous);
                previous = c->Radio->Top();
            }
            // The first choice starts checked. A BM_CLICK on the third sets ChoiceIndex to 2 and
            // unchecks the first, as radio buttons of one group do.
            EXPECT_TRUE(box.ChoiceList[0]->Radio->Checked());
            EXPECT_FALSE(box.ChoiceList[2]->Radio->Checked());
            SendMessageW(box.ChoiceList[2]->Radio->Handle(), BM_CLICK, 0, 0);
            EXPECT_EQ(box.ChoiceIndex, 2);
            EXPECT_FALSE(box.ChoiceList[0]->Radio->Checked());
        },
        [](TDMessages& box) {
            for (const char* t : {"один", "два", "три"}) {
                auto* choice = new SMsgChoice;
                choice->Text = t;
                box.ChoiceList.push_back(choice);
            }
        });
}

TEST(MsgBox, AChoiceDeletedLeavesTheBoxWithoutItsRadioButton)
{
    TDMessages box(nullptr, mkChoiceList, true);
    auto* choice = new SMsgChoice;
    choice->Text = "один";
    box.ChoiceList.push_back(choice);
    DialogAnswerer answers;
    answers.ThenKey(VK_ESCAPE);
    box.ShowModal();
    // The count is taken after the box has been shown and closed, so the choice's radio button
    // already exists. Deleting the choice must take exactly one component away from the box.
    const int before = box.ComponentCount();
    delete choice;
    box.ChoiceList.clear();
    EXPECT_EQ(box.ComponentCount(), before - 1);
}

TEST(MsgBox, BuiltInMessagesInBothLanguages)
{
    // The whole configuration is copied here and put back at the end, so the language switch does
    // not carry over into later tests.
    const s_Cfg saved = Cfg;
    for (int lang : {0, 1}) {
        // By the screenshot names, language 0 is Ukrainian and language 1 is Russian.
        Cfg.SetLang(uint8_t(lang));
        DialogAnswerer answers;
        answers.Then([&](TForm& form, const SeenDialog&) {
            SaveScreenshot(CaptureWindow(form.Handle()), lang ? "msgbox-error-rus" : "msgbox-error-ukr");
            PressKey(form.Handle(), VK_ESCAPE);
        });
        OutErr("C:\\QIR5\\DATA\\base.qir", 1);
        // Exactly one box must appear per language; the handler photographs it and closes it with
        // Escape.
        EXPECT_EQ(answers.Seen.size(), 1u);
    }
    Cfg = saved;
}

TEST(MsgBox, TheTimerKeepsTheBoxOnTopOfAnotherTopmostWindow)
{
    ShowBox(mkInformation, true, "Поверх усіх вікон", [](TDMessages& box) {
        // The box runs a one-second timer and is a topmost tool window. The timer is what brings
        // it back in front of other topmost windows.
        EXPECT_TRUE(box.Timer->Enabled());
        EXPECT_EQ(box.Timer->Interval(), 1000u);
        EXPECT_TRUE(GetWindowLongW(box.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_TRUE(GetWindowLongW(box.Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
        // Another topmost window put over it falls behind within a tick.
        HWND other = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                     nullptr, nullptr);
        // The new window is moved to the top of the z-order, so it starts out in front of the box.
        SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // above walks the windows in front of the box and is true once the other window is no
        // longer among them.
        auto above = [&] {
            for (HWND w = GetWindow(box.Handle(), GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
                if (w == other)
                    return false;
            return true;
        };
        // The wait of 2.5 seconds covers more than two ticks of the 1000 ms timer.
        EXPECT_TRUE(PumpUntil(above, 2500));
        DestroyWindow(other);
    });
}

namespace {

// What one key pressed as soon as a box shows gives a person: where the
// focus stood, whether the key ended the box, and its answer.
struct KeyAnswer {
    AnsiString Focused; // caption of the control with the keyboard focus
    bool Closed = false;
    int Result = 0;
    int Var = 0; // VarAnswer, OVDAnswer or ChoiceIndex as the kind has it
};

// Shows one box of kind with normal or alarm style, reads where the focus stands, then presses vk.
// It only waits and takes a screenshot when picture names one.
KeyAnswer PressAtOnce(int kind, bool normal, WORD vk, const AnsiString& picture = "")
{
    TDMessages box(nullptr, kind, normal);
    box.MsgText = "Перезаписати?";
    // The choice list gets two choices, so it has radio buttons and a selection to report.
    if (kind == mkChoiceList)
        for (const char* t : {"Перший варіант", "Другий варіант"}) {
            auto* choice = new SMsgChoice;
            choice->Text = t;
            box.ChoiceList.push_back(choice);
        }
    KeyAnswer seen;
    // The key goes through the box's own message loop; a key that does
    // nothing leaves the box to this watch.
    bool stuck = false;
    // The watch starts disabled and is switched on only after the key is sent. If the box is still
    // open a second later, the watch turns itself off, marks stuck and sets mrCancel, so ShowModal
    // returns and the case fails instead of hanging.
    TTimer watch(nullptr, 1000, false);
    watch.OnTimer = [&](TTimer& t) {
        t.SetEnabled(false);
        stuck = true;
        box.ModalResult = mrCancel;
    };
    DialogAnswerer answers;
    answers.Then([&](TForm& form, const SeenDialog&) {
        // Focus is read before the key, so it names the control that Enter or Space will act on.
        seen.Focused = WindowCaption(GetFocus());
        if (!picture.empty()) {
            PumpFor(50);
            SaveScreenshot(CaptureWindow(form.Handle()), picture);
        }
        PressKey(form.Handle(), vk);
        watch.SetEnabled(true);
    });
    seen.Result = box.ShowModal();
    // Closed is true only when the key, not the watch, ended the box.
    seen.Closed = !stuck;
    // VarAnswer is read for three answers, OVDAnswer for three-way, and ChoiceIndex for every
    // other kind. That is why kinds with no extra answer expect 0.
    seen.Var = kind == mkThreeAnswers ? box.VarAnswer : kind == mkThreeWay ? box.OVDAnswer : box.ChoiceIndex;
    return seen;
}

} // namespace

TEST(MsgBox, EnterOrSpaceAtOnceAnswersWithTheFirstButton)
{
    // Each case gives the caption that first holds the focus, plus the result and answer that
    // Enter or Space give. The first button of three answers, "1", gives mrCancel with answer 1.
    // Three-way's "&Так" also gives mrCancel with answer 1, while the plain question's "&Так"
    // gives mrOk.
    const struct Case {
        int kind;
        const char* focused;
        int result;
        int var;
    } cases[] = {
        {mkError, "&Вихід", mrCancel, 0},        {mkQuestion, "&Так", mrOk, 0},
        {mkWarning, "&Вихід", mrCancel, 0},      {mkThreeAnswers, "1", mrCancel, 1},
        {mkQuestionCheck, "&Так", mrOk, 0},      {mkInformation, "&Вихід", mrCancel, 0},
        {mkChoiceList, "&Вибрати", mrOk, 0},     {mkWarningCheck, "&Вихід", mrCancel, 0},
        {mkThreeWay, "&Так", mrCancel, 1},
    };
    // Two styles times two keys times nine kinds makes 36 boxes. Only the Enter runs save a
    // picture, so each kind and style is photographed once.
    for (bool normal : {true, false})
        for (WORD vk : {WORD(VK_RETURN), WORD(VK_SPACE)})
            for (const Case& c : cases) {
                const AnsiString picture = vk == VK_RETURN ? AnsiString("msgbox-focus-kind-") + IntToStr(c.kind) +
                                                                 (normal ? "" : "-alarm")
                                                           : AnsiString();
                const KeyAnswer seen = PressAtOnce(c.kind, normal, vk, picture);
                const auto where = ::testing::Message() << "kind " << c.kind << (normal ? "" : " alarm")
                                                        << (vk == VK_RETURN ? " Enter" : " Space");
                EXPECT_EQ(seen.Focused, c.focused) << where;
                EXPECT_TRUE(seen.Closed) << where;
                EXPECT_EQ(seen.Result, c.result) << where;
                EXPECT_EQ(seen.Var, c.var) << where;
            }
}
