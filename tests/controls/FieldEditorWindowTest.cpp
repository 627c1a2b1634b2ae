// The in-place field editor as a real window laid over a cell of a form,
// used as a person would: typing into it (keys posted to the focused
// control), Backspace, Enter, Esc, Ctrl+V and Shift+Insert, and the
// validator loops of both entry points. What the field shows and what the
// caller gets back are read. Pictures of the edit, the memo and the
// choice grid are kept.
#include "Scopes.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "controls/Ed_Rk.h"
#include "controls/Fun_other.h"
#include "messages/Fun_math.h"
#include "messages/Ukeycode.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"
#include "ui/Edit.h"
#include "ui/Memo.h"
#include "ui/MenuItem.h"
#include "ui/StringGrid.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace {

// Holds the message numbers reported through FieldOutErr while a run is open. Each EditorRun
// clears it, so a test compares only the messages of its own run.
std::vector<int> g_errors;

// The caller's form, made once for the tests (a window takes seconds to
// appear under Wine).
TForm& CallerForm()
{
    // Function-local statics, so the form is built, finished and shown only on the first call, and
    // every later test reuses the same window. The owner is declared first so it already exists
    // when the lambda builds the form on it.
    static TComponent owner;
    static TForm& form = [] () -> TForm& {
        TForm& f = TestForm(owner, "Cells", 2, 320, 160);
        f.FinishCreate();
        f.Show();
        // Lets the new window handle its pending messages before any test reads its handle or
        // coordinates.
        PumpFor(50);
        return f;
    }();
    return form;
}

// A run of the editor over a cell of the caller's form; each modal
// showing of the editor runs the next pass of the test.
struct EditorRun {
    using Pass = std::function<void(TEditRk&)>;
    // The shared caller form. The run never destroys it.
    TForm& form;
    // Consumed front first, one pass per modal showing. Thens queued in order A, B are therefore
    // run by the first and second showing.
    std::deque<Pass> passes;
    // Counts every modal showing, including those closed with mrCancel because no pass was left.
    int shown = 0;
    // The member initializer runs before the constructor body replaces FieldOutErr, so this holds
    // the previous handler, which the destructor puts back.
    TFieldError savedErr = FieldOutErr;

    EditorRun() : form(CallerForm())
    {
        g_errors.clear();
        // A capture-less lambda, so it can only record into the global vector.
        FieldOutErr = [](const AnsiString&, int n) { g_errors.push_back(n); };
        // For any modal form that is not the editor, or once the queue is empty, the hook sets
        // ModalResult to mrCancel. The form then closes by itself instead of waiting for input
        // that no pass will give.
        Application->OnModalShown = [this](TForm& f) {
            ++shown;
            auto* editor = dynamic_cast<TEditRk*>(&f);
            if (!editor || passes.empty()) {
                f.ModalResult = mrCancel;
                return;
            }
            // The pass is taken off the queue before it runs. A showing it starts itself then gets
            // the next pass, not this one again.
            Pass pass = std::move(passes.front());
            passes.pop_front();
            pass(*editor);
        };
    }
    ~EditorRun()
    {
        // The hook captures this, so it is removed before the run goes away.
        Application->OnModalShown = nullptr;
        FieldOutErr = savedErr;
    }
    EditorRun& Then(Pass pass)
    {
        passes.push_back(std::move(pass));
        return *this;
    }
    // A cell of the form in screen coordinates, height rows high.
    POINT TopLeft() const
    {
        // A fixed client point of the form, turned into screen coordinates, because the editor's
        // corners are given in screen coordinates.
        POINT p{20, 30};
        ClientToScreen(form.Handle(), &p);
        return p;
    }
    POINT BottomRight(int height = 24) const
    {
        POINT p = TopLeft();
        // The cell is 220 pixels wide. The default height of 24 suits the one-line edit, and the
        // memo and grid tests pass 90 or 100.
        return {p.x + 220, p.y + height};
    }
};

