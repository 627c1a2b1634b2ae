// A form shown modally over another, answered as a person would: what
// ShowModal returns for each way of ending it, and what the loop leaves
// behind when it ends (the form hidden, the other window usable again, a
// quit message kept for the program's own loop).
#include "WindowDriver.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

namespace {

constexpr TModalResult mrFromCode = 42;

struct ModalWindows {
    TComponent owner;
    TForm& main = TestForm(owner, "Main window", 2, 200, 60);
    TForm& dialog = TestForm(owner, "Modal window", 3, 330, 50);
    TButton& ok = Button({.Control = At(8, "OK"), .ModalResult = mrOk, .Default = true});
    TButton& retry = Button({.Control = At(88, "Повтор"), .ModalResult = mrRetry});
    TButton& cancel = Button({.Control = At(168, "Отмена"), .ModalResult = mrCancel, .Cancel = true});
    TButton& set = Button({.Control = At(248, "Код")});
    bool mayClose = true;
    int closeAsked = 0;

    ModalWindows()
    {
        set.OnClick = [this](TControl&) { dialog.ModalResult = mrFromCode; };
        dialog.OnCloseQuery = [this](TForm&, bool& canClose) {
            ++closeAsked;
            canClose = mayClose;
        };
        main.FinishCreate();
        main.Show();
        dialog.FinishCreate();
    }
    TControlArgs At(int left, const char* caption)
    {
        return {.Parent = &dialog, .Left = left, .Top = 12, .Width = 74, .Height = 25, .Caption = caption};
    }
    TButton& Button(const TButtonArgs& args) { return TComponent::Make<TButton>(dialog, args); }
};

} // namespace

TEST(ShowModal, ReturnsTheResultOfTheWayThePersonEndedIt)
{
    using Act = std::function<void(TForm&)>;
    struct Case {
        const char* name;
        Act act;
        TModalResult result;
    } cases[] = {
        {"OK clicked", [](TForm& f) { ClickButton(f.Handle(), "OK"); }, mrOk},
        {"Retry clicked", [](TForm& f) { ClickButton(f.Handle(), "Повтор"); }, mrRetry},
        {"Enter: the default button", [](TForm& f) { PressKey(f.Handle(), VK_RETURN); }, mrOk},
        {"Escape: the cancel button", [](TForm& f) { PressKey(f.Handle(), VK_ESCAPE); }, mrCancel},
        {"the close box", [](TForm& f) { PostMessageW(f.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }, mrCancel},
        {"a handler setting the form's result", [](TForm& f) { ClickButton(f.Handle(), "Код"); }, mrFromCode},
    };
    ModalWindows w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool mainDisabled = false;
        DialogAnswerer answers;
        answers.Then([&](TForm& f, const SeenDialog&) {
            mainDisabled = !IsWindowEnabled(w.main.Handle());
            c.act(f);
        });
        EXPECT_EQ(w.dialog.ShowModal(), c.result);
        EXPECT_EQ(answers.Unexpected, 0);
        EXPECT_TRUE(mainDisabled);
        // The loop is over: the form is hidden, not destroyed, and the
        // window under it answers the person again.
        EXPECT_FALSE(w.dialog.IsModal());
        EXPECT_FALSE(IsWindowVisible(w.dialog.Handle()));
        EXPECT_TRUE(IsWindow(w.dialog.Handle()));
        EXPECT_TRUE(IsWindowEnabled(w.main.Handle()));
    }
}

TEST(ShowModal, AFormThatRefusesToCloseStaysUntilAButtonEndsIt)
{
    ModalWindows w;
    w.mayClose = false;
    DialogAnswerer answers;
    answers.Then([&](TForm& f, const SeenDialog&) {
        PostMessageW(f.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        PumpUntil([&] { return w.closeAsked == 1; }, 3000);
        PumpFor(100);
        // Still shown and modal: the refusal kept the loop going.
        EXPECT_TRUE(IsWindowVisible(f.Handle()));
        EXPECT_TRUE(f.IsModal());
        ClickButton(f.Handle(), "Повтор");
    });
    EXPECT_EQ(w.dialog.ShowModal(), mrRetry);
    EXPECT_EQ(w.closeAsked, 1);
}

TEST(ShowModal, AQuitMessageEndsTheLoopAndIsKeptForTheProgramsOwnLoop)
{
    ModalWindows w;
    DialogAnswerer answers;
    answers.Then([](TForm&, const SeenDialog&) { PostQuitMessage(7); });
    EXPECT_EQ(w.dialog.ShowModal(), mrCancel);
    EXPECT_TRUE(IsWindowEnabled(w.main.Handle()));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(7));

    // Shown again afterwards, it runs a loop of its own as before.
    DialogAnswerer again;
    again.ThenClick("OK");
    EXPECT_EQ(w.dialog.ShowModal(), mrOk);
}
