// The edit-field routines: key filters, number tests, the paste guard, a
// text laid into a memo and taken back, "#" texts exchanged with a memo or
// rich edit, the text after an insertion and the questions before a
// deletion. Controls are real windows on a test form.
#include "Scopes.h"
#include "WindowDriver.h"
#include "controls/Fun_other.h"
#include "messages/Ukeycode.h"
#include "ui/Canvas.h"
#include "ui/Clipboard.h"
#include "ui/Edit.h"
#include "ui/Memo.h"
#include "ui/RichEdit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct KeyCase {
    wchar_t key;
    // The filter's mode. The character '1' is a mode of its own, apart from the number 1.
    char mode;
    // The field's text before the key, used to see whether a separator is already there.
    const wchar_t* text;
    // The key handed back, or 0 when the key is refused.
    uint16_t expected;
};

TEST(CheckKeyW, PassesDigitsAndControlKeysTurnsPointIntoTheSeparatorOnce)
{
    DecimalSeparatorScope sep(',');
    const KeyCase cases[] = {
        {L'7', 1, L"", L'7'},   {L'\b', 2, L"1,2", L'\b'}, {L'\r', 1, L"", L'\r'},
        {L'.', 2, L"12", L','}, {L'.', 2, L"1,2", 0},      {L',', 3, L"12", L','},
        {L'.', 1, L"12", 0},    {L'.', '1', L"12", 0},     {L'a', 2, L"", 0},
        {L'-', 2, L"", 0},
        // Plain mode: every key comes back whole, a character beyond code
        // page 1251 and a Cyrillic letter included.
        {L'a', 0, L"", L'a'},   {L'\x0416', 0, L"", 0x0416}, {L'\x4E2D', 0, L"", 0x4E2D},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(CheckKeyW(c.key, c.mode, c.text), c.expected)
            << "key " << int(c.key) << " mode " << int(c.mode);
}

TEST(CheckKeyW, ReadsTheProcessDecimalSeparator)
{
    DecimalSeparatorScope sep('.');
    // With '.' as the process separator, '.' passes as itself and ',' is refused.
    EXPECT_EQ(CheckKeyW(L'.', 2, L"12"), L'.');
    EXPECT_EQ(CheckKeyW(L'.', 2, L"1.2"), 0);
    EXPECT_EQ(CheckKeyW(L',', 2, L"12"), 0);
}

// An edit, a memo and a rich edit on one form, made once for the tests (a
// window takes seconds to appear under Wine).
struct FieldWindow {
    // Declared before form, so it is constructed before the form initializer builds on it. The
    // controls follow form for the same reason.
    TComponent owner;
    TForm& form;
    TEdit& edit;
    TMemo& memo;
    TRichEdit& rich;
    FieldWindow()
        : form(TestForm(owner, "Fields", 1, 300, 200)),
          edit(TComponent::Make<TEdit>(form, {.Control = {.Parent = &form, .Left = 4, .Top = 4, .Width = 200,
                                                          .Height = 22}})),
          memo(TComponent::Make<TMemo>(form, {.Edit = {.Control = {.Parent = &form, .Left = 4, .Top = 30,
                                                                   .Width = 120, .Height = 80}},
                                              .WordWrap = false})),
          rich(TComponent::Make<TRichEdit>(form, {.Edit = {.Control = {.Parent = &form, .Left = 130, .Top = 30,
                                                                       .Width = 160, .Height = 80}}}))
    {
        form.FinishCreate();
        form.Show();
        PumpFor(50);
    }
    // Built once. Memo width and word wrap are put back on each call because some tests change
    // them: one shrinks the memo to 6 pixels, and mode 4 turns wrapping on.
    static FieldWindow& Get()
    {
        static FieldWindow window;
        window.memo.SetWidth(120);
        window.memo.SetWordWrap(false);
        return window;
    }
    // Selection as start and length, which MinusCheckKeyW and GetEdTxWithDop read from the edit.
    void Field(const char* text, int start, int length)
    {
        edit.SetText(text);
        edit.SetSel(start, length);
    }
};

TEST(MinusCheckKeyW, TakesOneMinusInFrontAndOneSeparator)
{
    DecimalSeparatorScope sep(',');
    FieldWindow& w = FieldWindow::Get();
    struct Case {
        const char* text;
        int start, length;
        wchar_t key;
        char expected;
    } cases[] = {
        {"12", 0, 0, L'-', '-'},  {"12", 1, 0, L'-', 0},
        {"-12", 0, 0, L'-', 0},   // a second minus
        {"-12", 0, 1, L'-', '-'}, // replaces the one there
        {"-12", 0, 3, L'-', '-'}, {"", 0, 0, L'-', '-'},
        {"12", 2, 0, L'.', ','},  {"1,2", 3, 0, L'.', 0}, {"1,2", 3, 0, L',', 0},
        {"12", 1, 0, L'5', '5'},  {"12", 1, 0, L'\b', '\b'}, {"12", 1, 0, L'x', 0},
    };
    for (const Case& c : cases) {
        w.Field(c.text, c.start, c.length);
        EXPECT_EQ(MinusCheckKeyW(c.key, &w.edit), c.expected) << c.text << " at " << c.start << " key " << int(c.key);
    }
}

TEST(CheckText, ReadsTheWholeTextAsANumberOfTheKind)
{
    struct Case {
        const char* text;
        unsigned char kind;
        bool expected;
    } cases[] = {
        {"-12", 1, true},   {"1,5", 1, false}, {"12a", 1, false}, {"", 1, true},   {"-", 1, true},
        {"-1,5", 2, false}, {"1,5", 2, true},  {",", 2, true},    {"-1,5", 3, true}, {"1,2,3", 3, false},
        {"1.5", 3, false},  {"+2", 3, true},   {"x", 0, true},    {"a\nb", 7, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckText(c.text, c.kind), c.expected) << c.text << " kind " << int(c.kind);
}

TEST(FitsKeyFilter, TakesWhatTheKeyFilterOfTheKindCouldType)
{
    DecimalSeparatorScope sep(',');
    struct Case {
        const char* text;
        char kind;
        bool expected;
    } cases[] = {
        {"a b", 0, true}, {"123", 1, true}, {"-1", 1, false}, {"1,5", 1, false}, {"1,5", 2, true},
        {"1,5,", 2, false}, {"-1,5", 2, false}, {"-1,5", 3, true}, {"1-5", 3, false}, {"--1", 3, false},
        {"", 3, true}, {"1.5", 2, false}, {"12", '1', true}, {"1,2", '1', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitsKeyFilter(c.text, c.kind), c.expected) << c.text << " kind " << int(c.kind);
}

// Puts 8-bit text (of the Russian locale) on the clipboard.
struct ClipboardText {
    // Writes at once, so the text is on the clipboard before the next CheckPaste call. Each block
    // of the paste test makes its own.
    explicit ClipboardText(const AnsiString& text)
    {
        TClipboardScope scope(ClipboardOwner());
        EXPECT_TRUE(scope.Opened());
        EXPECT_TRUE(WriteClipboardText(text, 1049));
    }
};

TEST(CheckPaste, GuardsCtrlVAndShiftInsertByTheClipboardText)
{
    const WORD V = 'V';
    const TShiftState ctrl{ssCtrl}, shift{ssShift};
    {
        ClipboardText clip("line one\r\nline two");
        // The third argument is a kind. 0 swallows a guarded paste key, and the key itself lets it
        // through. Plain V and Ctrl+Insert always pass.
        EXPECT_EQ(CheckPaste(V, ctrl, 0), 0);
        EXPECT_EQ(CheckPaste(V, ctrl, 3), V);
        EXPECT_EQ(CheckPaste(VK_INSERT, shift, 0), 0);
        EXPECT_EQ(CheckPaste(V, {}, 0), V) << "a plain V is no paste";
        EXPECT_EQ(CheckPaste(VK_INSERT, ctrl, 0), VK_INSERT) << "Ctrl+Insert copies";
    }
    {
        ClipboardText clip("\xCA\xE8\xBF\xE2"); // Київ
        EXPECT_EQ(CheckPaste(V, ctrl, 0), V);
        EXPECT_EQ(CheckPaste(V, ctrl, 1), 0);
    }
    {
        ClipboardText clip("-12,5");
        // "-12,5" is refused for kind 1 but let through for kinds 2 and 3. Shift+Insert is guarded
        // like Ctrl+V.
        EXPECT_EQ(CheckPaste(V, ctrl, 1), 0);
        EXPECT_EQ(CheckPaste(V, ctrl, 2), V) << "a sign is allowed here";
        EXPECT_EQ(CheckPaste(VK_INSERT, shift, 2), VK_INSERT);
    }
}

TEST(GetEdTxWithDop, ReplacesTheSelectionOrInsertsAtTheCaret)
{
    FieldWindow& w = FieldWindow::Get();
    struct Case {
        const char* text;
        int start, length;
        const char* result;
    } cases[] = {
        {"abcd", 1, 2, "aXd"}, {"abcd", 0, 4, "X"}, {"abcd", 4, 0, "abcdX"}, {"abcd", 0, 0, "Xabcd"}, {"", 0, 0, "X"},
    };
    for (const Case& c : cases) {
        w.Field(c.text, c.start, c.length);
        EXPECT_EQ(GetEdTxWithDop(&w.edit, "X"), c.result) << c.text;
    }
}

TEST(TextToMemo, LaysTheTextOutAtTheMemoWidthAndAddsAScrollBarWhenItIsTaller)
{
    FieldWindow& w = FieldWindow::Get();
    TCanvas canvas = TCanvas::ForWindow(w.form.Handle());
    // A separate canvas takes the memo's font, so the line height matches the memo's text and the
    // canvas passed in is left as it was.
    const int line = [&] {
        TCanvas c = TCanvas::ForWindow(w.form.Handle());
        c.Font = w.memo.Font();
        return c.TextHeight("\xC9Q\xD9");
    }();

    // The height returned is the number of lines times the line height: two lines here.
    EXPECT_EQ(TextToMemo("one#two", &canvas, &w.memo, 1), 2 * line);
    EXPECT_EQ(w.memo.Lines().Count(), 2);
    EXPECT_EQ(w.memo.Lines()[0], "one#") << "word-wise mode 1 keeps the break at the end of its line";
    EXPECT_EQ(w.memo.ScrollBars(), ssNone);

    // Mode 3 drops the '#' where mode 1 keeps it at the end of the line.
    EXPECT_EQ(TextToMemo("one#two", &canvas, &w.memo, 3), 2 * line);
    EXPECT_EQ(w.memo.Lines()[0], "one");

    const AnsiString tall = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho "
                            "sigma tau upsilon phi chi psi omega";
    // Text taller than the memo makes it show a vertical scroll bar, both as the property and as
    // the window's style bit.
    const int height = TextToMemo(tall, &canvas, &w.memo, 1);
    EXPECT_EQ(w.memo.ScrollBars(), ssVertical);
    EXPECT_GT(height, w.memo.Height() - 5);
    EXPECT_GT(w.memo.Lines().Count(), 4);
    EXPECT_TRUE(GetWindowLongW(w.memo.Handle(), GWL_STYLE) & WS_VSCROLL);

    // Empty text gives height 0 and an empty memo.
    EXPECT_EQ(TextToMemo("", &canvas, &w.memo, 1), 0);
    EXPECT_EQ(w.memo.Text(), "");
}

TEST(TextToMemo, AMemoNarrowerThanALetterGetsOneEmptyLine)
{
    FieldWindow& w = FieldWindow::Get();
    w.memo.SetWidth(6);
    TCanvas canvas = TCanvas::ForWindow(w.form.Handle());
    // A memo narrower than any letter still reports a positive height but holds no text.
    EXPECT_GT(TextToMemo("words", &canvas, &w.memo, 1), 0);
    EXPECT_EQ(w.memo.Text(), "");
}

TEST(TextToMemo, ModeFourLetsTheMemoWrapTheWholeText)
{
    FieldWindow& w = FieldWindow::Get();
    TCanvas canvas = TCanvas::ForWindow(w.form.Handle());
    const AnsiString text = "a long line that the memo wraps by itself, # kept";
    // Mode 4 turns on the memo's own wrapping and stores the text unchanged, '#' included.
    EXPECT_GT(TextToMemo(text, &canvas, &w.memo, 4), 0);
    EXPECT_TRUE(w.memo.WordWrap());
    EXPECT_EQ(w.memo.Text(), text);
    EXPECT_GT(w.memo.LineCount(), 1);
}

TEST(TextFromMemo, JoinsLinesWithBlanksAndCutsTheEnd)
{
    FieldWindow& w = FieldWindow::Get();
    AnsiString text;
    // Lines separated by CR LF are joined with one blank, and the trailing blank line is cut: "ab
    // cd".
    w.memo.SetText("ab\r\ncd\r\n ");
    TextFromMemo(&w.memo, text);
    EXPECT_EQ(text, "ab cd");
    // Here the bare LF and the trailing tab and blank disappear, leaving "ab".
    w.memo.SetText("a\nb\t ");
    TextFromMemo(&w.memo, text);
    EXPECT_EQ(text, "ab");
}

TEST(RichEditText, HashesBreakLinesBothWays)
{
    FieldWindow& w = FieldWindow::Get();
    for (TCustomMemo* m : {static_cast<TCustomMemo*>(&w.memo), static_cast<TCustomMemo*>(&w.rich)}) {
        // With true, '#' becomes a line break, and reading back with true turns breaks into '#'
        // again. Reading with false joins the lines with nothing between them.
        TxtToRichEdit("a#b", m, true);
        ASSERT_EQ(m->Lines().Count(), 2);
        EXPECT_EQ(m->Lines()[1], "b");
        EXPECT_EQ(RichEditToTxt(m, true), "a#b");
        EXPECT_EQ(RichEditToTxt(m, false), "ab");
        // With false, the '#' stays in one line, yet reading back still gives "a#b".
        TxtToRichEdit("a#b", m, false);
        EXPECT_EQ(m->Lines().Count(), 1);
        EXPECT_EQ(RichEditToTxt(m, true), "a#b");
    }
}

struct Asked {
    int n;
    AnsiString args;
};
// Each question asked, in order: its number and the text passed with it.
std::vector<Asked> g_asked;
// Index 0 answers FieldOutSel and index 1 answers FieldOutSelRepeat.
bool g_answers[2];
struct QuestionSeams {
    // Initialized before the constructor body replaces the handlers, so the destructor can put the
    // originals back.
    TFieldQuestion sel = FieldOutSel, repeat = FieldOutSelRepeat;
    QuestionSeams(bool first, bool second)
    {
        g_asked.clear();
        g_answers[0] = first;
        g_answers[1] = second;
        // Capture-less lambdas, so the questions and answers go through the globals.
        FieldOutSel = [](const AnsiString& a, int n) {
            g_asked.push_back({n, a});
            return g_answers[0];
        };
        FieldOutSelRepeat = [](const AnsiString& a, int n) {
            g_asked.push_back({n, a});
            return g_answers[1];
        };
    }
    ~QuestionSeams()
    {
        FieldOutSel = sel;
        FieldOutSelRepeat = repeat;
    }
};

TEST(CanDelLine, AsksTwiceAndStopsAtTheFirstNo)
{
    struct Case {
        const char* text;
        int n;
        bool skip, first, second, result;
        std::vector<int> asked;
    } cases[] = {
        {"", 0, true, false, false, true, {}},
        {"", 0, false, true, false, true, {2}},
        {"", 0, false, false, true, false, {2}},
        {"line", 0, false, true, true, true, {2, 5}},
        {"line", 0, false, true, false, false, {2, 5}},
        {"line", 640, true, false, true, true, {640}},
    };
    for (const Case& c : cases) {
        QuestionSeams seams(c.first, c.second);
        EXPECT_EQ(CanDelLine(c.text, c.n, c.skip), c.result) << c.text << " " << c.n;
        std::vector<int> asked;
        for (const Asked& a : g_asked)
            asked.push_back(a.n);
        EXPECT_EQ(asked, c.asked);
        // The last question asked is expected to carry the line's text.
        if (asked.size() == 2 || (c.skip && !asked.empty())) {
            EXPECT_EQ(g_asked.back().args, c.text);
        }
    }
}

} // namespace
