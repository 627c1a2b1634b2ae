// What every control relies on, in a real window: controls made from their
// creation arguments inside a panel inside a form, each hearing its own
// notices (reflected by the panel, its container), driven as a person
// would; a window finds its object, whatever its class; and a window that
// Windows refuses to make raises the system's reason.
#include "ProcessDriver.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "rtl/SysError.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/CustomControl.h"
#include "ui/Form.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/ListBox.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

RECT InWindow(const TControl& child, const TForm& form)
{
    RECT c, f;
    GetWindowRect(child.Handle(), &c);
    GetWindowRect(form.Handle(), &f);
    return {c.left - f.left, c.top - f.top, c.right - f.left, c.bottom - f.top};
}

struct NoticeWindow {
    TComponent owner;
    TForm& form = TestForm(owner, "Reflected notices", 1, 330, 210);
    TPanel& panel = TComponent::Make<TPanel>(form, {.Parent = &form, .Name = "Panel", .Align = alClient});
    TButton& button = TComponent::Make<TButton>(
        form, {.Control = {.Parent = &panel, .Name = "Button", .Left = 8, .Top = 8, .Width = 90, .Height = 25, .Caption = "Нажать"}});
    TCheckBox& check = TComponent::Make<TCheckBox>(
        form, {.Control = {.Parent = &panel, .Left = 110, .Top = 10, .Width = 200, .Height = 20, .Caption = "Отметка"}});
    TEdit& edit = TComponent::Make<TEdit>(
        form, {.Control = {.Parent = &panel, .Left = 8, .Top = 42, .Width = 140, .Height = 21}, .MaxLength = 20});
    TComboBox& combo = TComponent::Make<TComboBox>(
        form, {.Control = {.Parent = &panel, .Name = "Combo", .Left = 160, .Top = 42, .Width = 150, .Height = 22}, .ItemHeight = 18});
    TLabel& label = TComponent::Make<TLabel>(
        form, {.Control = {.Parent = &panel, .Left = 8, .Top = 74, .Width = 300, .Height = 16,
                           .Caption = "Красная надпись на цвете панели"}});
    TListBox& list = TComponent::Make<TListBox>(
        form, {.Control = {.Parent = &panel, .Name = "List", .Left = 8, .Top = 96, .Width = 302, .Height = 100},
               .OwnerDrawFixed = true, .ItemHeight = 20});

    int clicks = 0, checks = 0, edits = 0, choices = 0, drawn = 0;

    NoticeWindow()
    {
        TFont red = label.Font();
        red.Color = clRed;
        label.SetFont(red);
        for (const char* text : {"Первая", "Вторая", "Третья"}) {
            combo.AddItem(text);
            list.AddItem(text);
        }
        button.OnClick = [this](TControl&) { ++clicks; };
        check.OnClick = [this](TControl&) { ++checks; };
        edit.OnChange = [this](TControl&) { ++edits; };
        combo.OnChange = [this](TControl&) { ++choices; };
        list.OnDrawItem = [this](TListBox& l, int index, HDC dc, const RECT& rect, TOwnerDrawState) {
            ++drawn;
            TCanvas canvas(dc);
            canvas.BrushColor = clWhite;
            canvas.FillRect(rect);
            canvas.Font = l.Font();
            canvas.Font.Color = clGreen;
            canvas.TextOut(rect.left + 4, rect.top + 2, l.Items()[index]);
        };
        form.FinishCreate();
        form.Show();
        PumpFor(200);
    }
};

} // namespace

