// Every window of the library, and the updater's destination dialog, used
// from the keyboard alone, as a person uses a Windows dialog: Tab through
// every enabled control in tab order, Shift+Tab back, the arrows in a
// group, Enter and Escape. Each row names the keys, the control that has
// the focus after each (as a person names it: a button by its caption) and
// the window's answer. At every move of the focus the newly focused control
// must look different from a moment before (its focus is visibly marked; an
// edit shows its caret), every form a row opens is walked round with Tab
// and back with Shift+Tab, which must retrace it, and the windows are
// photographed with their focus in both languages.
#include "../seldst/SelDstFixture.h"
#include "FileTree.h"
#include "KeyScript.h"
#include "MessageWindows.h"
#include "Scopes.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "WindowDriver.h"
#include "controls/Ed_Rk.h"
#include "controls/QIRSaveOpen.h"
#include "controls/UXDateCombo.h"
#include "controls/UZButton.h"
#include "controls/uMonPage.h"
#include "rtl/StrUtils.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/MaskEdit.h"
#include "ui/RadioButton.h"

#include <gtest/gtest.h>

#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

// One step of a row: a key (with Shift held for Shift+Tab), a character
// typed (alone or with Alt), or what the program or the test does between
// two keys; then the control that has the focus. A key that ends the
// window expects no focus.
struct Press {
    WORD Key = 0;
    TShiftState Mods;
    AnsiString Focus;
    std::function<void()> Do;
    bool Ends = false;
    wchar_t Char = 0;
};

Press K(WORD key, const char* focus) { return {key, {}, focus, {}, false}; }
Press ShiftTab(const char* focus) { return {VK_TAB, {ssShift}, focus, {}, false}; }
Press Ctrl(WORD key, const char* focus) { return {key, {ssCtrl}, focus, {}, false}; }
Press Ends(WORD key) { return {key, {}, "", {}, true}; }
Press Act(std::function<void()> act, const char* focus) { return {0, {}, focus, std::move(act), false}; }
Press EndsBy(std::function<void()> act) { return {0, {}, "", std::move(act), true}; }
// A letter (code page 1251) typed, alone or with Alt.
Press Letter(const char* letter, const char* focus, TShiftState mods = {})
{
    return {0, mods, focus, {}, false, ToWide(letter).at(0)};
}
Press LetterEnds(const char* letter, TShiftState mods = {}) { return {0, mods, "", {}, true, ToWide(letter).at(0)}; }
// A text typed a character at a time, the focus staying where it is.
std::vector<Press> Typed(const AnsiString& text, const char* focus)
{
    std::vector<Press> keys;
    for (wchar_t c : ToWide(text))
        keys.push_back({0, {}, focus, {}, false, c});
    return keys;
}

bool IsEditWindow(HWND hwnd)
{
    const AnsiString cls = WindowClass(hwnd);
    return SameText(cls, "Edit") || SameText(cls.substr(0, 8), "RichEdit");
}

// What a person calls the control that has the focus.
AnsiString FocusName(HWND focus)
{
    if (!focus)
        return "(nothing)";
    if (focus == GetAncestor(focus, GA_ROOT))
        return "the window itself";
    TControl* control = TControl::FromHandle(focus);
    TControl* parent = control ? control->Parent() : nullptr;
    if (auto* radio = dynamic_cast<TRadioButton*>(control))
        return "choice " + IntToStr(radio->Tag);
    if (dynamic_cast<TXMonthPage*>(control))
        return "page";
    if (auto* page = dynamic_cast<TXMonthPage*>(parent)) {
        if (control == page->BtnLeft())
            return "left arrow";
        if (control == page->BtnRight())
            return "right arrow";
        return "year list";
    }
    if (auto* combo = dynamic_cast<TXDateCombo*>(parent)) {
        if (control == &combo->Edit())
            return "date field";
        if (control == &combo->Button())
            return "drop-down button";
        return "check box";
    }
    if (control && control->Name == "LTxt")
        return "text";
    const AnsiString caption = WindowCaption(focus);
    if (control)
        return SameText(WindowClass(focus), "Button") && !caption.empty() ? caption : control->Name;
    // A control of a system dialog, by its identifier (the name box is a
    // combo box's edit).
    if (SameText(WindowClass(focus), "SysListView32"))
        return "file list";
    HWND item = SameText(WindowClass(GetParent(focus)), "ComboBox") ? GetParent(focus) : focus;
    switch (GetDlgCtrlID(item)) {
    case cmb13:
    case edt1: return "name box";
    case cmb1: return "type box";
    case cmb2: return "folder box";
    case IDOK: return "OK button";
    case IDCANCEL: return "Cancel button";
    default: return WindowClass(focus) + " " + IntToStr(GetDlgCtrlID(item));
    }
}

// The push buttons of a window drawn as its default one, the one Enter
// presses.
std::vector<HWND> DrawnDefault(HWND root)
{
    std::vector<HWND> drawn;
    for (HWND child : ChildWindows(root))
        if (IsWindowVisible(child) && (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            drawn.push_back(child);
    return drawn;
}

bool IsPushButton(HWND hwnd)
{
    const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    return SameText(WindowClass(hwnd), "Button") &&
           (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW);
}

// Where a control's focus shows, in screen coordinates: on a push button's
// face, inside its border (a border that only changes its shade is no
// mark a person sees), round a check box's caption, on the text beside a
// choice's radio button, on the grid of a month page.
RECT MarkArea(HWND focus)
{
    RECT r;
    GetWindowRect(focus, &r);
    TControl* control = TControl::FromHandle(focus);
    if (IsPushButton(focus)) {
        InflateRect(&r, -2, -2);
        return r;
    }
    if (dynamic_cast<TRadioButton*>(control)) {
        RECT client;
        GetClientRect(GetParent(focus), &client);
        MapWindowPoints(GetParent(focus), nullptr, reinterpret_cast<POINT*>(&client), 2);
        r.right = client.right;
        InflateRect(&r, 0, 4);
    } else if (auto* page = dynamic_cast<TXMonthPage*>(control)) {
        r = page->BodyRect();
        MapWindowPoints(focus, nullptr, reinterpret_cast<POINT*>(&r), 2);
    } else {
        InflateRect(&r, 2, 2);
    }
    return r;
}

// Where a mark the library draws itself lies, with what it marks, for the
// controls that carry no caption of the system's to frame: a choice's text
// right of its radio button, an image button's face inside its border, a
// check box with a focus ring. None for others.
std::optional<RECT> OwnMarkArea(HWND focus)
{
    TControl* control = TControl::FromHandle(focus);
    auto* box = dynamic_cast<TCheckBox*>(control);
    RECT r;
    GetWindowRect(focus, &r);
    if (dynamic_cast<TRadioButton*>(control)) {
        const RECT text = MarkArea(focus);
        return RECT{r.right, text.top, text.right, text.bottom};
    }
    if (dynamic_cast<TZButton*>(control)) {
        InflateRect(&r, -2, -2);
        return r;
    }
    if (box && box->FocusRing())
        return r;
    return std::nullopt;
}

// Pixels of the area that changed on or right beside what was drawn there
// before (a pixel unlike the area's commonest colour, its background): a
// mark that crosses or touches what it frames, a letter's stroke, the arrow
// of a picture.
int ChangesAtInk(const WindowPixels& before, const WindowPixels& after, RECT area)
{
    const RECT whole{0, 0, before.Width, before.Height};
    IntersectRect(&area, &area, &whole);
    std::map<COLORREF, int> counts;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            ++counts[before.At(x, y)];
    if (counts.empty())
        return 0;
    const COLORREF back =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    auto drawn = [&](int x, int y) {
        if (x < area.left || y < area.top || x >= area.right || y >= area.bottom)
            return false;
        const COLORREF c = before.At(x, y);
        return std::abs(GetRValue(c) - GetRValue(back)) + std::abs(GetGValue(c) - GetGValue(back)) +
                   std::abs(GetBValue(c) - GetBValue(back)) >
               120;
    };
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (before.At(x, y) == after.At(x, y))
                continue;
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy)
                for (int dx = -1; dx <= 1 && !touches; ++dx)
                    touches = drawn(x + dx, y + dy);
            n += touches;
        }
    return n;
}

