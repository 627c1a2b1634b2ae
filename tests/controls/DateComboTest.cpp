// The date combo box's rules without a screen: the check of a typed text,
// the packed date word, the place of the drop-down on a work area, and a
// combo box without a window keeping what it is given before its first
// initialisation.
#include "Scopes.h"
#include "controls/UXDateCombo.h"
#include "rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

const TDateTime kNow = EncodeDateTime(2025, 3, 7, 10, 30);

} // namespace

TEST(DateCombo, TypedTextIsADateOnlyWhenEveryPartFitsItsRange)
{
    struct Case {
        const char* text;
        const char* date; // null: impossible
    } cases[] = {
        {"29.02.2024", "29.02.2024"},
        {"29.02.2023", nullptr}, // no leap day
        {"28.02.2023", "28.02.2023"},
        {"31.04.2025", nullptr},
        {"30.04.2025", "30.04.2025"},
        {"15/03/2025", "15.03.2025"}, // the separators are not read
        {" 5.03.2025", "05.03.2025"}, // a leading blank is allowed
        {"5 .03.2025", nullptr},      // a blank after a digit is not
        {"15.  .2025", nullptr},      // half typed: month blank
        {"  .  .    ", nullptr},
        {"", nullptr},
        {"01.02.1899", nullptr},
        {"01.01.1900", "01.01.1900"},
        {"31.12.2222", "31.12.2222"},
        {"01.01.2223", nullptr},
        {"00.03.2025", nullptr},
        {"15.13.2025", nullptr},
        {"15.03.20", nullptr}, // the year runs past the text: blank
    };
    for (const Case& c : cases) {
        const DateTextCheck check = CheckDateText(c.text);
        EXPECT_EQ(check.Bad, c.date == nullptr) << c.text;
        if (c.date) {
            EXPECT_EQ(DmyText(check.Date), c.date) << c.text;
        }
    }
}

TEST(DateCombo, PackedWordKeepsTheBitLayoutForTheYearsItHolds)
{
    struct Case {
        int y, m, d;
        uint16_t word;
    } cases[] = {
        {2025, 3, 15, 12911}, // 15 + 32 x 3 + 512 x 25
        {1995, 1, 1, 48673},  // 1 + 32 + 512 x 95
        {1990, 1, 1, 46113},  // the first year it holds
        {1999, 12, 31, 51103},
        {2000, 1, 1, 33},
        {2089, 12, 31, 45983}, // the last
    };
    for (const Case& c : cases) {
        const TDateTime date = EncodeDate(c.y, c.m, c.d);
        EXPECT_EQ(PackDateWord(date), c.word) << c.y;
        EXPECT_EQ(UnpackDateWord(c.word), date) << c.y;
    }
    // Every day of the years it holds comes back unchanged and is never 0.
    for (TDateTime d = EncodeDate(1990, 1, 1); d <= EncodeDate(2089, 12, 31); d += 1) {
        const uint16_t word = PackDateWord(d);
        ASSERT_NE(word, 0);
        ASSERT_EQ(UnpackDateWord(word), d) << DmyText(d);
    }
}

TEST(DateCombo, PackedWordRefusesOtherYearsAndWordsThatNameNoDate)
{
    for (TDateTime date : {EncodeDate(1985, 6, 1), EncodeDate(1989, 12, 31), EncodeDate(2090, 1, 1),
                           EncodeDate(2222, 5, 5), EncodeDate(1900, 1, 1)}) {
        try {
            PackDateWord(date);
            ADD_FAILURE() << DmyText(date) << " was packed";
        } catch (const Exception& e) {
            EXPECT_EQ(e.HelpContext, 99);
            EXPECT_NE(e.Message.find(DmyText(date)), AnsiString::npos) << e.Message;
        }
    }
    // Month 0 and 13, day 0, 30 February.
    for (uint16_t word : {uint16_t(12800 + 15), uint16_t(12800 + 13 * 32 + 1), uint16_t(12800 + 96),
                          uint16_t(12800 + 64 + 30)})
        EXPECT_THROW(UnpackDateWord(word), EConvertError) << word;
}