// Keys as the keyboard gives them to the focused control: a key down (with
// the modifiers held while it is handled) or typed characters.
void Key(WORD vk, TShiftState mods = {}) { PressKeyHeld(GetFocus(), vk, mods); }

void Type(const AnsiString& text)
{
    // Each UTF-16 unit is posted as WM_CHAR with repeat count 1 to whatever control has focus.
    // Posting queues the characters in order, and PumpFor then lets them be handled before the
    // caller reads the field.
    const WideString wide = ToWide(text);
    for (wchar_t c : wide)
        PostMessageW(GetFocus(), WM_CHAR, c, 1);
    PumpFor(60);
}

AnsiString Shown(const TEdit& edit) { return edit.Text(); }

void PutOnClipboard(const AnsiString& text)
{
    TClipboardScope scope(ClipboardOwner());
    // ASSERT_* in a void function returns early, so a failed open skips the write.
    ASSERT_TRUE(scope.Opened());
    ASSERT_TRUE(WriteClipboardText(text, 1049));
}

TEST(FieldEditor, ANumberFieldTakesDigitsOneSeparatorAndBackspaceAndRefusesATrailingComma)
{
    // With ',' as the process separator, a typed '.' is expected to appear as ','.
    DecimalSeparatorScope sep(',');
    EditorRun run;
    AnsiString seen;
    run.Then([&](TEditRk& ed) {
        EXPECT_TRUE(ed.vEdit->Focused());
        // The field opens on "7" with all of it selected. '1' replaces it, '.' becomes ',', and
        // 'x' and '-' are refused, giving "12,5". Backspace then leaves "12,".
        Type("12.5x-");
        seen = Shown(*ed.vEdit);
        SaveScreenshot(CaptureWindow(ed.Handle()), "field_editor_number");
        Key(VK_BACK);
        Key(VK_RETURN); // "12," is refused with message 22
        EXPECT_EQ(Shown(*ed.vEdit), "12,");
        EXPECT_TRUE(ed.IsModal() && ed.ModalResult == mrNone) << "the editor stays open";
        // After the refusal the editor is still open on "12,". Adding '3' makes "12,3", which
        // Enter accepts.
        Type("3");
        Key(VK_RETURN);
    });
    AnsiString text = "7";
    EXPECT_TRUE(uEditField(&run.form, text, 3, false, run.TopLeft(), run.BottomRight(), {}, nullptr, nullptr));
    EXPECT_EQ(seen, "12,5") << "the first digit replaced the selected text; x and - were refused";
    EXPECT_EQ(text, "12,3");
    EXPECT_EQ(g_errors, std::vector<int>{22});
    // The global editor pointer is expected to be cleared once the editor has closed.
    EXPECT_EQ(EditRk, nullptr);
}

TEST(FieldEditor, TheSignFlagLetsAMinusInFrontOnce)
{
    DecimalSeparatorScope sep(',');
    // Both types get the same keys with the sign flag set. Type 12 keeps one leading minus and the
    // comma: "-4,5". Type 5 keeps neither: "45".
    for (int type : {12, 5}) {
        EditorRun run;
        run.Then([](TEditRk& ed) {
            Type("-");
            // Moves the caret in front of the minus just typed, so the second '-' would be a
            // second sign in front and is refused.
            ed.vEdit->SetSel(0, 0);
            Type("-");
            Key(VK_END);
            Type("4.5");
            Key(VK_RETURN);
        });
        AnsiString text;
        EXPECT_TRUE(uEditField(&run.form, text, type, true, run.TopLeft(), run.BottomRight(), {}, nullptr, nullptr));
        EXPECT_EQ(text, type == 5 ? "45" : "-4,5") << "type " << type;
    }
}

// A number field of each kind, opened on a text with the caret at a place
// (-1: the whole text selected, as the editor opens).
struct NumberField {
    // Passed to uEditField as the field's kind.
    TypeField type;
    bool sign;
    // The caller's text the editor opens on.
    const char* original;
    int caret;
    // Characters typed after the caret is placed.
    const char* keys;
};