int DifferentPixels(const WindowPixels& a, const WindowPixels& b, RECT area)
{
    if (a.Width != b.Width || a.Height != b.Height)
        return a.Width * a.Height;
    int n = 0;
    for (int y = std::max(0, int(area.top)); y < std::min(a.Height, int(area.bottom)); ++y)
        for (int x = std::max(0, int(area.left)); x < std::min(a.Width, int(area.right)); ++x)
            n += a.At(x, y) != b.At(x, y);
    return n;
}

AnsiString LangName(ELang lang) { return lang == elg_Ukr ? "ukr" : "rus"; }

AnsiString KeyText(const Press& p)
{
    if (p.Do)
        return "(between keys)";
    if (p.Char)
        return (p.Mods.Contains(ssAlt) ? "Alt+" : "letter ") + ToAnsi(std::wstring(1, p.Char));
    AnsiString name;
    switch (p.Key) {
    case VK_TAB: name = "Tab"; break;
    case VK_RETURN: name = "Enter"; break;
    case VK_ESCAPE: name = "Escape"; break;
    case VK_SPACE: name = "Space"; break;
    case VK_UP: name = "Up"; break;
    case VK_DOWN: name = "Down"; break;
    case VK_LEFT: name = "Left"; break;
    case VK_RIGHT: name = "Right"; break;
    case VK_DELETE: name = "Delete"; break;
    case VK_BACK: name = "Backspace"; break;
    default: name = "key " + IntToStr(p.Key); break;
    }
    return (p.Mods.Contains(ssShift) ? "Shift+" : "") + AnsiString(p.Mods.Contains(ssCtrl) ? "Ctrl+" : "") + name;
}

// Runs the keys of a row from a timer while the row's window is modal,
// and checks after each where the focus is and that it shows.
// A look between keys at the month a page shows ("mm.yyyy"); the page is
// asked for then, as a drop-down makes its page on first opening.
Press Shows(std::function<TXMonthPage*()> page, const char* month, const char* focus)
{
    return Act(
        [page, month] {
            const TXMonthPage* shown = page();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(FormatDateTime("mm.yyyy", EncodeDate(shown->ShowYear(), shown->ShowMonth(), 1)), month);
        },
        focus);
}

// From the days of a page that shows March 2025 back to them: Enter and
// Space on each arrow step the month, whether the focus came from the days
// (Tab, Shift+Tab) or from the other arrow.
std::vector<Press> ArrowsStepTheMonth(const std::function<TXMonthPage*()>& page)
{
    return {
        K(VK_TAB, "left arrow"),
        K(VK_RETURN, "left arrow"),
        Shows(page, "02.2025", "left arrow"),
        K(VK_TAB, "right arrow"),
        K(VK_RETURN, "right arrow"),
        Shows(page, "03.2025", "right arrow"),
        K(VK_SPACE, "right arrow"),
        Shows(page, "04.2025", "right arrow"),
        K(VK_TAB, "page"),
        ShiftTab("right arrow"),
        K(VK_RETURN, "right arrow"),
        Shows(page, "05.2025", "right arrow"),
        ShiftTab("left arrow"),
        K(VK_RETURN, "left arrow"),
        Shows(page, "04.2025", "left arrow"),
        K(VK_SPACE, "left arrow"),
        Shows(page, "03.2025", "left arrow"),
        ShiftTab("page"),
    };
}

// From the days of a page: the arrow keys on its arrow buttons move
// between them and back to the days, round as in a group, and never leave
// the page; they step no month.
std::vector<Press> ArrowKeysStayInThePage()
{
    return {
        K(VK_TAB, "left arrow"),
        K(VK_RIGHT, "right arrow"),
        K(VK_LEFT, "left arrow"),
        K(VK_DOWN, "right arrow"),
        K(VK_RIGHT, "page"),
        K(VK_TAB, "left arrow"),
        K(VK_UP, "page"),
        K(VK_TAB, "left arrow"),
        K(VK_DOWN, "right arrow"),
        K(VK_UP, "left arrow"),
        K(VK_LEFT, "page"),
    };
}

// Parts of a row, one after the other.
std::vector<Press> Joined(std::initializer_list<std::vector<Press>> parts)
{
    std::vector<Press> row;
    for (const std::vector<Press>& part : parts)
        row.insert(row.end(), part.begin(), part.end());
    return row;
}

class KeyRun {
public:
    // `opening`: the control that has the focus when the window opens.
    KeyRun(AnsiString row, ELang lang, const AnsiString& opening, std::vector<Press> keys)
        : row_(std::move(row)), lang_(lang)
    {
        // The first look waits until the window is up.
        script_.Until([] {
            HWND root = GetAncestor(KeyTarget(), GA_ROOT);
            auto* form = dynamic_cast<TForm*>(TControl::FromHandle(root));
            return root && IsWindowVisible(root) && ((form && form->IsModal()) || WindowClass(root) == "#32770");
        });
        AnsiString expected = opening;
        AnsiString where = "on opening";
        for (size_t i = 0; i <= keys.size(); ++i) {
            const bool last = i == keys.size();
            std::optional<Press> next;
            if (!last)
                next = keys[i];
            // A window the key opens may take a moment to take the focus.
            script_.Until([this] { return ended_ || GetFocus() != nullptr; }, 2000);
            script_.Then([this, expected, where, next] {
                auto act = [this, next] {
                    if (!next)
                        return;
                    ended_ = next->Ends;
                    if (next->Do)
                        next->Do();
                    else if (next->Char)
                        script_.PressChar(next->Char, next->Mods);
                    else
                        script_.Press(next->Key, next->Mods);
                };
                if (!ended_) {
                    Look(expected, where);
                    if (FirstOfItsKind()) {
                        WalkTabCycle(std::move(act));
                        return;
                    }
                }
                act();
            });
            if (!last) {
                where = "after " + KeyText(keys[i]) + " (step " + IntToStr(int64_t(i) + 1) + ")";
                expected = keys[i].Focus;
            }
        }
        // A window the keys did not end is closed, so the row ends.
        script_.Until([this, since = DWORD(0)]() mutable {
            if (!window_ || !IsWindowVisible(window_))
                return true;
            if (!since)
                since = GetTickCount();
            if (GetTickCount() - since < 1500)
                return false;
            since = GetTickCount();
            ADD_FAILURE() << row_ << " (" << LangName(lang_) << "): the keys left the window open";
            HWND active = GetAncestor(KeyTarget(), GA_ROOT);
            if (auto* form = dynamic_cast<TForm*>(TControl::FromHandle(active)))
                form->ModalResult = mrCancel;
            else
                PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
            return false;
        }, 15000);
    }
    bool Finish() { return script_.Finish(30000); }

private:
    // Tab and Shift+Tab walked through a form of ours, from its focus round
    // to it again.
    struct TabCycle {
        HWND Start = nullptr;
        std::vector<AnsiString> There, Back;
        bool Returning = false;
        std::function<void()> Then;
    };

