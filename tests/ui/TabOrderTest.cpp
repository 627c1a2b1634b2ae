// Tab through a real form follows the places in tab order that the form
// gave its controls (before or after putting them on their parents), not
// the order of the windows, which putting a control back on its parent and
// bringing a window to the front change at showing; Shift+Tab retraces it.
#include "KeyScript.h"
#include "WindowDriver.h"
#include "ui/Button.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TabWindow {
    TComponent owner;
    TForm& form = TestForm(owner, "Tab order", 3, 300, 80);
    TButton& a = Button("A", 8, 8);
    TButton& b = Button("B", 80, 8);
    TButton& c = Button("C", 152, 8);
    TPanel& panel = TComponent::Make<TPanel>(form, {.Left = 0, .Top = 40, .Width = 300, .Height = 40});
    TButton& d = Button("D", 8, 8);
    TButton& e = Button("E", 80, 8);

    TabWindow()
    {
        // As a builder does: a place given before the parent, then another
        // given once the control is on it.
        c.SetTabOrder(0);
        for (TButton* button : {&a, &b, &c})
            button->SetParent(&form);
        panel.SetParent(&form);
        for (TButton* button : {&d, &e})
            button->SetParent(&panel);
        e.SetTabOrder(0);
        form.FinishCreate();
        // Moved at showing, as the destination dialog moves its check boxes.
        form.OnShow = [this](TControl&) {
            a.SetParent(nullptr);
            a.SetParent(&form);
            d.BringToFront();
        };
    }
    TButton& Button(const char* caption, int left, int top)
    {
        return TComponent::Make<TButton>(
            form, {.Control = {.Left = left, .Top = top, .Width = 64, .Height = 25, .Caption = caption}});
    }
};

} // namespace

TEST(TabOrder, TabFollowsThePlacesTheFormGaveNotTheWindowOrderThatShowingChanged)
{
    TabWindow w;
    EXPECT_EQ(w.c.TabOrder(), 0);
    EXPECT_EQ(w.a.TabOrder(), 1);
    EXPECT_EQ(w.e.TabOrder(), 0);
    std::vector<AnsiString> seen;
    auto look = [&seen] { seen.push_back(WindowCaption(GetFocus())); };
    KeyScript keys;
    keys.Until([&w] { return w.form.IsModal() && IsWindowVisible(w.form.Handle()); }).Then(look);
    for (int i = 0; i < 5; ++i)
        keys.Key(VK_TAB).Then(look);
    for (int i = 0; i < 5; ++i)
        keys.Key(VK_TAB, {ssShift}).Then(look);
    keys.Then([&w] { w.form.ModalResult = mrOk; });
    w.form.ShowModal();
    EXPECT_TRUE(keys.Finish());
    EXPECT_EQ(seen, (std::vector<AnsiString>{"C", "A", "B", "E", "D", "C", "D", "E", "B", "A", "C"}));
    EXPECT_EQ(w.a.TabOrder(), 1);
}
