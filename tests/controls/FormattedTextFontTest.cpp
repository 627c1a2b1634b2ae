// The formatted-text layout measured through GDI with a real font, one
// registered for this process only so that the widths do not depend on
// what the system puts in place of a face name: relations that must hold
// for any font (no line wider than the width, fragments that follow one
// another, the ellipsis at its place, centred and right-aligned lines
// shifted by their free space, word wrap breaking only at spaces).
#include "Scopes.h"
#include "controls/Uxfmtparser.h"

#include <gtest/gtest.h>

namespace {

const char* const FontFile = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
const char* const FontFace = "Liberation Serif";

// Members are built in declaration order: the font is registered before the table names its face,
// and dc exists before measurer takes its handle.
class RealFont : public ::testing::Test {
protected:
    RealFont() : font(FontFile), table(false), measurer(dc.Get())
    {
        table.SetFont(FontFace, efn_Font0, 9, 11, 14, 20);
        table.SetFont(FontFace, efn_Font1, 12, 14, 16, 18);
    }

    struct Laid {
        TxLines lines;
        bool stopped;
    };
    // A fresh environment and parser per call, so one layout's alignment or lines never carry into
    // the next.
    Laid Lay(const AnsiString& text, int width, eFmtBreakRules rule, eHAlign align = eha_Left)
    {
        TxDefEnv env;
        env.HAlign = align;
        TxParser parser;
        parser.Init(measurer, &table, &env);
        const bool stopped = parser.Parse(text, width, rule);
        return {parser.RLines(), stopped};
    }
    // The measures of the font a fragment's attributes select (no scripts here).
    const TxFontMeasures& Measures(TxDecor decor)
    {
        // Each call overwrites scratch, so the returned reference holds only until the next
        // Measures call.
        measurer.MeasureFont(table.FontOf(decor, table.SizeOf(decor), false), scratch);
        return scratch;
    }
    // Where the fragment's pen ends, and where its ink ends.
    std::pair<int, int> Ends(const TxFragment& f, const AnsiString& text)
    {
        // The pen end is X plus each character's advance width. The ink end subtracts the last
        // character's C width, which can be negative. Pen 50 with abcC -2 gives ink at 52.
        const TxFontMeasures& m = Measures(f.Decor);
        int pen = f.X;
        for (int i = 0; i < f.Length; ++i)
            pen += m.Widths[(unsigned char)text[f.Start + i]];
        // An empty fragment has no last character, so its ink end equals its pen end.
        const int lastC = f.Length ? m.Abc[(unsigned char)text[f.Start + f.Length - 1]].abcC : 0;
        return {pen, pen - lastC};
    }

    PrivateFontScope font;
    MemoryDC dc;
    TxS_FntClrData table;
    TxGdiMeasurer measurer;
    TxFontMeasures scratch;
};

// The last two texts carry command bytes the parser interprets, so fragments there differ in font
// attributes.
const AnsiString Texts[] = {
    "Смета на строительство жилого дома по улице Садовой, первая очередь",
    "The quick brown fox jumps over the lazy dog again and again",
    "Итого \xA6" "Bпо смете\xA6" "b: \x95h3F1\x86" "1 234 567,89\xA6" "D руб. с учётом НДС и прочих затрат",
    "W\xA6" "h2WW \xA6IWWWW\xA6i mmmm \xA6" "F1iiii llll \xA6" "h3MMMM",
};
// Widths run from narrow enough to force breaks within words to wide enough for several words per
// line.
const int Widths[] = {60, 97, 151, 233};

} // namespace

TEST_F(RealFont, TheRegisteredFaceIsTheOneMeasured)
{
    // Zero from the registration means the font file could not be added, and nothing below would
    // measure it.
    ASSERT_NE(font.added, 0) << "cannot register " << FontFile;
    // Selecting the table's font and reading back the face shows GDI did not substitute another
    // face for the name.
    SelectedObject selected(dc.Get(), table.FontOf(0, 9, false).Handle());
    wchar_t face[64] = {};
    GetTextFaceW(dc.Get(), 64, face);
    EXPECT_EQ(ToAnsi(face), FontFace);
}