void PlaceCaret(TEditRk& ed, int caret)
{
    // A caret at 0 or beyond collapses the selection there. -1 leaves the whole-text selection the
    // editor opened with, so the first typed character replaces it.
    if (caret >= 0)
        ed.vEdit->SetSel(caret, 0);
}

TEST(FieldEditor, ANumberFieldTakesTheSameKeysWhateverTheProcessSeparator)
{
    const struct Case {
        NumberField field;
        const char* expected;
    } cases[] = {
        {{3, false, "1250,5", 6, "7.9"}, "1250,579"}, // a second separator is refused, typed as '.' or ','
        {{3, false, "1250,5", 6, "7,9"}, "1250,579"},
        {{9, false, "", -1, "12.5"}, "12,5"},
        {{12, true, "", -1, "-3,4"}, "-3,4"},
        {{12, true, "7", -1, "-0.25"}, "-0,25"},
    };
    // The same cases run under both process separators. The expected text always holds ',',
    // whichever separator is set.
    for (char separator : {',', '.'}) {
        for (const Case& c : cases) {
            // Declared inside the loop, so the separator is put back after each case.
            DecimalSeparatorScope sep(separator);
            EditorRun run;
            run.Then([&](TEditRk& ed) {
                PlaceCaret(ed, c.field.caret);
                Type(c.field.keys);
                Key(VK_RETURN);
            });
            AnsiString text = c.field.original;
            EXPECT_TRUE(uEditField(&run.form, text, c.field.type, c.field.sign, run.TopLeft(), run.BottomRight(),
                                   {}, nullptr, nullptr));
            const auto where = ::testing::Message() << "process separator '" << separator << "', "
                                                    << c.field.original << " + " << c.field.keys;
            EXPECT_EQ(text, c.expected) << where;
            EXPECT_TRUE(g_errors.empty()) << where;
            // Whatever comes back must be readable by the program's number reader under the
            // current separator.
            EXPECT_NO_THROW(DStrToFloat(text)) << where;
        }
        // A pasted point becomes the same comma.
        DecimalSeparatorScope sep(separator);
        EditorRun run;
        run.Then([](TEditRk&) {
            // Filled inside the pass, while the editor is open. Ctrl+V then replaces the empty,
            // selected text, and the point comes out as ','.
            PutOnClipboard("2.5");
            Key('V', {ssCtrl});
            Key(VK_RETURN);
        });
        AnsiString text;
        EXPECT_TRUE(uEditField(&run.form, text, 3, false, run.TopLeft(), run.BottomRight(), {}, nullptr, nullptr));
        EXPECT_EQ(text, "2,5") << "pasted, process separator '" << separator << "'";
    }
}

TEST(FieldEditor, ANumberFieldNeverHandsBackATextItsNumberReaderCannotRead)
{
    const struct Case {
        NumberField field;
        bool bySave; // the menu item "Зберегти" (a double click) instead of the edit's Enter
        const char* refused;
    } cases[] = {
        {{12, true, "-12", 0, "5"}, false, "5-12"},  // a digit typed in front of the sign
        {{3, false, "1.5", 1, ","}, false, "1,.5"},  // the caller's point, then a comma
        {{3, false, "1.5", -1, ""}, false, "1.5"},   // the caller's point, handed back unchanged
        {{3, false, "1.5", 3, "0"}, true, "1.50"},
        {{9, false, ",", -1, ""}, true, ","},        // unchanged: no trailing-separator message here
    };
    for (const Case& c : cases) {
        // With '.' as the separator, texts holding the caller's point are still refused on accept.
        // Each case gets message 26, stays open, and is then left with Esc.
        DecimalSeparatorScope sep('.'); // as a process has it before any number routine ran
        EditorRun run;
        AnsiString shown;
        bool stayedOpen = false;
        // For example "-12" with the caret at 0 and '5' typed shows "5-12". The key filter let the
        // digit in, but the check on accept refuses the whole text.
        run.Then([&](TEditRk& ed) {
            PlaceCaret(ed, c.field.caret);
            Type(c.field.keys);
            if (c.bySave)
                ed.MYes->Click();
            else
                Key(VK_RETURN);
            // Gives the refusal time to be handled before the field and the modal state are read.
            PumpFor(30);
            shown = Shown(*ed.vEdit);
            stayedOpen = ed.IsModal() && ed.ModalResult == mrNone;
            // Esc cancels, so uEditField returns false and the caller's text is left as it was.
            Key(VK_ESCAPE);
        });
        AnsiString text = c.field.original;
        EXPECT_FALSE(uEditField(&run.form, text, c.field.type, c.field.sign, run.TopLeft(), run.BottomRight(), {},
                                nullptr, nullptr))
            << c.refused;
        EXPECT_EQ(shown, c.refused);
        EXPECT_TRUE(stayedOpen) << c.refused;
        EXPECT_EQ(g_errors, std::vector<int>{26}) << c.refused;
        EXPECT_EQ(text, c.field.original);
    }
}