TEST(DateCombo, DropDownOpensTowardTheMiddleOfItsMonitorsWorkArea)
{
    const SIZE form{180, 200};
    struct Case {
        const char* where;
        RECT work, field;
        POINT at;
    } cases[] = {
        {"top left: below, left edges", {0, 0, 1280, 994}, {20, 30, 141, 51}, {20, 51}},
        {"top right: below, right edges", {0, 0, 1280, 994}, {1000, 30, 1121, 51}, {941, 51}},
        {"bottom left: above", {0, 0, 1280, 994}, {20, 900, 141, 921}, {20, 700}},
        {"bottom right: above, right edges", {0, 0, 1280, 994}, {1000, 900, 1121, 921}, {941, 700}},
        // A second monitor right of the first: its own halves count.
        {"second monitor, its top left", {1920, 0, 3840, 1040}, {2000, 100, 2121, 121}, {2000, 121}},
        {"second monitor, its top right", {1920, 0, 3840, 1040}, {3600, 100, 3721, 121}, {3541, 121}},
        {"monitor left of the main one", {-1920, 0, 0, 1040}, {-1900, 100, -1779, 121}, {-1900, 121}},
        {"monitor above the main one", {0, -1080, 1920, -40}, {50, -200, 171, -179}, {50, -400}},
        // Kept on the work area at its edges.
        {"field at the right edge", {0, 0, 1280, 994}, {1200, 10, 1321, 31}, {1100, 31}},
        {"field over the left edge", {0, 0, 1280, 994}, {-60, 10, 61, 31}, {0, 31}},
        {"field at the top, in the lower half", {0, 0, 1280, 300}, {20, 160, 141, 181}, {20, 0}},
    };
    for (const Case& c : cases) {
        const POINT at = CalcDropDownPos(c.work, c.field, form);
        EXPECT_EQ(at.x, c.at.x) << c.where;
        EXPECT_EQ(at.y, c.at.y) << c.where;
    }
}

TEST(DateCombo, ADateOrTextGivenBeforeTheFirstInitialisationIsKept)
{
    ClockScope clock(kNow);
    TComponent owner;
    TXDateCombo& given = TComponent::Make<TXDateCombo>(owner);
    given.WSelDate(EncodeDate(2024, 12, 24));
    EXPECT_EQ(DmyText(given.SelDate()), "24.12.2024");
    EXPECT_EQ(given.RsSelDate(), "24.12.2024");
    EXPECT_FALSE(given.RChanged());

    TXDateCombo& text = TComponent::Make<TXDateCombo>(owner);
    text.WsSelDate("01.05.2023");
    EXPECT_EQ(DmyText(text.SelDate()), "01.05.2023");
    EXPECT_EQ(text.RsSelDate(), "01.05.2023");

    // Nothing given: the first initialisation takes today.
    TXDateCombo& plain = TComponent::Make<TXDateCombo>(owner);
    plain.Init();
    EXPECT_EQ(DmyText(plain.SelDate()), "07.03.2025");
}

TEST(DateCombo, ImpossibleTextKeepsTheDateAndReadsAsNoText)
{
    ClockScope clock(kNow);
    TComponent owner;
    TXDateCombo& combo = TComponent::Make<TXDateCombo>(owner);
    combo.WSelDate(EncodeDate(2025, 3, 15));
    int changes = 0;
    combo.OnChange = [&](TControl& sender) {
        EXPECT_EQ(&sender, &combo);
        ++changes;
    };
    combo.WsSelDate("01.02.1899");
    EXPECT_TRUE(combo.BadText());
    EXPECT_EQ(combo.RsSelDate(), "");
    EXPECT_FALSE(combo.RCorrect());
    EXPECT_EQ(DmyText(combo.SelDate()), "15.03.2025");
    EXPECT_GT(changes, 0);
    // The packed word of a date outside its years is refused, not cut.
    combo.WSelDate(EncodeDate(1985, 6, 1));
    EXPECT_THROW(combo.RWDate(), Exception);
    combo.WWDate(12911);
    EXPECT_EQ(DmyText(combo.SelDate()), "15.03.2025");
    EXPECT_EQ(combo.RWDate(), 12911);
    // A word that names no date changes nothing.
    EXPECT_THROW(combo.WWDate(12800 + 15), EConvertError);
    EXPECT_EQ(DmyText(combo.SelDate()), "15.03.2025");
}
