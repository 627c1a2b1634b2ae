// Routines of the estimate documents: unit coefficients, transport line
// names, cost types, document names, kinds and levels.
#include "messages/Fun_doc.h"

#include <gtest/gtest.h>

// Each case runs twice: with false the leading coefficient is cut off the text and the unit is
// left, and with true the text stays as given while the same coefficient comes back. For example,
// "2,5 м" reads the comma as the decimal sign, giving 2.5 and leaving "м". A text that starts with
// a blank counts as having no number, so " 2 м" stays whole with 1. A zero or negative number is
// still cut off but gives 1.
TEST(DocRoutines, GetKfEizSplitsTheCoefficientOff)
{
    // The source text, the coefficient expected back, and the text expected to remain when the
    // coefficient is cut off.
    struct Case { const char* text; double k; const char* unit; };
    const Case cases[] = {
        {"2,5 м", 2.5, "м"},
        {"100 т", 100, "т"},
        {"м2", 1, "м2"},
        {"  шт ", 1, "шт"},          // a leading blank: no number
        {" 2 м", 1, "2 м"},
        {"-2 м", 1, "м"},            // a coefficient below MinRound becomes 1
        {"0 кг", 1, "кг"},
        {"0,5", 0.5, ""},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        AnsiString unit = c.text;
        EXPECT_DOUBLE_EQ(GetKfEiz(unit, false), c.k) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text;
        // A second copy, so the keeping mode is checked against the untouched text.
        AnsiString kept = c.text;
        EXPECT_DOUBLE_EQ(GetKfEiz(kept, true), c.k) << c.text;
        EXPECT_EQ(kept, c.text);
    }
}

// The distance is written with a comma and without trailing zeros, so 3.0 gives "3" and 12.5 gives
// "12,5". With no line record the distance is always added.
TEST(DocRoutines, GetNameTsgAddsTheDistanceUnlessMarked)
{
    EXPECT_EQ(GetNameTsg("Пiсок", 12.5f, nullptr), "Пiсок на вiдстань 12,5 км");
    EXPECT_EQ(GetNameTsg("Щебiнь", 3.0f, nullptr), "Щебiнь на вiдстань 3 км");
    EXPECT_EQ(GetNameTsg("Щебiнь", 0.1f, nullptr), "Щебiнь на вiдстань 0,1 км");
    Boib111 line;
    EXPECT_EQ(GetNameTsg("Пiсок", 1.25f, &line), "Пiсок на вiдстань 1,25 км");
    // Bit 0x10 of Flags alone drops the distance from the name.
    line.Flags = 0x10;
    EXPECT_EQ(GetNameTsg("Пiсок", 1.25f, &line), "Пiсок");
    // Every bit but 0x10 is set here, so only that one bit decides.
    line.Flags = ~0x10u; // the other bits do not count
    EXPECT_EQ(GetNameTsg("Пiсок", 1.25f, &line), "Пiсок на вiдстань 1,25 км");
    line.Flags = 0;
    // Flags3 equal to 1 drops the distance too. The next case shows that 2 does not, even with
    // Word2 all ones.
    line.Flags3 = 1;
    EXPECT_EQ(GetNameTsg("Пiсок", 1.25f, &line), "Пiсок");
    line.Flags3 = 2;
    line.Word2 = 0xFFFFFFFF;
    EXPECT_EQ(GetNameTsg("Пiсок", 1.25f, &line), "Пiсок на вiдстань 1,25 км");
}

// Each case fills all six type bytes, with 255 as an empty slot. All empty gives 2. A single 3 in
// any slot, or 3 in every slot, gives 1. Two different types, or a lone 0, gives 0.
TEST(DocRoutines, DefTypeZtrOverTheCostTypes)
{
    struct Case { uint8_t types[6]; int want; };
    const Case cases[] = {
        {{255, 255, 255, 255, 255, 255}, 2},
        {{3, 255, 255, 255, 255, 255}, 1},
        {{255, 255, 255, 255, 255, 3}, 1},
        {{3, 4, 255, 255, 255, 255}, 0},
        {{255, 255, 255, 255, 255, 0}, 0},
        {{3, 3, 3, 3, 3, 3}, 1},
    };
    for (const Case& c : cases) {
        Boib159 rec;
        // Only Types is filled; the record's other fields keep their defaults.
        std::copy(c.types, c.types + 6, rec.Types);
        EXPECT_EQ(DefTypeZtr(&rec), c.want);
    }
    // A missing record gives the same 2 as a record with every slot empty.
    EXPECT_EQ(DefTypeZtr(nullptr), 2);
}

