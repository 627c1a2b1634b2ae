// The font and colour table of the formatted text and the laid-out line
// records: default fonts, sizes and colours, scaling, the matrix of slots
// that share a face (and the measuring it saves), and how lines and
// fragments are closed, counted and freed.
#include "FixedMeasurer.h"
#include "Scopes.h"
#include "controls/Uxfmtparser.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Sizes = std::array<int, 4>;

Sizes SizesOf(const TxS_FntClrData& t, int slot)
{
    return {t.Sizes[slot][0], t.Sizes[slot][1], t.Sizes[slot][2], t.Sizes[slot][3]};
}

} // namespace

TEST(FormattedTextTable, DefaultFontsSizesAndColours)
{
    TxS_FntClrData table(false);
    EXPECT_EQ(table.NoScale, 0xFF);
    const char* faces[] = {"Arial", "Arial", "Times New Roman", "Times New Roman"};
    const Sizes sizes[] = {{8, 9, 10, 11}, {12, 14, 16, 18}, {8, 9, 10, 11}, {12, 14, 16, 18}};
    for (int slot = 0; slot < 4; ++slot) {
        ASSERT_TRUE(table.Fonts[slot]);
        EXPECT_EQ(table.Fonts[slot]->Name, faces[slot]);
        EXPECT_EQ(table.Fonts[slot]->Size(), sizes[slot][0]) << "the smallest size";
        EXPECT_EQ(SizesOf(table, slot), sizes[slot]);
    }
    EXPECT_EQ(table.Colors[xclt_Red], 0x0000FFu);
    EXPECT_EQ(table.Colors[xclt_Orange], 0x00A5FFu);
    EXPECT_EQ(table.Colors[xclt_SkyBlue], 0xF0CAA6u);
    EXPECT_EQ(table.Colors[xclt_Navy], 0x800000u);
    EXPECT_EQ(table.Colors[xclt_WindowText], GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(table.Colors[xclt_InfoText], GetSysColor(COLOR_INFOTEXT));
    EXPECT_EQ(table.Colors[xclt_User5], 0u);

    // The program's own table is made scaled, before the program's entry.
    ASSERT_NE(p_x_FntDta, nullptr);
    EXPECT_EQ(p_x_FntDta->NoScale, 0);
    EXPECT_EQ(SizesOf(*p_x_FntDta, 1), (Sizes{12, 14, 16, 18})) << "the factor is 1 in tests";
}

TEST(FormattedTextTable, AScaledTableScalesTheSizesItIsGiven)
{
    ScaleScope scale(144, 96);
    TxS_FntClrData scaled(true), unscaled(false);
    for (int slot = 0; slot < 4; ++slot) {
        const Sizes given = SizesOf(unscaled, slot);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(scaled.Sizes[slot][r], xScaleSys::x_ScaleFontSize(given[r], nullptr));
        EXPECT_GT(scaled.Sizes[slot][0], given[0]);
    }
}

TEST(FormattedTextTable, MatchedNamesFollowTheFacesOfTheSlots)
{
    TxS_FntClrData table(false);
    ASSERT_TRUE(table.MatchedValid);
    const uint8_t defaults[4][4] = {{1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(table.Matched[i][j], defaults[i][j]) << i << "," << j;

    table.SetFont("Times New Roman", efn_Font1, 12, 14, 16, 18);
    EXPECT_FALSE(table.MatchedValid);
    table.FillMatchedNames();
    EXPECT_TRUE(table.MatchedValid);
    const uint8_t moved[4][4] = {{1, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(table.Matched[i][j], moved[i][j]) << i << "," << j;

    // The comparison is exact.
    table.SetFont("times new roman", efn_Font3, 12, 14, 16, 18);
    table.FillMatchedNames();
    EXPECT_EQ(table.Matched[2][3], 0);
    EXPECT_EQ(table.Matched[3][3], 1);
}

// Two slots of one face at one size need no new measuring; the layout
// brings a matrix that SetFont left stale up to date first.
TEST(FormattedTextTable, SlotsSharingAFaceAndSizeAreMeasuredOnce)
{
    TxS_FntClrData table(false);
    table.SetFont("Arial", efn_Font1, 8, 9, 10, 11);
    ASSERT_FALSE(table.MatchedValid);
    struct MeasureCase {
        const char* text;
        size_t measured;
    } cases[] = {
        {"a\xA6" "F1b", 1},         // same face, same size
        {"a\xA6" "F1\xA6h1" "b", 2}, // another size
        {"a\xA6" "F2b", 2},         // another face
        {"a\xA6" "F1\xA6" "Bb", 2}, // another style
        {"a\xA6Ub", 2},             // the underline is part of the match
    };
    for (const MeasureCase& c : cases) {
        FixedMeasurer measurer;
        TxParser parser;
        parser.Init(measurer, &table, nullptr);
        EXPECT_TRUE(table.MatchedValid);
        EXPECT_FALSE(parser.Parse(c.text, 100, efbr_WordWrap));
        EXPECT_EQ(measurer.Measured.size(), c.measured) << c.text;
        TxLines lines = parser.RLines();
        ASSERT_EQ(lines.Count, 1u);
        EXPECT_EQ(lines[0].FragCount(), 2u) << c.text;
    }
}

TEST(FormattedTextTable, FragmentsAndLinesAreCountedWhenTheyHoldSomethingOrAreForced)
{
    TxLinesMaker maker;
    maker.StartLines();
    // An empty fragment is reused unless forced.
    maker.CloseFragment(false, false);
    EXPECT_EQ(maker.CurLine().FragCount(), 0u);
    maker.CloseFragment(true, false);
    EXPECT_EQ(maker.CurLine().FragCount(), 1u);
    // Many fragments on one line: the array grows as they come.
    for (int i = 0; i < 100; ++i) {
        maker.CurFrag().Start = uint16_t(i);
        maker.CurFrag().Length = 1;
        maker.CloseFragment(false, false);
    }
    EXPECT_EQ(maker.CurLine().FragCount(), 101u);
    EXPECT_GE(maker.FragCap, 102u);
    maker.CurLine().Height = 7;
    maker.CloseFragment(false, true);
    EXPECT_EQ(maker.FragCap, 101u) << "trimmed to the fragments counted";
    maker.CloseLine(false, false);
    EXPECT_EQ(maker.Count, 1u);
    EXPECT_EQ(maker.Height, 7u);

    // An empty line is reused, and dropped at the end unless forced.
    maker.CloseFragment(false, true);
    maker.CloseLine(false, false);
    EXPECT_EQ(maker.Count, 1u);
    maker.CloseFragment(false, true);
    maker.CloseLine(false, true);
    EXPECT_EQ(maker.Count, 1u);
    EXPECT_EQ(maker.LineCap, 1u);
    EXPECT_EQ(maker.Lines[0].Frags[100].Start, 99);

    TxLinesMaker forced;
    forced.StartLines();
    forced.CloseFragment(false, true);
    forced.CloseLine(true, true);
    EXPECT_EQ(forced.Count, 1u);
    EXPECT_EQ(forced.Lines[0].FragCount(), 0u);
    EXPECT_EQ(forced.Lines[0].Frags, nullptr);
}

TEST(FormattedTextTable, FreeingLinesLeavesNoneAndFreeingNoneChangesNothing)
{
    TxLines none;
    none.Free();
    EXPECT_EQ(none.Lines, nullptr);
    EXPECT_EQ(none.Count, 0u);

    static TxS_FntClrData table(false);
    FixedMeasurer measurer;
    TxParser parser;
    parser.Init(measurer, &table, nullptr);
    parser.Parse("ab#cd#ef", 100, efbr_WordWrap);
    TxLines lines = parser.RLines();
    ASSERT_EQ(lines.Count, 3u);
    TxLines moved = std::move(lines);
    EXPECT_EQ(lines.Lines, nullptr) << "the arrays go with the move";
    moved.Free();
    EXPECT_EQ(moved.Lines, nullptr);
    EXPECT_EQ(moved.Count, 0u);
    moved.Free();
    EXPECT_EQ(moved.Count, 0u);
}