    // A form of ours with the focus on a control, that no earlier row has
    // walked (in this language: forms of one kind with the same caption
    // and as many windows walk alike).
    bool FirstOfItsKind()
    {
        static std::set<AnsiString> walked;
        const HWND focus = GetFocus();
        const HWND root = GetAncestor(focus, GA_ROOT);
        auto* form = dynamic_cast<TForm*>(TControl::FromHandle(root));
        if (!form || !focus || focus == root)
            return false;
        const AnsiString kind = LangName(lang_) + "|" + form->ClassName() + "|" + WindowCaption(root) + "|" +
                                IntToStr(int64_t(ChildWindows(root).size()));
        return walked.insert(kind).second;
    }

    // Every form the rows open: Shift+Tab walks its Tab cycle backwards and
    // both come back to where they began. Then `then`.
    void WalkTabCycle(std::function<void()> then)
    {
        auto cycle = std::make_shared<TabCycle>();
        cycle->Start = GetFocus();
        cycle->Then = std::move(then);
        script_.Press(VK_TAB);
        script_.Next([this, cycle] { TabCycleStep(cycle); });
    }

    void TabCycleStep(const std::shared_ptr<TabCycle>& cycle)
    {
        const HWND focus = GetFocus();
        std::vector<AnsiString>& walked = cycle->Returning ? cycle->Back : cycle->There;
        const bool home = focus == cycle->Start;
        if (!home)
            walked.push_back(FocusName(focus));
        const bool lost = walked.size() > 40;
        if (!home && !lost) {
            script_.Press(VK_TAB, cycle->Returning ? TShiftState{ssShift} : TShiftState{});
            script_.Next([this, cycle] { TabCycleStep(cycle); });
            return;
        }
        if (!lost && !cycle->Returning) {
            cycle->Returning = true;
            script_.Press(VK_TAB, {ssShift});
            script_.Next([this, cycle] { TabCycleStep(cycle); });
            return;
        }
        const AnsiString start = FocusName(cycle->Start);
        auto joined = [&start](const std::vector<AnsiString>& names) {
            AnsiString text = start;
            for (const AnsiString& name : names)
                text += ", " + name;
            return text;
        };
        if (lost) {
            ADD_FAILURE() << row_ << " (" << LangName(lang_) << "): " << (cycle->Returning ? "Shift+Tab" : "Tab")
                          << " never comes back to " << start << ": " << joined(walked);
            // The row goes on from where it began.
            SetFocus(cycle->Start);
        } else
            EXPECT_EQ(joined(cycle->Back), joined({cycle->There.rbegin(), cycle->There.rend()}))
                << row_ << " (" << LangName(lang_) << "): Shift+Tab does not retrace Tab";
        cycle->Then();
    }

    void Look(const AnsiString& expected, const AnsiString& where)
    {
        const HWND focus = GetFocus();
        const HWND root = GetAncestor(KeyTarget(), GA_ROOT);
        const AnsiString name = FocusName(focus);
        if (!window_)
            window_ = root;
        EXPECT_EQ(name, expected) << row_ << " (" << LangName(lang_) << ") " << where;
        if (!root)
            return;
        ExpectEnterMarked(root, focus, where);
        WindowPixels picture = CaptureWindow(root);
        RECT rootRect;
        GetWindowRect(root, &rootRect);
        // A move of the focus within the window: the control it went to
        // must now look different; an edit it went to, from any window,
        // shows its caret.
        if (last_ && last_->Focus != focus && focus && focus != root &&
            (IsEditWindow(focus) || (last_->Root == root && EqualRect(&last_->RootRect, &rootRect))))
            ExpectFocusShows(focus, name, where, last_->Picture, picture, rootRect);
        // Each focus once, and again when it came back from another window.
        const bool back = pictured_.count(name) && last_ && last_->Root != root;
        const AnsiString seen = name + (back ? "-back" : "");
        if (pictured_.insert(seen).second) {
            AnsiString file = "keys-" + row_ + "-" + LangName(lang_) + "-" + seen;
            for (char& c : file)
                if (!isalnum(static_cast<unsigned char>(c)) && c != '-' && static_cast<unsigned char>(c) < 0x80)
                    c = '_';
            SaveScreenshot(picture, file);
        }
        last_ = Seen{root, focus, rootRect, std::move(picture)};
    }