TEST_F(RealFont, NoLineIsWiderThanTheWidthAndFragmentsFollowOneAnother)
{
    for (const AnsiString& text : Texts)
        for (int width : Widths)
            for (eFmtBreakRules rule : {efbr_CharWrap, efbr_WordWrap, efbr_WordCut, efbr_CharCut, efbr_Ellipsis}) {
                const Laid laid = Lay(text, width, rule);
                // Parse is expected to return false for every text, width and rule.
                EXPECT_FALSE(laid.stopped);
                for (uint32_t l = 0; l < laid.lines.Count; ++l) {
                    const TxLine& line = laid.lines[l];
                    ASSERT_GT(line.FragCount(), 0u);
                    const TxFragment& first = line.Frags[0];
                    if (first.Start != FragNoText) {
                        // The first fragment starts at minus the first character's A width, so its
                        // ink begins at x 0. An abcA of 1 gives X = -1.
                        EXPECT_EQ(first.X, -Measures(first.Decor).Abc[(unsigned char)text[first.Start]].abcA)
                            << "the first ink starts at the left edge";
                    }
                    for (unsigned f = 0; f < line.FragCount(); ++f) {
                        const TxFragment& frag = line.Frags[f];
                        if (frag.Start == FragNoText)
                            continue;
                        const auto [pen, ink] = Ends(frag, text);
                        // A line holding one single-character fragment cannot be split further, so
                        // it alone may overflow the width.
                        const bool alone = line.FragCount() == 1 && frag.Length == 1;
                        if (!alone) {
                            EXPECT_LE(ink, width) << text << " at " << width << " rule " << int(rule);
                        }
                        // A text fragment starts exactly where the previous one's pen ended.
                        // No-text fragments such as the ellipsis are not checked.
                        if (f + 1 < line.FragCount() && line.Frags[f + 1].Start != FragNoText) {
                            EXPECT_EQ(line.Frags[f + 1].X, pen) << text << " at " << width;
                        }
                    }
                }
            }
}

TEST_F(RealFont, TheEllipsisStandsThreeDotsBeforeTheEdge)
{
    for (const AnsiString& text : Texts)
        for (int width : Widths) {
            const Laid laid = Lay(text, width, efbr_Ellipsis);
            ASSERT_EQ(laid.lines.Count, 1u);
            const TxLine& line = laid.lines[0];
            const TxFragment& dots = line.Frags[line.FragCount() - 1];
            ASSERT_EQ(dots.Start, FragNoText) << text << " at " << width;
            const ABC& dot = Measures(dots.Decor).Abc[(unsigned char)'.'];
            // The dots start three full dot widths before the edge. With A + B + C = 4 and width
            // 60, X = 48.
            EXPECT_EQ(dots.X, width - 3 * (dot.abcA + int(dot.abcB) + dot.abcC));
        }
}

TEST_F(RealFont, CentredAndRightAlignedLinesAreShiftedByTheirFreeSpace)
{
    for (const AnsiString& text : Texts)
        for (int width : {151, 233, 400}) {
            const Laid left = Lay(text, width, efbr_WordWrap);
            const Laid centre = Lay(text, width, efbr_WordWrap, eha_Center);
            const Laid right = Lay(text, width, efbr_WordWrap, eha_Right);
            // Alignment only shifts lines. It must not change where lines break.
            ASSERT_EQ(centre.lines.Count, left.lines.Count);
            ASSERT_EQ(right.lines.Count, left.lines.Count);
            for (uint32_t l = 0; l < left.lines.Count; ++l) {
                const TxLine& a = left.lines[l];
                // Free space is measured to the last fragment's ink end. The centred shift uses
                // integer halving, so free 7 gives 3.
                const int free = width - Ends(a.Frags[a.FragCount() - 1], text).second;
                ASSERT_GE(free, 0);
                for (unsigned f = 0; f < a.FragCount(); ++f) {
                    EXPECT_EQ(right.lines[l].Frags[f].X - a.Frags[f].X, free) << text << " line " << l;
                    EXPECT_EQ(centre.lines[l].Frags[f].X - a.Frags[f].X, free / 2) << text << " line " << l;
                }
            }
        }
}

TEST_F(RealFont, WordWrapBreaksOnlyAtSpacesUnlessAWordIsLongerThanTheLine)
{
    for (const AnsiString& text : Texts)
        for (int width : Widths) {
            const Laid laid = Lay(text, width, efbr_WordWrap);
            for (uint32_t l = 0; l + 1 < laid.lines.Count; ++l) {
                const TxLine& line = laid.lines[l];
                const TxFragment& last = line.Frags[line.FragCount() - 1];
                const size_t end = size_t(last.Start) + last.Length;
                const size_t begin = line.Frags[0].Start;
                const size_t next = laid.lines[l + 1].Frags[0].Start;
                // A line containing a space must have broken at one. A line that is one long word
                // may be cut anywhere.
                const bool spaceInside = text.substr(begin, end - begin).find(' ') != AnsiString::npos;
                // Between the lines lies the space (and commands), not part of a word.
                if (spaceInside) {
                    // The text between this line's end and the next line's start must contain a
                    // space, so no word was split.
                    EXPECT_NE(text.substr(end, next - end).find(' '), AnsiString::npos)
                        << text << " at " << width << " line " << l;
                }
            }
        }
}