TEST(FieldEditor, AValidatorThatRefusesOnceShowsTheEditorAgain)
{
    struct Case {
        TypeField type;
        const char* shownAgain; // what the second showing holds
    } cases[] = {{0, "first"}, {14, "bad"}};
    for (const Case& c : cases) {
        EditorRun run;
        AnsiString again;
        run.Then([](TEditRk&) {
            Type("bad");
            Key(VK_RETURN);
        });
        run.Then([&](TEditRk& ed) {
            again = Shown(*ed.vEdit);
            Type("good");
            Key(VK_RETURN);
        });
        std::vector<AnsiString> asked;
        std::vector<int> kinds;
        // Returns false on its first call and true on later calls. It records each text and kind,
        // and both kinds are expected to be 0.
        TEdValidateEvent validate = [&](char& kind, AnsiString& text, void*) {
            asked.push_back(text);
            kinds.push_back(kind);
            return asked.size() > 1;
        };
        AnsiString text = "first";
        EXPECT_TRUE(uEditField(&run.form, text, c.type, false, run.TopLeft(), run.BottomRight(), validate, nullptr,
                               nullptr));
        // Two showings: one for the refused "bad", one for "good".
        EXPECT_EQ(run.shown, 2);
        EXPECT_EQ(again, c.shownAgain) << "type " << c.type;
        EXPECT_EQ(asked, (std::vector<AnsiString>{"bad", "good"}));
        EXPECT_EQ(kinds, (std::vector<int>{0, 0}));
        EXPECT_EQ(text, "good");
    }
}

// Doubles as the index into g_results: 0 on the first call, 1 on later ones.
bool g_refusedOnce = false;
int g_results[2];
// A plain validator. data points to the test's call counter. It records the editor's EdResult on
// each call, or -1 when no editor exists.
bool RefuseOnce(char& kind, AnsiString& text, void* data)
{
    *static_cast<int*>(data) += 1;
    g_results[g_refusedOnce] = EditRk ? EditRk->EdResult : -1;
    // std::exchange returns the old flag, so the first call always refuses. Later calls accept
    // only the text "Q1".
    return std::exchange(g_refusedOnce, true) && text == "Q1";
}

TEST(FieldEditor, ACodeFieldMakesACyrillicFirstLetterLatinAndAsksItsPlainValidator)
{
    EditorRun run;
    AnsiString typed;
    run.Then([&](TEditRk& ed) {
        Type("\xC9\xE9" "1"); // Йй1
        typed = Shown(*ed.vEdit);
        // Clears the field so the next typed letter is again the first one.
        ed.vEdit->SetText("");
        Type("\xE9" "1"); // й1
        Key(VK_RETURN);
    });
    run.Then([](TEditRk& ed) {
        EXPECT_EQ(Shown(*ed.vEdit), "Q1") << "the code field shows what was entered";
        // Accepting the shown "Q1" unchanged makes the second call see EdResult 1, where the first
        // call, after typing, saw 2.
        Key(VK_RETURN); // unchanged this time
    });
    g_refusedOnce = false;
    int calls = 0;
    AnsiString text = "A";
    // Passed as the event, but the plain validator is expected to be the one asked.
    TEdValidateEvent unused = [](char&, AnsiString&, void*) {
        ADD_FAILURE() << "the plain function comes first";
        return true;
    };
    EXPECT_TRUE(uInputPO_ZVR(&run.form, text, run.TopLeft(), run.BottomRight(), unused, &calls, RefuseOnce));
    EXPECT_EQ(typed, "Q\xE9" "1") << "only the first letter turns";
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(g_results[0], 2);
    EXPECT_EQ(g_results[1], 1) << "accepted unchanged";
    EXPECT_EQ(text, "Q1");
}

