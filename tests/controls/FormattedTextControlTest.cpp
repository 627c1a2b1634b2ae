// The formatted-text control in a real window: its five texts in both
// languages as a person sees them (screenshots kept), the height it takes
// when aligned to the top, the click that switches between wrapped and
// single-line display, its format objects, a text set before it has a
// window, and what its painting puts into a bitmap.
#include "Scopes.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "controls/NZText.h"
#include "ui/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool Inked(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 160; }

// The rectangle that holds every dark pixel of the area; empty when none.
RECT InkBox(const WindowPixels& p, RECT area)
{
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = std::max(0, int(area.top)); y < std::min(p.Height, int(area.bottom)); ++y)
        for (int x = std::max(0, int(area.left)); x < std::min(p.Width, int(area.right)); ++x)
            if (Inked(p.At(x, y))) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    if (box.left > box.right)
        return RECT{};
    return box;
}

int InkCount(const WindowPixels& p, RECT area)
{
    int n = 0;
    for (int y = std::max(0, int(area.top)); y < std::min(p.Height, int(area.bottom)); ++y)
        for (int x = std::max(0, int(area.left)); x < std::min(p.Width, int(area.right)); ++x)
            n += Inked(p.At(x, y));
    return n;
}

// A form with one formatted-text control made in the given interface language.
class TextWindow {
public:
    TextWindow(ELang lang, TAlign align, int width = 320, int height = 240, bool border = false)
    {
        IFaceScope scope(lang);
        form = &TestForm(owner, "Formatted text", 0, width, height);
        form->SetColor(clWhite);
        text = &TComponent::Make<TNZText>(
            *form, {.Control = {.Parent = form, .Name = "Text", .Left = 0, .Top = 0, .Width = width, .Height = 60,
                                .Align = align},
                    .Border = border});
        text->SetColor(clWhite);
        form->FinishCreate();
        form->Show();
        PumpFor(100);
    }
    // What the laid-out fragment shows of the text it was laid out from.
    AnsiString FragmentText(int n, uint32_t line, unsigned frag) const
    {
        const TxFragment& f = text->LinesOf(n)[line].Frags[frag];
        return text->RTx(n).substr(f.Start, f.Length);
    }
    // The top of line `line` of text n in the client area.
    int LineTop(int n, uint32_t line) const
    {
        int y = text->Border() ? 1 : 0;
        for (int i = 0; i < n; ++i)
            if (!text->RTx(i).empty())
                y += int(text->LinesOf(i).Height);
        for (uint32_t l = 0; l < line; ++l)
            y += text->LinesOf(n)[l].Height;
        return y;
    }

    TComponent owner;
    TForm* form = nullptr;
    TNZText* text = nullptr;
};

const char* const RussianTexts[5] = {
    "\x95" "CBh3\x86" "Смета объекта",
    "Итого: \xA6" "cRed" "1 250,00\xA6" "cD руб.",
    "Площадь 25 м\xA6^2\xA6=, доля \xA6" "f3#4#" "от всего здания",
    "Длинная строка, которая не помещается в ширину окна и переносится по словам.",
    "\xA6Iкурсив\xA6i, \xA6Uподчёркнутый\xA6u, \xA6Sзачёркнутый",
};
const char* const UkrainianTexts[5] = {
    "\x95" "CBh3\x86" "Кошторис об'єкта",
    "Разом: \xA6" "cRed" "1 250,00\xA6" "cD грн.",
    "Площа 25 м\xA6^2\xA6=, частка \xA6" "f3#4#" "вiд усiєї будiвлi",
    "Довгий рядок, який не вмiщується в ширину вiкна i переноситься за словами.",
    "\xA6Iкурсив\xA6i, \xA6Uпiдкреслений\xA6u, \xA6Sзакреслений",
};

void SetAllTexts(TNZText& t)
{
    for (int i = 0; i < TNZText::TextCount; ++i) {
        t.WTx(TNZText::Text1R + i, RussianTexts[i]);
        t.WTx(TNZText::Text1U + i, UkrainianTexts[i]);
    }
}

} // namespace