    // One push button is drawn as the default, the one Enter presses: the
    // focused push button, else the form's default button (none without).
    void ExpectEnterMarked(HWND root, HWND focus, const AnsiString& where)
    {
        auto* form = dynamic_cast<TForm*>(TControl::FromHandle(root));
        if (!form)
            return; // a system dialog
        std::vector<HWND> expected;
        if (focus && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            expected = {focus};
        else if (form->DefaultButton && form->DefaultButton->Visible())
            expected = {form->DefaultButton->Handle()};
        std::vector<AnsiString> drawn, wanted;
        for (HWND h : DrawnDefault(root))
            drawn.push_back(FocusName(h));
        for (HWND h : expected)
            wanted.push_back(FocusName(h));
        EXPECT_EQ(drawn, wanted) << row_ << " (" << LangName(lang_) << "): the button drawn as the default " << where;
    }

    void ExpectFocusShows(HWND focus, const AnsiString& name, const AnsiString& where, const WindowPixels& before,
                          const WindowPixels& after, const RECT& rootRect)
    {
        if (SameText(WindowClass(focus), "SysListView32"))
            return; // Wine's file list marks only an item that has the focus, and none has it yet (README)
        if (IsEditWindow(focus)) {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            GetGUIThreadInfo(GetCurrentThreadId(), &info);
            EXPECT_EQ(info.hwndCaret, focus) << row_ << ": " << name << " shows no caret " << where;
            return;
        }
        RECT area = MarkArea(focus);
        OffsetRect(&area, -rootRect.left, -rootRect.top);
        EXPECT_GT(DifferentPixels(before, after, area), 3)
            << row_ << " (" << LangName(lang_) << "): the focus on " << name << " does not show " << where;
        // A mark of the library's own lies clear of what it marks.
        if (std::optional<RECT> own = OwnMarkArea(focus)) {
            OffsetRect(&*own, -rootRect.left, -rootRect.top);
            EXPECT_EQ(ChangesAtInk(before, after, *own), 0)
                << row_ << " (" << LangName(lang_) << "): the focus mark on " << name << " touches what it marks "
                << where;
        }
    }

    struct Seen {
        HWND Root;
        HWND Focus;
        RECT RootRect;
        WindowPixels Picture;
    };
    AnsiString row_;
    ELang lang_;
    HWND window_ = nullptr; // the row's window, as it first showed
    KeyScript script_;
    std::optional<Seen> last_;
    std::set<AnsiString> pictured_;
    bool ended_ = false;
};

// Errors the framework caught at its callback barriers (a date out of
// range raised inside a click), instead of an error box.
struct CaughtErrors {
    std::vector<AnsiString> Texts;
    CaughtErrors()
    {
        Application->OnException = [this](const std::exception* e) { Texts.push_back(e ? e->what() : "?"); };
    }
    ~CaughtErrors() { Application->OnException = nullptr; }
};

class LibraryWindowKeys : public ::testing::TestWithParam<ELang> {
protected:
    ELang Lang() const { return GetParam(); }
    IFaceScope lang_{GetParam()};
};

// ---------------------------------------------------------------- message box

// A row for each kind of the message box (Kind as the message functions
// number them).
struct BoxRow {
    int Kind;
    const char* Name;
    const char* Opening;
    std::vector<Press> Keys;
    const char* Answer;
};

const char* const kAsk4 = "&Не задавати більше це питання";
const char* const kAsk7 = "Подалі не виводити це попередження.";

const std::vector<BoxRow>& BoxRows()
{
    static const std::vector<BoxRow> rows = {
        {0, "error", "&Вихід", {K(VK_TAB, "&Вихід"), ShiftTab("&Вихід"), Ends(VK_ESCAPE)}, "result 2"},
        {1, "question", "&Так",
         {K(VK_TAB, "&Ні"), K(VK_TAB, "&Так"), ShiftTab("&Ні"), ShiftTab("&Так"), K(VK_TAB, "&Ні"), Ends(VK_RETURN)},
         "result 2"},
        {2, "warning", "&Вихід", {K(VK_TAB, "&Вихід"), Ends(VK_RETURN)}, "result 2"},
        {3, "three-answers", "1",
         {K(VK_TAB, "2"), K(VK_TAB, "3"), K(VK_TAB, "1"), ShiftTab("3"), ShiftTab("2"), Ends(VK_RETURN)},
         "result 2, answer 2"},
        // Enter on the check box answers with the default button.
        {4, "question-check", "&Так",
         {K(VK_TAB, "&Ні"), K(VK_TAB, kAsk4), K(VK_SPACE, kAsk4), K(VK_TAB, "&Так"), ShiftTab(kAsk4),
          Ends(VK_RETURN)},
         "result 1, ticked"},
        {5, "information", "&Вихід", {K(VK_TAB, "&Вихід"), ShiftTab("&Вихід"), Ends(VK_ESCAPE)}, "result 2"},
        // The arrows choose within the choices; Enter there chooses.
        {6, "choices", "&Вибрати",
         {K(VK_TAB, "&Відмовитись"), K(VK_TAB, "choice 0"), K(VK_DOWN, "choice 1"), K(VK_DOWN, "choice 2"),
          K(VK_DOWN, "choice 0"), K(VK_UP, "choice 2"), K(VK_TAB, "&Вибрати"), ShiftTab("choice 2"),
          ShiftTab("&Відмовитись"), K(VK_TAB, "choice 2"), K(VK_LEFT, "choice 1"), Ends(VK_RETURN)},
         "result 1, choice 1"},
        {7, "warning-check", "&Вихід",
         {K(VK_TAB, kAsk7), K(VK_SPACE, kAsk7), K(VK_TAB, "&Вихід"), ShiftTab(kAsk7), Ends(VK_ESCAPE)},
         "result 2, ticked"},
        {8, "three-way", "&Так",
         {K(VK_TAB, "&Відмова"), K(VK_TAB, "&Ні"), K(VK_TAB, "&Так"), ShiftTab("&Ні"), Ends(VK_RETURN)},
         "result 2, answer 2"},
    };
    return rows;
}

// The arrows move round the box's buttons and its check box (the picture
// is no stop), the button they reach is drawn as the default, and Enter
// answers with the button drawn so.
const std::vector<BoxRow>& BoxArrowRows()
{
    static const std::vector<BoxRow> rows = {
        {0, "error", "&Вихід", {K(VK_RIGHT, "&Вихід"), K(VK_LEFT, "&Вихід"), K(VK_DOWN, "&Вихід"), Ends(VK_RETURN)},
         "result 2"},
        {1, "question", "&Так", {K(VK_RIGHT, "&Ні"), K(VK_RIGHT, "&Так"), K(VK_RIGHT, "&Ні"), Ends(VK_RETURN)},
         "result 2"},
        {1, "question-back", "&Так", {K(VK_LEFT, "&Ні"), K(VK_UP, "&Так"), K(VK_DOWN, "&Ні"), K(VK_DOWN, "&Так"),
         Ends(VK_RETURN)}, "result 1"},
        {2, "warning", "&Вихід", {K(VK_UP, "&Вихід"), Ends(VK_RETURN)}, "result 2"},
        {3, "three-answers", "1",
         {K(VK_RIGHT, "2"), K(VK_RIGHT, "3"), K(VK_RIGHT, "1"), K(VK_LEFT, "3"), Ends(VK_RETURN)}, "result 2, answer 3"},
        {3, "three-answers-middle", "1", {K(VK_DOWN, "2"), Ends(VK_RETURN)}, "result 2, answer 2"},
        // Enter on the check box answers with the default button.
        {4, "question-check", "&Так",
         {K(VK_RIGHT, "&Ні"), K(VK_RIGHT, kAsk4), K(VK_RIGHT, "&Так"), K(VK_LEFT, kAsk4), K(VK_SPACE, kAsk4),
          K(VK_LEFT, "&Ні"), Ends(VK_RETURN)},
         "result 2, ticked"},
        {4, "question-check-enter", "&Так", {K(VK_LEFT, kAsk4), Ends(VK_RETURN)}, "result 1"},
        {5, "information", "&Вихід", {K(VK_LEFT, "&Вихід"), Ends(VK_RETURN)}, "result 2"},
        // An arrow from a button onto the choices chooses the one it reaches.
        {6, "choices", "&Вибрати", {K(VK_RIGHT, "&Відмовитись"), K(VK_LEFT, "&Вибрати"), K(VK_LEFT, "choice 2"),
         Ends(VK_RETURN)}, "result 1, choice 2"},
        {7, "warning-check", "&Вихід", {K(VK_RIGHT, kAsk7), K(VK_RIGHT, "&Вихід"), K(VK_LEFT, kAsk7), Ends(VK_RETURN)},
         "result 2"},
        {8, "three-way", "&Так",
         {K(VK_RIGHT, "&Відмова"), K(VK_RIGHT, "&Ні"), K(VK_RIGHT, "&Так"), K(VK_LEFT, "&Ні"), K(VK_LEFT, "&Відмова"),
          Ends(VK_RETURN)},
         "result 2, answer 3"},
    };
    return rows;
}

// Each button's access letter presses it, typed alone (the focus is on a
// button or the check box) or with Alt, in small or capital letters; a
// letter two controls share takes the focus to the next of them and
// presses none.
const std::vector<BoxRow>& BoxLetterRows()
{
    static const std::vector<BoxRow> rows = {
        {0, "error", "&Вихід", {LetterEnds("в")}, "result 2"},
        {0, "error-alt", "&Вихід", {LetterEnds("В", {ssAlt})}, "result 2"},
        {1, "question-yes", "&Так", {LetterEnds("т")}, "result 1"},
        {1, "question-no", "&Так", {LetterEnds("Н")}, "result 2"},
        {1, "question-alt-no", "&Так", {LetterEnds("н", {ssAlt})}, "result 2"},
        // A letter no control has changes nothing.
        {2, "warning", "&Вихід", {Letter("ж", "&Вихід"), Letter("ж", "&Вихід", {ssAlt}), LetterEnds("в")}, "result 2"},
        // Its buttons "1", "2" and "3" have no access letters.
        {3, "three-answers", "1", {Letter("2", "1"), Ends(VK_RETURN)}, "result 2, answer 1"},
        // "&Ні" and "&Не задавати більше це питання" share their letter.
        {4, "question-check", "&Так",
         {Letter("н", "&Ні"), Letter("н", kAsk4), Letter("Н", "&Ні"), Letter("н", kAsk4, {ssAlt}), K(VK_SPACE, kAsk4),
          LetterEnds("т", {ssAlt})},
         "result 1, ticked"},
        {5, "information", "&Вихід", {LetterEnds("в", {ssAlt})}, "result 2"},
        // "&Вибрати" and "&Відмовитись" share theirs.
        {6, "choices", "&Вибрати",
         {Letter("в", "&Відмовитись"), Letter("В", "&Вибрати"), Letter("в", "&Відмовитись", {ssAlt}), Ends(VK_RETURN)},
         "result 2, choice 0"},
        {7, "warning-check", "&Вихід", {K(VK_TAB, kAsk7), LetterEnds("в")}, "result 2"},
        {8, "three-way-refuse", "&Так", {LetterEnds("в")}, "result 2, answer 3"},
        {8, "three-way-no", "&Так", {LetterEnds("Н", {ssAlt})}, "result 2, answer 2"},
        {8, "three-way-yes", "&Так", {K(VK_TAB, "&Відмова"), LetterEnds("т")}, "result 2, answer 1"},
    };
    return rows;
}

void RunBoxRow(const AnsiString& table, const BoxRow& row, bool normal, ELang lang)
{
    const AnsiString name = "msgbox-" + table + row.Name + (normal ? "" : "-alarm");
    KeyRun run(name, lang, row.Opening, row.Keys);
    std::vector<AnsiString> choices;
    if (row.Kind == 6)
        choices = {"Перший варіант", "Другий варіант, довший за перший", "02-01-003 Третій"};
    const AnsiString answer = AnswerOfMessageBox(
        row.Kind, normal, lang == elg_Ukr ? "Зберегти зміни в кошторисі?" : "Сохранить изменения в смете?", choices);
    EXPECT_TRUE(run.Finish()) << name;
    EXPECT_EQ(answer, row.Answer) << name;
}

TEST_P(LibraryWindowKeys, EveryMessageBoxKindInBothStyles)
{
    for (bool normal : {true, false})
        for (const BoxRow& row : BoxRows())
            RunBoxRow("", row, normal, Lang());
}

TEST_P(LibraryWindowKeys, TheArrowsInEveryMessageBoxKindStopOnlyAtItsControlsAndEnterAnswersTheMarkedButton)
{
    for (bool normal : {true, false})
        for (const BoxRow& row : BoxArrowRows())
            RunBoxRow("arrows-", row, normal, Lang());
}

TEST_P(LibraryWindowKeys, EveryAccessLetterOfTheMessageBoxPressesItsControl)
{
    for (const BoxRow& row : BoxLetterRows())
        RunBoxRow("letter-", row, true, Lang());
}

// ------------------------------------------------------------ protocol viewer

TEST_P(LibraryWindowKeys, TheProtocolViewerFromItsBoxAndBack)
{
    TempFolder dir;
    WriteFileTree(dir.Path(), {{"errors.txt", "Помилка в рядку 12\r\nСума не збігається\r\n"},
                               {"warnings.txt", "Неточність: округлення\r\n"}});
    const AnsiString errors = dir / "errors.txt", warnings = dir / "warnings.txt";
    const std::vector<AnsiString> errorLines{"Помилка в рядку 12", "Сума не збігається"};
    const std::vector<AnsiString> warningLines{"Неточність: округлення"};
    auto shows = [](std::vector<AnsiString> lines) {
        return [lines] { EXPECT_EQ(ViewerLines(), lines); };
    };
    KeyRun run("viewer", Lang(), "&Вихід",
               {
                   K(VK_TAB, "&Перегляд"),
                   K(VK_RETURN, "text"), // the viewer opens on the errors, the text in focus
                   Act(shows(errorLines), "text"),
                   K(VK_TAB, "Неточності"),
                   K(VK_TAB, "Помилки"),
                   K(VK_TAB, "Вихід"),
                   K(VK_TAB, "text"),
                   ShiftTab("Вихід"),
                   ShiftTab("Помилки"),
                   ShiftTab("Неточності"),
                   K(VK_RETURN, "Неточності"),
                   Act(shows(warningLines), "Неточності"),
                   K(VK_TAB, "Помилки"),
                   K(VK_SPACE, "Помилки"),
                   Act(shows(errorLines), "Помилки"),
                   ShiftTab("Неточності"),
                   ShiftTab("text"),
                   // Keys in the text change nothing.
                   K(VK_DOWN, "text"),
                   K(VK_DELETE, "text"),
                   K(VK_BACK, "text"),
                   K('X', "text"),
                   K(VK_RETURN, "text"),
                   Ctrl('X', "text"),
                   Act(shows(errorLines), "text"),
                   // Escape in the text closes the viewer as "Вихід" does.
                   K(VK_ESCAPE, "&Вихід"),
                   K(VK_TAB, "&Перегляд"),
                   K(VK_RETURN, "text"),
                   Act(shows(errorLines), "text"),
                   K(VK_TAB, "Неточності"),
                   K(VK_TAB, "Помилки"),
                   K(VK_RETURN, "Помилки"),
                   Act(shows(errorLines), "Помилки"),
                   K(VK_ESCAPE, "&Вихід"),
                   Ends(VK_ESCAPE),
               });
    const AnsiString answer = AnswerOfMessageBox(
        0, true, Lang() == elg_Ukr ? "Під час роботи були помилки" : "Во время работы были ошибки", {}, errors, warnings);
    EXPECT_TRUE(run.Finish());
    EXPECT_EQ(answer, "result 2");
}

// --------------------------------------------------------------- field editor

struct EditorRow {
    const char* Name;
    TypeField Type;
    const char* Text;
    const char* Opening;
    std::vector<Press> Keys;
    const char* Answer;
};

TEST_P(LibraryWindowKeys, TheFieldEditorKeepsItsOneControlAndTheKeyboardAfterItsMessages)
{
    static TComponent owner;
    static TForm& cells = [] () -> TForm& {
        TForm& f = TestForm(owner, "Cells", 2, 320, 160);
        f.FinishCreate();
        return f;
    }();
    cells.Show();
    auto fieldShows = [](const char* text) {
        return [text] { EXPECT_EQ(EditRk ? EditRk->vEdit->Text() : AnsiString("(no editor)"), text); };
    };
    const std::vector<EditorRow> rows = {
        {"editor-edit-escape", 0, "Кошторис 12", "vEdit",
         {K(VK_TAB, "vEdit"), ShiftTab("vEdit"), K(VK_DELETE, "vEdit"), Ends(VK_ESCAPE)}, "cancelled, Кошторис 12"},
        {"editor-edit-enter", 0, "Кошторис 12", "vEdit", {K(VK_END, "vEdit"), K('3', "vEdit"), Ends(VK_RETURN)},
         "accepted, Кошторис 123"},
        {"editor-memo-escape", 1, "Перший рядок#другий рядок", "vMemo",
         {K(VK_TAB, "vMemo"), ShiftTab("vMemo"), K(VK_DOWN, "vMemo"), Ends(VK_ESCAPE)},
         "cancelled, Перший рядок#другий рядок"},
        // Tab types no tab into the memo: there is no other control to go to.
        {"editor-memo-enter", 1, "Перший рядок", "vMemo",
         {K(VK_TAB, "vMemo"), K(VK_END, "vMemo"), K('1', "vMemo"), Ends(VK_RETURN)}, "accepted, Перший рядок1"},
        // After each message the editor shows (22: a number ends with the
        // separator; 26: a text that is no number), closed by Enter or
        // Escape, the keyboard is back in the field with the text as typed,
        // and the next digit goes into it.
        {"editor-message-22", 12, "1250", "vEdit",
         {K(VK_END, "vEdit"), K(VK_OEM_COMMA, "vEdit"), K(VK_RETURN, "&Вихід"), K(VK_RETURN, "vEdit"),
          Act(fieldShows("1250,"), "vEdit"), K('5', "vEdit"), Ends(VK_RETURN)},
         "accepted, 1250,5"},
        {"editor-message-22-escape", 12, "1250", "vEdit",
         {K(VK_END, "vEdit"), K(VK_OEM_COMMA, "vEdit"), K(VK_RETURN, "&Вихід"), K(VK_ESCAPE, "vEdit"),
          K(VK_BACK, "vEdit"), Act(fieldShows("1250"), "vEdit"), K('7', "vEdit"), Ends(VK_RETURN)},
         "accepted, 12507"},
        {"editor-message-26", 12, "1.5", "vEdit",
         {K(VK_RETURN, "&Вихід"), K(VK_RETURN, "vEdit"), Act(fieldShows("1.5"), "vEdit"), K('2', "vEdit"),
          Ends(VK_RETURN)},
         "accepted, 2"},
    };
    for (const EditorRow& row : rows) {
        KeyRun run(row.Name, Lang(), row.Opening, row.Keys);
        POINT topLeft{20, 30};
        ClientToScreen(cells.Handle(), &topLeft);
        const POINT bottomRight{topLeft.x + 220, topLeft.y + (row.Type == 1 ? 60 : 24)};
        AnsiString text = row.Text;
        const bool accepted = uEditField(&cells, text, row.Type, false, topLeft, bottomRight, nullptr, nullptr, nullptr);
        EXPECT_TRUE(run.Finish()) << row.Name;
        EXPECT_EQ((accepted ? "accepted, " : "cancelled, ") + text, row.Answer) << row.Name;
    }
    cells.Hide();
}

// -------------------------------------------------------------- the month page

TEST_P(LibraryWindowKeys, TheMonthPageTabsThroughItsArrowsAndStepsFromAnyDateWithoutAnError)
{
    ClockScope clock(EncodeDateTime(2025, 3, 7, 10, 30));
    CaughtErrors errors;
    TComponent owner;
    TForm& form = TestForm(owner, "Month page", 0, 10, 10);
    TXMonthPage& page = TComponent::Make<TXMonthPage>(owner);
    page.Init();
    form.SetClientSize(page.Width() + 16, page.Height() + 16);
    page.SetBounds(8, 8, page.Width(), page.Height());
    page.SetParent(&form);
    std::vector<AnsiString> reports;
    page.OnSelectDate = [&](TComponent*, TDateTime, AnsiString dmy, bool& hide) {
        reports.push_back(dmy);
        hide = false;
    };
    form.FinishCreate();
    form.ActiveControl = &page;
    auto showAgain = [&](TDateTime date) {
        return [&page, date] {
            page.SetVisible(true);
            page.WDate(date);
            page.SetFocus();
        };
    };
    auto again = [&page] {
        page.SetVisible(true);
        page.SetFocus();
    };
    auto pageOf = [&page] { return &page; };
    KeyRun run("month-page", Lang(), "page",
               Joined({{
                   K(VK_TAB, "left arrow"),
                   K(VK_TAB, "right arrow"),
                   K(VK_TAB, "page"),
                   ShiftTab("right arrow"),
                   ShiftTab("left arrow"),
                   ShiftTab("page"),
               },
               ArrowKeysStayInThePage(),
               ArrowsStepTheMonth(pageOf),
               {
                   K(VK_RIGHT, "page"),
                   // A date the program gives outside the page's years:
                   // Escape reports it, and the arrows then step from the
                   // page's first (last) month.
                   Act(showAgain(EncodeDate(1, 1, 1)), "page"),
                   K(VK_ESCAPE, "the window itself"),
                   Act(again, "page"),
                   K(VK_TAB, "left arrow"),
                   K(VK_SPACE, "left arrow"),
                   Shows(pageOf, "12.1900", "left arrow"),
                   Act(showAgain(EncodeDate(9999, 12, 31)), "page"),
                   K(VK_ESCAPE, "the window itself"),
                   Act(again, "page"),
                   ShiftTab("right arrow"),
                   K(VK_SPACE, "right arrow"),
                   Shows(pageOf, "01.2222", "right arrow"),
                   K(VK_ESCAPE, "page"), // from an arrow back to the days
                   EndsBy([&form] { form.ModalResult = mrOk; }),
               }}));
    page.WDate(EncodeDate(2025, 3, 15));
    form.ShowModal();
    EXPECT_TRUE(run.Finish());
    EXPECT_EQ(errors.Texts, std::vector<AnsiString>{});
    EXPECT_EQ(reports, (std::vector<AnsiString>{"01.01.0001", "31.12.9999"}));
}

// -------------------------------------------------------------- the date combo

// A date field and a button "Готово" that ends its form, on 07.03.2025.
struct DateForm {
    ClockScope clock{EncodeDateTime(2025, 3, 7, 10, 30)};
    CaughtErrors errors;
    TComponent owner;
    TForm& form;
    TXDateCombo& combo;