TEST(FieldEditor, EscapeAndTheMenuItemCancelAndLeaveTheTextAlone)
{
    for (bool byMenu : {false, true}) {
        EditorRun run;
        // The menu item MNo and Esc are expected to behave alike: false comes back and the text is
        // untouched.
        run.Then([byMenu](TEditRk& ed) {
            Type("changed");
            if (byMenu)
                ed.MNo->Click();
            else
                Key(VK_ESCAPE);
        });
        AnsiString text = "kept";
        EXPECT_FALSE(uEditField(&run.form, text, 0, false, run.TopLeft(), run.BottomRight(), {}, nullptr, nullptr));
        EXPECT_EQ(text, "kept");
    }
}

TEST(FieldEditor, PasteInsertsWhatTheFieldsFilterTakesAndLeavesTheClipboardAlone)
{
    DecimalSeparatorScope sep(',');
    EditorRun run;
    std::vector<AnsiString> steps;
    AnsiString clipboardAfter;
    run.Then([&](TEditRk& ed) {
        PutOnClipboard("12.5\r\n");
        // The point becomes ',' and the trailing CR LF is dropped. The pasted text replaces the
        // selected "7", giving "12,5".
        Key('V', {ssCtrl}); // replaces the selected "7"
        steps.push_back(Shown(*ed.vEdit));
        clipboardAfter = Clipboard2Text(true);
        // "ab" holds nothing the field takes, so the text stays "12,5".
        PutOnClipboard("ab");
        Key('V', {ssCtrl});
        steps.push_back(Shown(*ed.vEdit));
        PutOnClipboard("3");
        // Shift+Insert inserts at the caret, after the 5, giving "12,53".
        Key(VK_INSERT, {ssShift});
        steps.push_back(Shown(*ed.vEdit));
        PutOnClipboard("1,1");
        Key(VK_INSERT, {ssShift}); // a second separator
        steps.push_back(Shown(*ed.vEdit));
        PutOnClipboard("-1");
        ed.vEdit->SetSel(0, 0);
        // Ctrl+V with the caret at 0 and "-1" on the clipboard leaves the text as it was.
        Key('V', {ssCtrl}); // no sign in this field
        steps.push_back(Shown(*ed.vEdit));
        Key(VK_RETURN);
    });
    AnsiString text = "7";
    EXPECT_TRUE(uEditField(&run.form, text, 3, false, run.TopLeft(), run.BottomRight(), {}, nullptr, nullptr));
    EXPECT_EQ(steps, (std::vector<AnsiString>{"12,5", "12,5", "12,53", "12,53", "12,53"}));
    EXPECT_EQ(clipboardAfter, "12.5\r\n") << "the user's clipboard is left as it was";
    EXPECT_EQ(text, "12,53");
}