TEST(FormattedTextControl, ShowsItsFiveTextsInTheLanguageItWasMadeInAndSwitches)
{
    TextWindow w(elg_Rus, alTop, 320, 260, true);
    TNZText& t = *w.text;
    ASSERT_EQ(t.Lang(), elg_Rus);
    SetAllTexts(t);
    PumpFor(100);

    EXPECT_EQ(w.FragmentText(0, 0, 0), "Смета объекта");
    EXPECT_EQ(t.LinesOf(0)[0].HAlign(), eha_Center);
    EXPECT_GT(t.LinesOf(3).Count, 1u) << "the long text wraps";
    // Text 3: the line up to the fraction, numerator, bar, denominator, the rest.
    EXPECT_EQ(t.LinesOf(2).Count, 5u);
    int total = 3;
    for (int i = 0; i < TNZText::TextCount; ++i)
        total += int(t.LinesOf(i).Height);
    EXPECT_EQ(t.Height(), total) << "aligned to the top, the control takes its text's height";

    WindowPixels rus = CaptureWindow(w.form->Handle());
    SaveScreenshot(rus, "formatted_text_rus");
    EXPECT_GT(rus.Count(RGB(255, 0, 0)), 20) << "the red sum";

    // Text 2 of the other language is laid out, and nothing shown changes.
    const WindowPixels before = PrintClient(t.Handle());
    t.WTx(TNZText::Text2U, "Разом: 2 500,00 грн.");
    PumpFor(50);
    EXPECT_EQ(PrintClient(t.Handle()).Pixels, before.Pixels);

    t.WLang(elg_Ukr);
    PumpFor(100);
    EXPECT_EQ(w.FragmentText(0, 0, 0), "Кошторис об'єкта");
    EXPECT_EQ(w.FragmentText(1, 0, 0), "Разом: 2 500,00 грн.");
    WindowPixels ukr = CaptureWindow(w.form->Handle());
    SaveScreenshot(ukr, "formatted_text_ukr");
    EXPECT_NE(ukr.Pixels, rus.Pixels);

    // A language past the last is Russian.
    t.WLang(elg_End);
    EXPECT_EQ(t.Lang(), elg_Rus);
    EXPECT_EQ(w.FragmentText(0, 0, 0), "Смета объекта");
}

TEST(FormattedTextControl, TakesTheHeightOfItsTextOnlyWhenAlignedToTheTopOrBottom)
{
    struct HeightCase {
        TAlign align;
        bool border;
        int height;
    } cases[] = {
        {alTop, false, 5}, {alTop, true, 8}, {alBottom, false, 5}, {alLeft, false, 120}, {alNone, true, 60},
    };
    for (const HeightCase& c : cases) {
        TextWindow w(elg_Rus, c.align, 200, 120, c.border);
        EXPECT_EQ(w.text->Height(), c.height) << c.align << " " << c.border;
    }
    TextWindow w(elg_Rus, alBottom, 200, 120);
    w.text->WTx(0, "a#b");
    EXPECT_EQ(w.text->Height(), int(w.text->LinesOf(0).Height));
    EXPECT_GT(w.text->Height(), 10);
}