    explicit DateForm(const char* caption)
        : form(TestForm(owner, caption, 0, 220, 40)),
          combo(TComponent::Make<TXDateCombo>(form, {.Control = {.Parent = &form, .Left = 8, .Top = 8}}))
    {
        TComponent::Make<TButton>(form, {.Control = {.Parent = &form, .Left = 140, .Top = 8, .Width = 70,
                                                     .Height = 23, .Caption = "Готово"},
                                         .ModalResult = mrOk});
    }
    // A look between keys at the date the field gives.
    std::function<void()> Field(const char* dmy)
    {
        return [this, dmy] { EXPECT_EQ(combo.RsSelDate(), dmy); };
    }
};

TEST_P(LibraryWindowKeys, TheDateComboAndItsCalendarFromTheKeyboard)
{
    DateForm date("Date");
    TForm& form = date.form;
    TXDateCombo& combo = date.combo;
    form.FinishCreate();
    form.ActiveControl = &combo.Edit();
    auto field = [&date](const char* dmy) { return date.Field(dmy); };
    auto pageOf = [&combo] { return combo.Page(); };
    KeyRun run("date-combo", Lang(), "date field",
               Joined({{
                   // The drop-down button is no tab stop, as in a Windows
                   // date field: Enter in the field opens the calendar.
                   K(VK_TAB, "Готово"),
                   K(VK_TAB, "date field"),
                   ShiftTab("Готово"),
                   ShiftTab("date field"),
                   K(VK_RETURN, "page"), // the calendar opens
                   K(VK_RIGHT, "page"),
                   K(VK_TAB, "left arrow"),
                   K(VK_TAB, "right arrow"),
                   K(VK_TAB, "page"),
                   ShiftTab("right arrow"),
                   ShiftTab("left arrow"),
                   ShiftTab("page"),
               },
               ArrowKeysStayInThePage(),
               ArrowsStepTheMonth(pageOf),
               {
                   // Escape gives the field back the date it had.
                   K(VK_ESCAPE, "date field"),
                   Act(field("07.03.2025"), "date field"),
                   K(VK_RETURN, "page"),
                   K(VK_RIGHT, "page"),
                   K(VK_RIGHT, "page"),
                   K(VK_RETURN, "date field"),
                   Act(field("09.03.2025"), "date field"),
                   K(VK_RETURN, "page"),
                   K(VK_DOWN, "page"),
                   K(VK_ESCAPE, "date field"),
                   Act(field("09.03.2025"), "date field"),
                   ShiftTab("Готово"),
                   Ends(VK_RETURN),
               }}));
    const int result = form.ShowModal();
    EXPECT_TRUE(run.Finish());
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(combo.RsSelDate(), "09.03.2025");
    EXPECT_EQ(date.errors.Texts, std::vector<AnsiString>{});
}

TEST_P(LibraryWindowKeys, TheDateCombosCheckBoxShowsItsFocusAndSpaceTurnsTheFieldOffAndOn)
{
    DateForm date("Date or none");
    TForm& form = date.form;
    TXDateCombo& combo = date.combo;
    form.FinishCreate();
    combo.WChecked(true);
    form.ActiveControl = &combo.Edit();
    auto field = [&date](const char* dmy) { return date.Field(dmy); };
    KeyRun run("date-check", Lang(), "date field",
               {
                   // The check box comes before the field in tab order.
                   ShiftTab("check box"),
                   K(VK_SPACE, "check box"),
                   Act(field(""), "check box"),
                   // The field is off: Tab passes it by.
                   K(VK_TAB, "Готово"),
                   K(VK_TAB, "check box"),
                   K(VK_SPACE, "check box"),
                   Act(field("07.03.2025"), "check box"),
                   K(VK_TAB, "date field"),
                   ShiftTab("check box"),
                   ShiftTab("Готово"),
                   Ends(VK_RETURN),
               });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_TRUE(run.Finish());
    EXPECT_TRUE(combo.RChecked());
    EXPECT_EQ(date.errors.Texts, std::vector<AnsiString>{});
}

// ------------------------------------------------------------ a caller's form

// A caller's form that names no active control: a date combo, two choices,
// a check box, an image button and a month page, in that tab order.
struct CallerForm {
    TComponent Owner;
    TForm& Form = TestForm(Owner, "Caller", 0, 10, 10);
    TXDateCombo& Combo = TComponent::Make<TXDateCombo>(Form, {.Control = {.Parent = &Form, .Left = 8, .Top = 8}});
    TRadioButton& Month = TComponent::Make<TRadioButton>(
        Form, {.Control = {.Parent = &Form, .Left = 8, .Top = 40, .Width = 110, .Height = 17, .Caption = "&Місяць"},
               .Checked = true, .Tag = 0});
    TRadioButton& Year = TComponent::Make<TRadioButton>(
        Form, {.Control = {.Parent = &Form, .Left = 8, .Top = 60, .Width = 110, .Height = 17, .Caption = "&Рік"},
               .Tag = 1});
    TCheckBox& Yearly = TComponent::Make<TCheckBox>(
        Form, {.Control = {.Parent = &Form, .Left = 8, .Top = 84, .Width = 110, .Height = 17, .Caption = "&Щороку"}});
    TZButton& Ok = TComponent::Make<TZButton>(
        Form, {.Control = {.Parent = &Form, .Left = 8, .Top = 110, .Width = 98, .Height = 25}, .ModalResult = mrOk});
    TXMonthPage& Page = TComponent::Make<TXMonthPage>(Form);