TEST(FieldEditor, ThePopupMenuOffersPasteOnlyForTextTheFieldTakes)
{
    DecimalSeparatorScope sep(',');
    EditorRun run;
    std::vector<bool> pasteEnabled, copyEnabled;
    run.Then([&](TEditRk& ed) {
        for (const char* clip : {"42", "4x"}) {
            PutOnClipboard(clip);
            // Calls the popup handler directly, as opening the menu would, so the items' enabled
            // state is computed for the current clipboard.
            ed.PMPopup(*ed.PM);
            pasteEnabled.push_back(ed.mPaste->Enabled());
            copyEnabled.push_back(ed.mCopy->Enabled());
            // Collapses the selection after the one character "5". The second round has nothing
            // selected, so Copy is disabled, and "4x" disables Paste.
            ed.vEdit->SetSel(1, 0);
        }
        PutOnClipboard("9");
        ed.PMPopup(*ed.PM);
        // "9" is pasted at the caret after "5", giving "59".
        ed.mPaste->Click();
        Key(VK_RETURN);
    });
    AnsiString text = "5";
    EXPECT_TRUE(uEditField(&run.form, text, 5, false, run.TopLeft(), run.BottomRight(), {}, nullptr, nullptr));
    EXPECT_EQ(pasteEnabled, (std::vector<bool>{true, false}));
    EXPECT_EQ(copyEnabled, (std::vector<bool>{true, false})) << "copy needs a selection";
    EXPECT_EQ(text, "59");
}

// A memo text with more than 100 lines, a line that wraps at a comma and a
// break at the end of a line: every rule of the old line layout would
// change it.
AnsiString LongMemoText()
{
    // '#' ends a line. The first line is long enough to wrap at a comma, and 120 more lines each
    // end in two blanks before '#', making 121 lines in all.
    AnsiString text = "alpha,beta,gamma,delta,epsilon,zeta,eta,theta,iota,kappa#";
    for (int i = 1; i <= 120; ++i)
        text += "line " + std::to_string(i) + "  with two blanks#";
    // The trailing blanks at the very end must survive too.
    return text + "end  ";
}

TEST(FieldEditor, AnUntouchedMemoComesBackUnchangedAndNotMarkedChanged)
{
    EditorRun run;
    int result = -1;
    run.Then([&](TEditRk& ed) {
        EXPECT_TRUE(ed.vMemo->Visible());
        SaveScreenshot(CaptureWindow(ed.Handle()), "field_editor_memo");
        Key(VK_RETURN);
    });
    TEdValidateEvent validate = [&](char&, AnsiString&, void*) {
        result = EditRk->EdResult;
        return true;
    };
    const AnsiString original = LongMemoText();
    AnsiString text = original;
    // Type 1 with a 90-pixel cell opens the memo. Enter accepts untouched, and the validator is
    // expected to read EdResult 1.
    EXPECT_TRUE(uEditField(&run.form, text, 1, false, run.TopLeft(), run.BottomRight(90), validate, nullptr,
                           nullptr));
    EXPECT_EQ(text, original);
    EXPECT_EQ(result, 1);
}

TEST(FieldEditor, AnEditedMemoKeepsItsBreaksAndAddsNothingAtAWrap)
{
    EditorRun run;
    run.Then([](TEditRk&) {
        // Ctrl+End puts the caret after "end  ", so the text comes back as the original plus "!",
        // with its breaks and blanks unchanged.
        Key(VK_END, {ssCtrl});
        Type("!");
        Key(VK_RETURN, {ssCtrl}); // accepts in a memo that does not wrap by request
    });
    const AnsiString original = LongMemoText();
    AnsiString text = original;
    EXPECT_TRUE(uEditField(&run.form, text, 1, false, run.TopLeft(), run.BottomRight(90), {}, nullptr, nullptr));
    EXPECT_EQ(text, original + "!");
}