TEST(FormattedTextControl, AClickSwitchesBetweenWrappedAndSingleLineWhenAllowed)
{
    TextWindow w(elg_Rus, alNone, 160, 120);
    TNZText& t = *w.text;
    int clicks = 0;
    t.OnClick = [&](TControl&) { ++clicks; };
    t.WTx(0, "Длинная строка, которая не помещается в ширину.");
    ASSERT_GT(t.LinesOf(0).Count, 1u);

    auto click = [&] {
        const int before = clicks;
        const LPARAM at = MAKELPARAM(20, 10);
        PostMessageW(t.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(t.Handle(), WM_LBUTTONUP, 0, at);
        return PumpUntil([&] { return clicks == before + 1; }, 3000);
    };
    ASSERT_TRUE(click());
    EXPECT_TRUE(t.MultyLine()) << "not switched while ClickChgMultyLine is off";

    t.ClickChgMultyLine = true;
    ASSERT_TRUE(click());
    EXPECT_FALSE(t.MultyLine());
    ASSERT_EQ(t.LinesOf(0).Count, 1u);
    const TxLine& line = t.LinesOf(0)[0];
    EXPECT_EQ(line.Frags[line.FragCount() - 1].Start, FragNoText) << "the single line ends in the ellipsis";
    SaveScreenshot(CaptureWindow(w.form->Handle()), "formatted_text_single_line");

    ASSERT_TRUE(click());
    EXPECT_TRUE(t.MultyLine());
    EXPECT_GT(t.LinesOf(0).Count, 1u);
}

// The ellipsis is written on an opaque background: the letters it stands
// over do not show through above the dots.
TEST(FormattedTextControl, TheEllipsisCoversTheLettersItStandsOver)
{
    TextWindow w(elg_Rus, alNone, 100, 60);
    TNZText& t = *w.text;
    t.WMultyLine(false);
    t.WTx(0, "ШШШШШШШШШШШШШШШШ");
    const TxLine& line = t.LinesOf(0)[0];
    ASSERT_EQ(line.FragCount(), 2u);
    const TxFragment& dots = line.Frags[1];
    ASSERT_EQ(dots.Start, FragNoText);
    const WindowPixels p = PrintClient(t.Handle());
    const int baseline = line.Height - line.Descent;
    // The letters' strokes run from the baseline up; the dots sit on it.
    EXPECT_GT(InkCount(p, {0, 0, dots.X, baseline - 3}), 20);
    EXPECT_EQ(InkCount(p, {dots.X + 1, 0, 100, baseline - 3}), 0);
    EXPECT_GT(InkCount(p, {dots.X, baseline - 3, 100, baseline + 1}), 2);
}

TEST(FormattedTextControl, FormatWritersLayTheirTextOutAgainAndTheWholeWordDoesNot)
{
    TextWindow w(elg_Rus, alNone, 300, 120);
    TNZText& t = *w.text;
    t.WTx(0, "abc");
    t.WTx(2, "abc");
    TxFmtParm& fmt3 = *t.RFmt(2);

    fmt3.WStyle(efs_Bold);
    EXPECT_EQ(t.LinesOf(2)[0].Frags[0].Decor, efs_Bold);
    EXPECT_EQ(t.LinesOf(0)[0].Frags[0].Decor, 0);
    fmt3.WClr_N(xclt_Red);
    fmt3.WFontN(efn_EndEnm); // masked to the field: slot 0
    EXPECT_EQ(fmt3.RFontN(), efn_Font0);
    EXPECT_EQ(fmt3.RClr_N(), xclt_Red);
    EXPECT_EQ(t.LinesOf(2)[0].Frags[0].Decor, xdColor.With(efs_Bold, xclt_Red));

    // The whole word is stored as a form stores it, without a layout ...
    fmt3.WData(xdUnderline.With(0, ebit_On));
    EXPECT_EQ(fmt3.RUnderline(), ebit_On);
    EXPECT_EQ(fmt3.RStyle(), efs_Normal);
    EXPECT_EQ(t.LinesOf(2)[0].Frags[0].Decor, xdColor.With(efs_Bold, xclt_Red));
    // ... until one is caused otherwise.
    t.WBorder(false);
    EXPECT_EQ(t.LinesOf(2)[0].Frags[0].Decor, xdUnderline.With(0, ebit_On));

    // Writing a format copies it into the text's own; the object given
    // stays the caller's, and the text is laid out again.
    TxFmtParm mine(0, nullptr);
    mine.WHalign(eha_Right);
    mine.WStyle(efs_Italic);
    const int leftX = t.LinesOf(0)[0].Frags[0].X;
    t.WFmt(0, &mine);
    EXPECT_NE(t.RFmt(0), &mine);
    EXPECT_EQ(t.RFmt(0)->Index(), 0);
    EXPECT_EQ(t.RFmt(0)->Hor(), eha_Right);
    EXPECT_EQ(t.RFmt(0)->RStyle(), efs_Italic);
    EXPECT_GT(t.LinesOf(0)[0].Frags[0].X, leftX + 200);
    EXPECT_EQ(t.LinesOf(0)[0].Frags[0].Decor, efs_Italic);
    mine.WStyle(efs_Bold); // changes nothing of the control's
    EXPECT_EQ(t.RFmt(0)->RStyle(), efs_Italic);
}

// A text given before the control has a window is laid out when it gets
// one; nothing of it is painted from lines of an earlier text.
TEST(FormattedTextControl, ATextSetBeforeTheWindowIsLaidOutWhenItGetsOne)
{
    TComponent owner;
    TForm& form = TestForm(owner, "Formatted text", 0, 200, 80);
    form.SetColor(clWhite);
    TNZText& t = TComponent::Make<TNZText>(form);
    t.SetColor(clWhite);
    t.SetBounds(0, 0, 200, 40);
    ASSERT_FALSE(t.HandleAllocated());
    t.WTx(0, "\xA6" "cRedКрасный текст");
    EXPECT_EQ(t.LinesOf(0).Count, 0u);
    form.FinishCreate();
    EXPECT_EQ(t.LinesOf(0).Count, 0u) << "loaded, still without a window";
    t.SetParent(&form);
    ASSERT_TRUE(t.HandleAllocated());
    ASSERT_EQ(t.LinesOf(0).Count, 1u);
    form.Show();
    PumpFor(100);
    EXPECT_GT(PrintClient(t.Handle()).Count(RGB(255, 0, 0)), 20);
}

TEST(FormattedTextControl, PaintingPutsEachAttributeWhereTheLinesSay)
{
    TextWindow w(elg_Rus, alNone, 240, 200, true);
    TNZText& t = *w.text;
    t.SetHeight(200);
    t.WTx(0, "ШШ\xA6^ШШ");
    t.WTx(1, "\xA6" "f12#345#");
    t.WTx(2, "\xA6Uпп");
    const WindowPixels p = PrintClient(t.Handle());
    SaveScreenshot(p, "formatted_text_painted");

    // A superscript: smaller and raised.
    const TxLine& sup = t.LinesOf(0)[0];
    ASSERT_EQ(sup.FragCount(), 2u);
    const int top = w.LineTop(0, 0), bottom = top + sup.Height;
    const int split = 2 + sup.Frags[1].X;
    const RECT normal = InkBox(p, {2, top, split, bottom});
    const RECT raised = InkBox(p, {split, top, 238, bottom});
    ASSERT_GT(normal.bottom, 0);
    ASSERT_GT(raised.bottom, 0);
    EXPECT_LT(raised.bottom, normal.bottom - 3);
    EXPECT_LT(raised.bottom - raised.top, normal.bottom - normal.top);

    // The fraction bar: a line of the bar's length on the bar line's baseline.
    ASSERT_EQ(t.LinesOf(1).Count, 3u);
    const TxLine& barLine = t.LinesOf(1)[1];
    const TxFragment& bar = barLine.Frags[0];
    ASSERT_EQ(bar.Start, FragNoText);
    const int barY = w.LineTop(1, 1) + barLine.Height - barLine.Descent;
    EXPECT_GE(InkCount(p, {2 + bar.X, barY, 2 + bar.X + bar.Length, barY + 1}), bar.Length - 1);
    EXPECT_EQ(InkCount(p, {2, barY, 2 + bar.X - 1, barY + 1}), 0);
    // Numerator and denominator end at the same right edge.
    const int numTop = w.LineTop(1, 0), denTop = w.LineTop(1, 2);
    const RECT num = InkBox(p, {2, numTop, 238, numTop + t.LinesOf(1)[0].Height});
    const RECT den = InkBox(p, {2, denTop, 238, denTop + t.LinesOf(1)[2].Height});
    EXPECT_NEAR(num.right, den.right, 2);
    EXPECT_LT(den.left, num.left);

    // An underline: ink below the baseline, across the letters.
    const TxLine& under = t.LinesOf(2)[0];
    const int baseline = w.LineTop(2, 0) + under.Height - under.Descent;
    const RECT line = InkBox(p, {2, baseline, 238, w.LineTop(2, 0) + under.Height});
    EXPECT_GT(line.right - line.left, 10);

    // The etched frame: shadow outside, highlight inside.
    const RECT rc{0, 0, p.Width, p.Height};
    EXPECT_EQ(p.At(0, p.Height / 2), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(p.At(1, p.Height / 2), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_GT(p.Count(GetSysColor(COLOR_BTNSHADOW), rc), p.Width);
}

// The baseline offset of a script, and the font and colour it selects.
TEST(FormattedTextControl, SelDecorSelectsTheDecorsFontAndColourAndOffsetsItsScript)
{
    struct ScriptCase {
        TxDecor decor;
        int offset;
        int points;
    } cases[] = {
        {0, 0, 8},
        {xdScript.With(0, efsc_Upscript), -5, 5},                          // 2 x 8 / 3, raised by it
        {xdScript.With(0, efsc_Downscript), 3, 6},                         // 5 + 1; (8 - 6) + (6 + 3) / 6
        {xdScript.With(xdFontNum.With(0, efn_Font1), efsc_Downscript), 5, 8}, // 12: (12 - 8) + (8 + 3) / 6
        {xdColor.With(xdStyle.With(0, efs_BoldItalic), xclt_Red), 0, 8},
    };
    MemoryDC dc;
    for (const ScriptCase& c : cases) {
        EXPECT_EQ(TNZText::SelDecor(dc.Get(), c.decor), c.offset) << c.decor;
        HFONT font = HFONT(GetCurrentObject(dc.Get(), OBJ_FONT));
        LOGFONTW lf{};
        GetObjectW(font, sizeof lf, &lf);
        TFont expected;
        expected.SetSize(c.points);
        EXPECT_EQ(lf.lfHeight, expected.Height) << c.decor;
        const bool boldItalic = xdStyle.Of(c.decor) == efs_BoldItalic;
        EXPECT_EQ(lf.lfItalic != 0, boldItalic);
        EXPECT_EQ(lf.lfWeight >= FW_BOLD, boldItalic);
        EXPECT_EQ(GetTextColor(dc.Get()), p_x_FntDta->ColorOf(c.decor));
        EXPECT_EQ(GetBkMode(dc.Get()), TRANSPARENT);
    }
}
