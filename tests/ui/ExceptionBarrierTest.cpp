// Every place where Windows calls into our code is an exception barrier: an
// exception thrown by an event handler is reported through the program's
// exception report and the window goes on answering, modal loop included.
#include "ProcessDriver.h"
#include "WindowDriver.h"
#include "rtl/Exception.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ListBox.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Takes the program's exception report for a while (the test programs turn
// it into a failure otherwise) and keeps what it was given.
struct ReportedExceptions {
    std::function<void(const std::exception*)> saved = Application->OnException;
    std::vector<AnsiString> Texts; // "(none)" for a throw of no exception
    ReportedExceptions()
    {
        Application->OnException = [this](const std::exception* e) {
            Texts.push_back(e ? AnsiString(e->what()) : AnsiString("(none)"));
        };
    }
    ~ReportedExceptions() { Application->OnException = saved; }
};

struct BarrierWindow {
    TComponent owner;
    TForm& form = TestForm(owner, "Exception barrier", 1, 240, 130);
    TButton& button = TComponent::Make<TButton>(
        form, {.Control = {.Parent = &form, .Left = 8, .Top = 8, .Width = 90, .Height = 25, .Caption = "Нажать"},
               .ModalResult = mrOk});
    TListBox& list = TComponent::Make<TListBox>(
        form, {.Control = {.Parent = &form, .Left = 8, .Top = 40, .Width = 220, .Height = 80}, .OwnerDrawFixed = true});
    std::function<void()> fault; // thrown by the handlers while set
    int clicks = 0, drawn = 0;

    BarrierWindow()
    {
        list.AddItem("Строка");
        button.OnClick = [this](TControl&) {
            ++clicks;
            if (fault)
                fault();
        };
        list.OnDrawItem = [this](TListBox&, int, HDC, const RECT&, TOwnerDrawState) {
            ++drawn;
            if (fault)
                fault();
        };
        form.FinishCreate();
    }
    void Click() { PostMessageW(button.Handle(), BM_CLICK, 0, 0); }
    void Redraw() { RedrawWindow(list.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
};

} // namespace

TEST(ExceptionBarrier, AHandlersExceptionIsReportedAndTheWindowGoesOnAnswering)
{
    struct Fault {
        const char* name;
        std::function<void()> raise;
        const char* reported;
    } faults[] = {
        {"the library's exception", [] { throw Exception("Сбой в обработчике", 99); }, "Сбой в обработчике"},
        {"a standard exception", [] { throw std::runtime_error("bad state"); }, "bad state"},
        {"a throw of no exception", [] { throw 42; }, "(none)"},
    };
    struct Where {
        const char* name;
        void (BarrierWindow::*trigger)();
        int BarrierWindow::*count;
    } places[] = {
        {"a click handler", &BarrierWindow::Click, &BarrierWindow::clicks},
        {"an item's drawing", &BarrierWindow::Redraw, &BarrierWindow::drawn},
    };
    BarrierWindow w;
    w.form.Show();
    PumpFor(100);
    for (const Where& place : places)
        for (const Fault& f : faults) {
            SCOPED_TRACE(AnsiString(place.name) + ", " + f.name);
            ReportedExceptions reports;
            w.fault = f.raise;
            const int before = w.*place.count;
            (w.*place.trigger)();
            ASSERT_TRUE(PumpUntil([&] { return !reports.Texts.empty(); }, 3000));
            EXPECT_EQ(reports.Texts.front(), f.reported);
            EXPECT_GT(w.*place.count, before);

            // The same window answers the next message and runs the next handler.
            w.fault = nullptr;
            EXPECT_EQ(WindowTextOf(w.button.Handle()), "Нажать");
            EXPECT_EQ(SendMessageW(w.list.Handle(), LB_GETCOUNT, 0, 0), 1);
            const int after = w.*place.count;
            (w.*place.trigger)();
            EXPECT_TRUE(PumpUntil([&] { return w.*place.count > after; }, 3000));
        }
}

TEST(ExceptionBarrier, AModalFormWhoseHandlerFailedStillEndsWithItsButton)
{
    BarrierWindow w;
    ReportedExceptions reports;
    DialogAnswerer answers;
    answers.Then([&](TForm&, const SeenDialog&) {
        w.fault = [] { throw Exception("Сбой"); };
        w.Redraw();
        PumpUntil([&] { return !reports.Texts.empty(); }, 3000);
        w.fault = nullptr;
        w.Click();
    });
    EXPECT_EQ(w.form.ShowModal(), mrOk);
    ASSERT_FALSE(reports.Texts.empty());
    EXPECT_EQ(reports.Texts.front(), "Сбой");
    EXPECT_EQ(w.clicks, 1);
}