TEST(FieldEditor, AMemoTakesCyrillicTypedAndPastedAndHandsItBack)
{
    // The typed text and the pasted one each begin the memo's text with
    // one of the letters "д", "е", "ж", "з".
    const struct Case {
        const char* language;
        AnsiString typed, pasted, back;
    } cases[] = {
        {"ukr", "до зими: ґанок, їжак, єнот", "жовтень", "жовтень — до зими: ґанок, їжак, єнот"},
        {"rus", "ещё: ёжик, съезд, эхо", "зима", "зима — ещё: ёжик, съезд, эхо"},
    };
    for (const Case& c : cases) {
        EditorRun run;
        AnsiString typed;
        run.Then([&](TEditRk& ed) {
            // Typed through WM_CHAR as UTF-16. The whole selected "first" is replaced, so the memo
            // holds exactly the typed text.
            Type(c.typed); // replaces the selected text
            typed = ed.vMemo->Text();
            // Ctrl+Home puts the pasted text and the dash in front of the typed text, giving the
            // expected "back" value.
            Key(VK_HOME, {ssCtrl});
            PutOnClipboard(c.pasted);
            Key('V', {ssCtrl});
            Type(" — ");
            SaveScreenshot(CaptureWindow(ed.Handle()), AnsiString("field_editor_memo_cyrillic_") + c.language);
            Key(VK_RETURN, {ssCtrl});
        });
        AnsiString text = "first";
        EXPECT_TRUE(uEditField(&run.form, text, 1, false, run.TopLeft(), run.BottomRight(90), {}, nullptr, nullptr))
            << c.language;
        EXPECT_EQ(typed, c.typed) << c.language;
        EXPECT_EQ(text, c.back) << c.language;
    }
}

TEST(FieldEditor, TheChoiceGridPaintsItsRowsAndTakesTheChosenOne)
{
    EditorRun run;
    // The editor is made on the form and driven directly, not through uEditField. The test
    // destroys it at the end.
    TEditRk& ed = TComponent::Make<TEditRk>(run.form);
    TStringList list;
    // Each row's object is a colour, which the test later looks for in that row's band.
    list.AddObject("first", intptr_t(RGB(255, 0, 0)));
    list.AddObject("second", intptr_t(RGB(0, 128, 0)));
    list.AddObject("third", intptr_t(RGB(0, 0, 255)));
    // Kind 2 shows the choice grid for the list, here 100 pixels high.
    ed.Init(2, 0, run.TopLeft(), run.BottomRight(100), "", &run.form.Font(), &list);
    int currentRowPixels = 0, redText = 0, greenText = 0;
    bool copyShown = true;
    run.Then([&](TEditRk& e) {
        PumpFor(50);
        const WindowPixels picture = CaptureWindow(e.Handle());
        SaveScreenshot(picture, "field_editor_choices");
        // Assumes rows 24 pixels tall from the top. The first row is counted against the
        // current-row colour and red, and the second against green.
        currentRowPixels = picture.Count(RGB(114, 138, 222), RECT{0, 0, picture.Width, 24});
        redText = picture.Count(RGB(255, 0, 0), RECT{0, 0, picture.Width, 24});
        greenText = picture.Count(RGB(0, 128, 0), RECT{0, 24, picture.Width, 48});
        // In the choice grid, Copy and Paste are expected to be hidden.
        copyShown = e.mCopy->Visible() || e.mPaste->Visible();
        // Down moves from the first row to the second. Enter takes it, so EdText is "second" and
        // EdResult is 2.
        Key(VK_DOWN);
        Key(VK_RETURN);
    });
    ed.ShowModal();
    EXPECT_GT(currentRowPixels, 100) << "the current row is on its colour";
    EXPECT_GT(redText, 5);
    EXPECT_GT(greenText, 5);
    EXPECT_FALSE(copyShown);
    EXPECT_EQ(ed.EdText, "second");
    EXPECT_EQ(ed.EdResult, 2);
    run.form.DestroyComponent(&ed);
}

TEST(ZvrLatinLetter, MapsEveryCyrillicLetterToTheLatinOnItsKey)
{
    const struct {
        char from, to;
    } cases[] = {{'\xC9', 'Q'}, {'\xE9', 'Q'}, {'\xD4', 'A'}, {'\xFF', 'Z'}, {'\xB2', 'S'}, {'\xB3', 'S'},
                 {'\xDB', 'S'}, {'\xDC', 'M'}, {'A', 0},      {'1', 0},      {'\xDA', 0} /* Ъ */};
    for (const auto& c : cases)
        EXPECT_EQ(ZvrLatinLetter(c.from), c.to) << int(static_cast<unsigned char>(c.from));
}

} // namespace