    CallerForm()
    {
        Ok.WPredefText(EZBtnPDT_OK);
        Page.Init();
        Form.SetClientSize(140 + Page.Width() + 8, std::max(Page.Height(), 135) + 16);
        Page.SetBounds(140, 8, Page.Width(), Page.Height());
        Page.SetParent(&Form);
        Form.FinishCreate();
    }
};

TEST_P(LibraryWindowKeys, ACallersFormOpensWithAFocusedControlAndAHiddenControlPassesTheFocusOn)
{
    ClockScope clock(EncodeDateTime(2025, 3, 7, 10, 30));
    CaughtErrors errors;
    {
        // Nothing named or focused: the first control in tab order has the
        // keyboard. Escape hides the page, and the next control takes it.
        CallerForm w;
        auto checks = [&w](bool year, bool yearly) {
            return [&w, year, yearly] {
                EXPECT_EQ(w.Year.Checked(), year);
                EXPECT_EQ(w.Month.Checked(), !year);
                EXPECT_EQ(w.Yearly.Checked(), yearly);
            };
        };
        KeyRun run("caller-form", Lang(), "date field",
                   {
                       K(VK_TAB, "choice 0"),
                       K(VK_TAB, "&Щороку"),
                       K(VK_TAB, "ОК"),
                       K(VK_TAB, "page"),
                       K(VK_ESCAPE, "date field"),
                       Act([&w] { EXPECT_FALSE(IsWindowVisible(w.Page.Handle())); }, "date field"),
                       // A letter in the field is typed there; with Alt it
                       // presses its control.
                       Letter("р", "date field"),
                       Act(checks(false, false), "date field"),
                       Letter("р", "choice 1", {ssAlt}),
                       Act(checks(true, false), "choice 1"),
                       Letter("М", "choice 0"),
                       Letter("щ", "&Щороку"),
                       Act(checks(false, true), "&Щороку"),
                       Letter("Щ", "&Щороку", {ssAlt}),
                       Act(checks(false, false), "&Щороку"),
                       K(VK_TAB, "ОК"),
                       Ends(VK_RETURN),
                   });
        EXPECT_EQ(w.Form.ShowModal(), mrOk);
        EXPECT_TRUE(run.Finish());
    }
    {
        // The caller focused the image button before showing the form.
        CallerForm w;
        KeyRun run("caller-form-focused", Lang(), "ОК",
                   {K(VK_TAB, "page"), K(VK_ESCAPE, "date field"), ShiftTab("ОК"), Ends(VK_RETURN)});
        w.Ok.SetFocus();
        EXPECT_EQ(w.Form.ShowModal(), mrOk);
        EXPECT_TRUE(run.Finish());
    }
    {
        // The form names its first control: that one has the keyboard, not
        // the first in tab order.
        CallerForm w;
        w.Form.ActiveControl = &w.Yearly;
        KeyRun run("caller-form-active", Lang(), "&Щороку", {K(VK_TAB, "ОК"), Ends(VK_RETURN)});
        EXPECT_EQ(w.Form.ShowModal(), mrOk);
        EXPECT_TRUE(run.Finish());
    }
    {
        // The form focuses a control of its own as it shows: the same.
        CallerForm w;
        w.Form.OnShow = [&w](TControl&) { w.Page.SetFocus(); };
        KeyRun run("caller-form-onshow", Lang(), "page", {ShiftTab("ОК"), Ends(VK_RETURN)});
        EXPECT_EQ(w.Form.ShowModal(), mrOk);
        EXPECT_TRUE(run.Finish());
    }
    EXPECT_EQ(errors.Texts, std::vector<AnsiString>{});
}

TEST_P(LibraryWindowKeys, AMonthPageInACallersFormIsTabbedThroughBothWaysAndItsArrowKeysStayInIt)
{
    ClockScope clock(EncodeDateTime(2025, 3, 7, 10, 30));
    CaughtErrors errors;
    CallerForm w;
    KeyRun run("caller-page", Lang(), "date field",
               Joined({{
                   K(VK_TAB, "choice 0"),
                   K(VK_TAB, "&Щороку"),
                   K(VK_TAB, "ОК"),
                   K(VK_TAB, "page"),
                   K(VK_TAB, "left arrow"),
                   K(VK_TAB, "right arrow"),
                   K(VK_TAB, "date field"),
                   ShiftTab("right arrow"),
                   ShiftTab("left arrow"),
                   ShiftTab("page"),
                   ShiftTab("ОК"),
                   ShiftTab("&Щороку"),
                   ShiftTab("choice 0"),
                   ShiftTab("date field"),
                   ShiftTab("right arrow"),
                   ShiftTab("left arrow"),
                   ShiftTab("page"),
               },
               ArrowKeysStayInThePage(),
               {
                   // From the form's button the arrows reach the page, not its arrows.
                   ShiftTab("ОК"),
                   K(VK_RIGHT, "page"),
                   ShiftTab("ОК"),
                   K(VK_LEFT, "&Щороку"),
                   K(VK_TAB, "ОК"),
                   Ends(VK_RETURN),
               }}));
    EXPECT_EQ(w.Form.ShowModal(), mrOk);
    EXPECT_TRUE(run.Finish());
    EXPECT_EQ(errors.Texts, std::vector<AnsiString>{});
    // The arrow keys moved between the arrows and pressed none.
    EXPECT_EQ(w.Page.ShowMonth(), 3);
}

// ---------------------------------------------------- the destination dialog

// The updater's destination dialog as a person meets it: the keyboard in
// the folder list, Tab round the dialog's own order and Shift+Tab back,
// and Enter on a folder opening it as a typed letter does.
TEST_P(LibraryWindowKeys, TheDestinationDialogOpensInTheFolderListTabsInItsOrderAndEnterOpensAFolder)
{
    const bool rus = Lang() == elg_Rus;
    SelDstSetup s(rus ? 1 : 0, 10ull << 30, false);
    ForceDirectories(JoinPath(s.root, "Projects"));
    TFrm_SelDst& d = s.Open();
    d.Prepare(rus ? "Выбор места" : "Вибір місця", "QIR5_3103", 1000);
    const std::vector<AnsiString> order = {"FolderList",
                                           "DriveList",
                                           d.ChkBx_CleanCopy->Caption(),
                                           d.ChkBx_NoAutoSaveFolder->Caption(),
                                           "Ed_NQIRFldr",
                                           "Ed_NQIRLnk",
                                           rus ? "Дальше" : "Далi",
                                           rus ? "Отмена" : "Вiдмiна"};
    std::vector<Press> keys;
    for (size_t i = 1; i <= order.size(); ++i)
        keys.push_back(K(VK_TAB, order[i % order.size()].c_str()));
    for (size_t i = order.size(); i-- > 0;)
        keys.push_back(ShiftTab(order[i].c_str()));
    // The folder below the working one, chosen with an arrow and opened.
    keys.push_back(K(VK_DOWN, "FolderList"));
    keys.push_back(K(VK_RETURN, "FolderList"));
    keys.push_back(ShiftTab(order[7].c_str()));
    keys.push_back(ShiftTab(order[6].c_str()));
    keys.push_back(Ends(VK_RETURN));
    KeyRun run("destination", Lang(), "FolderList", keys);
    EXPECT_TRUE(d.Execute());
    EXPECT_TRUE(run.Finish());
    EXPECT_EQ(d.DestinationFolder(), JoinPath(s.root, "Projects\\QIR5_3103"));
}

// Names typed a key at a time, as a person types them: a blank at the end
// of a word comes before the next letter. The fields show every blank
// typed, and the dialog goes on with the names without their outer blanks.
TEST_P(LibraryWindowKeys, TheDestinationDialogKeepsTheBlanksTypedInItsNames)
{
    struct Row {
        ELang Lang;
        const char* Folder;
        const char* Link;
        const char* FolderUsed;
        const char* LinkUsed;
    } rows[] = {
        {elg_Ukr, "Нова тека 5", "Ярлик нової теки", "Нова тека 5", "Ярлик нової теки"},
        {elg_Ukr, " Нова тека 5 ", "Ярлик 2  ", "Нова тека 5", "Ярлик 2"},
        {elg_Rus, "Новая папка 5", "Ярлык новой папки", "Новая папка 5", "Ярлык новой папки"},
        {elg_Rus, "  Новая папка 5 ", " Ярлык 2 ", "Новая папка 5", "Ярлык 2"},
    };
    const bool rus = Lang() == elg_Rus;
    int n = 0;
    for (const Row& row : rows) {
        if (row.Lang != Lang())
            continue;
        SCOPED_TRACE(row.Folder);
        SelDstSetup s(rus ? 1 : 0, 10ull << 30, false);
        TFrm_SelDst& d = s.Open();
        d.Prepare(rus ? "Выбор места" : "Вибір місця", "QIR5_3103", 1000);
        // What the fields show as the last key leaves them.
        auto shown = [&d, &row, n, this] {
            EXPECT_EQ(WindowTextOf(d.Ed_NQIRFldr->Handle()), row.Folder);
            EXPECT_EQ(WindowTextOf(d.Ed_NQIRLnk->Handle()), row.Link);
            EXPECT_FALSE(EditIsRed(*d.Ed_NQIRFldr));
            EXPECT_FALSE(EditIsRed(*d.Ed_NQIRLnk));
            SaveScreenshot(CaptureWindow(d.Handle()), "keys-destination-names-" + LangName(Lang()) + "-" + IntToStr(n));
        };
        KeyRun run("destination-names", Lang(), "FolderList",
                   Joined({{
                       K(VK_TAB, "DriveList"),
                       K(VK_TAB, d.ChkBx_CleanCopy->Caption().c_str()),
                       K(VK_TAB, d.ChkBx_NoAutoSaveFolder->Caption().c_str()),
                       K(VK_TAB, "Ed_NQIRFldr"),
                   },
                   Typed(row.Folder, "Ed_NQIRFldr"),
                   {K(VK_TAB, "Ed_NQIRLnk")},
                   Typed(row.Link, "Ed_NQIRLnk"),
                   {
                       Act(shown, "Ed_NQIRLnk"),
                       K(VK_TAB, rus ? "Дальше" : "Далi"),
                       Ends(VK_RETURN),
                   }}));
        EXPECT_TRUE(d.Execute());
        EXPECT_TRUE(run.Finish());
        EXPECT_EQ(d.DestinationFolder(), JoinPath(s.root, row.FolderUsed));
        EXPECT_EQ(d.LinkName(), row.LinkUsed);
        ++n;
    }
}

// ---------------------------------------------------------- open and save dialog

AnsiString NameBoxText()
{
    HWND dialog = GetAncestor(KeyTarget(), GA_ROOT);
    wchar_t text[MAX_PATH] = {};
    GetDlgItemTextW(dialog, GetDlgItem(dialog, cmb13) ? cmb13 : edt1, text, MAX_PATH);
    return ToAnsi(text);
}

TEST_P(LibraryWindowKeys, TheOpenDialogTakesANameTypedAtOnce)
{
    auto typing = [](const char* text) {
        return [text] {
            for (const char* c = text; *c; ++c)
                PostMessageW(KeyTarget(), WM_CHAR, WPARAM(*c), 1);
        };
    };
    TempFolder temp;
    WriteFileTree(temp.Path(), {{"start\\", ""}, {"data\\one.txt", "1"}, {"data\\two.txt", "2"}});
    CurrentDirScope cwd(temp / "start");
    TComponent owner;
    TQIRSaveOpen so(&owner, temp / "data\\");
    {
        // The system's dialog, in Wine's tab order (its tool bar and
        // places are no tab stops there).
        KeyRun run("open-dialog", Lang(), "name box",
                   {
                       K(VK_TAB, "type box"),
                       K(VK_TAB, "OK button"),
                       K(VK_TAB, "Cancel button"),
                       K(VK_TAB, "folder box"),
                       K(VK_TAB, "file list"),
                       K(VK_TAB, "name box"),
                       ShiftTab("file list"),
                       K(VK_TAB, "name box"),
                       Act(typing("two.txt"), "name box"),
                       Act([] { EXPECT_EQ(NameBoxText(), "two.txt"); }, "name box"),
                       Ends(VK_RETURN),
                   });
        EXPECT_TRUE(so.OpenDialog("Тексти (*.txt)|*.txt"));
        EXPECT_TRUE(run.Finish());
    }
    EXPECT_TRUE(SameText(so.GetOpenFileNameA(), temp / "data\\two.txt")) << so.GetOpenFileNameA();
    {
        KeyRun run("save-dialog", Lang(), "name box", {Ends(VK_ESCAPE)});
        EXPECT_FALSE(so.SaveDialog("", "rep"));
        EXPECT_TRUE(run.Finish());
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LibraryWindowKeys, ::testing::Values(elg_Ukr, elg_Rus),
                         [](const ::testing::TestParamInfo<ELang>& info) { return LangName(info.param); });

} // namespace