// With this Kind, sub-kinds 1 to 3 pick NameSub[1..3] and append NameBl[bl] with no separator, so
// "Об'єктний " + "блок0" gives "Об'єктний блок0". NameSub[0] is never returned, which is why it
// holds "never".
TEST(DocRoutines, GetNameDocJoinsSubKindAndBlockNames)
{
    Boib47 doc;
    doc.Kind = "elssdLOC";
    doc.NameSub[0] = "never";
    doc.NameSub[1] = "Об'єктний ";
    doc.NameSub[2] = "Локальний ";
    doc.NameSub[3] = "Зведений ";
    for (int i = 0; i < 6; ++i)
        doc.NameBl[i] = "блок" + std::to_string(i);
    struct Case { lsTypeSub sub; lsTypeBlForNameDoc bl; const char* want; };
    const Case cases[] = {
        {lsts_1, lstbn_0, "Об'єктний блок0"},
        {lsts_2, lstbn_5, "Локальний блок5"},
        {lsts_3, lstbn_3, "Зведений блок3"},
        {lsts_1, lstbn_None, ""},
        // Block kinds outside the table give no name instead of reading past it.
        {lsts_1, lsTypeBlForNameDoc(7), ""},
        {lsts_1, lsTypeBlForNameDoc(-1), ""},
        {lsts_2, lsTypeBlForNameDoc(1000), ""},
        // Other sub-kinds: the first name of 1, 2, 3 that is not empty.
        {lsts_0, lstbn_0, "Об'єктний "},
        {lsts_8, lsTypeBlForNameDoc(99), "Об'єктний "},
        {lsTypeSub(-5), lstbn_0, "Об'єктний "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNameDoc(c.sub, c.bl, &doc), c.want) << c.sub << " " << c.bl;

    // Once NameSub[1] is empty, the fallback goes on to NameSub[2]. With 1, 2 and 3 all empty it
    // gives "".
    doc.NameSub[1].clear();
    EXPECT_EQ(GetNameDoc(lsts_0, lstbn_0, &doc), "Локальний ");
    doc.NameSub[2].clear();
    doc.NameSub[3].clear();
    EXPECT_EQ(GetNameDoc(lsts_4, lstbn_0, &doc), "");

    // A Kind of exactly "elssdSVR" leaves the block name off, but no block (lstbn_None) still
    // yields "".
    Boib47 svr;
    svr.Kind = "elssdSVR";
    svr.NameSub[3] = "Зведений";
    svr.NameBl[2] = "блок";
    EXPECT_EQ(GetNameDoc(lsts_3, lstbn_2, &svr), "Зведений");
    EXPECT_EQ(GetNameDoc(lsts_3, lstbn_None, &svr), "");
    // The lower-case Kind does not match, so the block name is appended again.
    svr.Kind = "elssdsvr"; // exact comparison
    EXPECT_EQ(GetNameDoc(lsts_3, lstbn_2, &svr), "Зведенийблок");
    EXPECT_EQ(GetNameDoc(lsts_1, lstbn_0, nullptr), "");
}

// A non-zero first argument (1 or -1 here) gives lstbn_2 whatever the other arguments are. With 0
// and true, lstb_3 gives lstbn_1. With 0 and false, lstb_0 to lstb_3 map to lstbn_0, lstbn_3,
// lstbn_4 and lstbn_5. The fourth argument is 0.0 in every case.
TEST(DocRoutines, DefTypeBlForNMMapsBlockKinds)
{
    struct Case { int first; bool second; lsTypeBl bl; lsTypeBlForNameDoc want; };
    const Case cases[] = {
        {1, true, lstb_3, lstbn_2},
        {-1, false, lstb_0, lstbn_2},
        {0, true, lstb_3, lstbn_1},
        {0, false, lstb_0, lstbn_0},
        {0, false, lstb_1, lstbn_3},
        {0, false, lstb_2, lstbn_4},
        {0, false, lstb_3, lstbn_5},
        // Outside the table: no block name.
        {0, false, lstb_End, lstbn_None},
        {0, false, lsTypeBl(-1), lstbn_None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefTypeBlForNM(c.first, c.second, c.bl, 0.0), c.want) << c.first << " " << c.bl;
}

// ido_2 gives level 0 for any sub-kind, even 77. ido_3 with sub-kinds 1 to 3 gives levels 1 to 3.
// ido_4 with 1 and 2 gives 4 and 5 but has no level for 3. ido_5 with 1 to 3 gives 6 to 8. Every
// other pair gives -1.
TEST(DocRoutines, DefTypeLevelDocTable)
{
    struct Case { IdOwn own; lsTypeSub sub; int want; };
    const Case cases[] = {
        {ido_2, lsts_1, 0}, {ido_2, lsts_0, 0}, {ido_2, lsTypeSub(77), 0},
        {ido_3, lsts_1, 1}, {ido_3, lsts_2, 2}, {ido_3, lsts_3, 3},
        {ido_4, lsts_1, 4}, {ido_4, lsts_2, 5}, {ido_4, lsts_3, -1},
        {ido_5, lsts_1, 6}, {ido_5, lsts_2, 7}, {ido_5, lsts_3, 8},
        // No level outside the table.
        {ido_3, lsts_0, -1}, {ido_5, lsts_4, -1}, {ido_1, lsts_1, -1},
        {IdOwn(-3), lsts_1, -1}, {ido_End, lsts_2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefTypeLevelDoc(c.own, c.sub), c.want) << c.own << " " << c.sub;
}