TEST(ReflectedNotices, EachControlInsideAPanelHearsWhatThePersonDid)
{
    NoticeWindow w;
    // The panel made its window first: the controls got theirs at once, as
    // their creation arguments say.
    EXPECT_EQ(WindowTextOf(w.button.Handle()), "Нажать");
    EXPECT_EQ(GetParent(w.button.Handle()), w.panel.Handle());
    EXPECT_EQ(SendMessageW(w.list.Handle(), LB_GETITEMHEIGHT, 0, 0), 20);
    EXPECT_EQ(SendMessageW(w.edit.Handle(), EM_GETLIMITTEXT, 0, 0), 20);

    struct Case {
        const char* name;
        std::function<void()> act;
        const int& count;
        int want;
    } cases[] = {
        {"a click on the button", [&] { PostMessageW(w.button.Handle(), BM_CLICK, 0, 0); }, w.clicks, 1},
        {"a click on the check box", [&] { PostMessageW(w.check.Handle(), BM_CLICK, 0, 0); }, w.checks, 1},
        {"three letters typed",
         [&] {
             for (wchar_t c : std::wstring(L"абв"))
                 PostMessageW(w.edit.Handle(), WM_CHAR, WPARAM(c), 1);
         },
         w.edits, 3},
        {"the next item chosen with the arrow key",
         [&] {
             w.combo.SetFocus();
             PostMessageW(w.combo.Handle(), WM_KEYDOWN, VK_DOWN, 1);
         },
         w.choices, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_TRUE(PumpUntil([&] { return c.count == c.want; }, 3000)) << c.count;
    }
    EXPECT_TRUE(w.check.Checked());
    EXPECT_EQ(w.edit.Text(), "абв");
    EXPECT_EQ(w.combo.ItemIndex(), 0);

    // The drawing of the list's items and the label's colours are asked of
    // the panel; what a person sees shows that they reached the controls.
    WindowPixels shot = CaptureWindow(w.form.Handle());
    SaveScreenshot(shot, "ui_reflected_notices");
    EXPECT_GT(w.drawn, 2);
    EXPECT_GT(shot.Count(RGB(0, 128, 0), InWindow(w.list, w.form)), 30);
    EXPECT_GT(shot.Count(RGB(255, 0, 0), InWindow(w.label, w.form)), 30);
    EXPECT_EQ(shot.Count(RGB(255, 0, 0), InWindow(w.button, w.form)), 0);
}

TEST(ReflectedNotices, AWindowFindsItsObjectWhateverItsClass)
{
    NoticeWindow w;
    // The layer's own class and system classes alike.
    for (TControl* c : std::initializer_list<TControl*>{&w.form, &w.panel, &w.button, &w.list, &w.combo}) {
        SCOPED_TRACE(c->Name);
        EXPECT_EQ(TControl::FromHandle(c->Handle()), c);
    }
    // Windows that are not ours, beside ours and inside them.
    HWND foreign = CreateWindowExW(0, L"STATIC", L"x", WS_CHILD, 0, 0, 10, 10, w.panel.Handle(), nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(TControl::FromHandle(foreign), nullptr);
    EXPECT_EQ(TControl::FromHandle(GetDesktopWindow()), nullptr);
    EXPECT_EQ(TControl::FromHandle(nullptr), nullptr);
    // A notice from it reaches no object and changes nothing.
    SendMessageW(w.panel.Handle(), WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), LPARAM(foreign));
    EXPECT_EQ(w.clicks, 0);
    DestroyWindow(foreign);
}

namespace {

// A control of a window class that nobody registered.
class TNoSuchClass : public TControl {
public:
    using TControl::TControl;

protected:
    void FillCreateParams(CreateParamsW& p) override { p.ClassName = L"QirNoSuchClass"; }
};

// A form or a control that refuses its window at its creation, as a
// window that goes while it is made: Windows gives no reason of its own.
template <class Base>
class TRefusing : public Base {
public:
    using Base::Base;

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        return msg == WM_CREATE ? -1 : Base::WndProc(msg, wParam, lParam);
    }
};

} // namespace

TEST(ReflectedNotices, AWindowRefusedWithoutAReasonShowsNoEarlierCallsError)
{
    NoticeWindow w;
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;
    } cases[] = {
        {"a form",
         [&] { TComponent::Make<TRefusing<TForm>>(w.owner, {.Caption = "Cells"}).FinishCreate(); },
         "Cannot create the window \"Cells\". "},
        {"a control",
         [&] { TComponent::Make<TRefusing<TCustomControl>>(w.form, TControlArgs{.Parent = &w.panel, .Width = 10, .Height = 10}); },
         "Cannot create a window of class \"QirWindow\". "},
    };
    for (const Case& c : cases) {
        // What an earlier call left: a resource looked up in a file without it.
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        try {
            c.make();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const EOSError& e) {
            EXPECT_NE(e.ErrorCode, DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND)) << c.what;
            const AnsiString reason = e.ErrorCode ? SysErrorMessage(e.ErrorCode) : "Windows gave no reason";
            EXPECT_EQ(e.Message, c.message + reason) << c.what;
        }
    }
}

TEST(ReflectedNotices, AWindowWindowsRefusesRaisesTheSystemsReason)
{
    NoticeWindow w;
    try {
        TComponent::Make<TNoSuchClass>(w.form, TControlArgs{.Parent = &w.panel, .Width = 10, .Height = 10});
        FAIL() << "no exception";
    } catch (const EOSError& e) {
        // Windows says "cannot find the class", Wine "the class does not exist".
        EXPECT_TRUE(e.ErrorCode == ERROR_CANNOT_FIND_WND_CLASS || e.ErrorCode == ERROR_CLASS_DOES_NOT_EXIST)
            << e.ErrorCode;
        EXPECT_FALSE(SysErrorMessage(e.ErrorCode).empty());
        EXPECT_EQ(e.Message, "Cannot create a window of class \"QirNoSuchClass\". " + SysErrorMessage(e.ErrorCode));
    }
    // The form goes on: its other controls answer.
    PostMessageW(w.button.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return w.clicks == 1; }, 3000));
}
