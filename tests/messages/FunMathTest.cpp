// Rounding, the decimals of quantities and prices, and number texts.
#include "messages/Fun_math.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "tests/support/Scopes.h"
#include "ui/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <windows.h>

namespace {

// A canvas on a memory DC, with the default font.
struct MemoryCanvas {
    HDC dc = CreateCompatibleDC(nullptr);
    TCanvas canvas{dc};
    ~MemoryCanvas() { DeleteDC(dc); }
};

const AnsiString Zero04 = "\x04";

} // namespace

TEST(FunMath, RoundTakesHalvesAwayFromZeroWithTheNudge)
{
    struct Case { double x; int n; double want; };
    const Case cases[] = {
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {1.005, 2, 1.01},          // the binary value lies just below the half
        {2.675, -2, 2.68},         // a negative count rounds like the positive one
        {0.124999999995, 2, 0.13}, // less than 1e-10 below the half: up
        {0.1249999, 2, 0.12},
        {-0.001, 2, 0},
        {123.456, 0, 123},
        {0, 5, 0},
        {0.0000000014, 9, 0.000000002}, // a tenth of a unit below the half at 9 decimals
        {1.5, 10, 1.5},            // from 10 decimals the nudge stays below a unit
        {1.00000000003, 10, 1.0},
        {1.00000000005, 10, 1.0000000001},
        {1e300, 20, 1e300},        // beyond a double at this scale: unchanged
        {1.5, 400, 1.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(round(c.x, c.n), c.want) << c.x << " " << c.n;
}

TEST(FunMath, SpecRoundKeepsTheDecimalsTheTotalNeeds)
{
    struct Case { double x, k, minDec; int want; double rounded; };
    const Case cases[] = {
        {0.0023, 1, 2, 3, 0.002},        // total shows as zero: the first significant digit
        {0.0023, 1, 5, 5, 0.0023},       // ... but at least minDec
        {1.23456, 1, 2, 4, 1.2346},      // log10(0.0001 / 1) is whole: round to it
        {1.23456789, 3, 2, 4, 1.2346},   // 3 decimals would change the total 3.70 to 3.71
        {2, 3, 2, 3, 2},                 // the total never changes: minDec + 1
        {1.23456789, 3, 6, 5, 1.23457},  // minDec above the count: the count
        {5, 0, 2, 2, 5},                 // no multiplier: minDec, x untouched
        {0, 3, 4, 4, 0},
    };
    for (const Case& c : cases) {
        double x = c.x;
        EXPECT_EQ(SpecRound(x, c.k, c.minDec), c.want) << c.x << " " << c.k;
        EXPECT_DOUBLE_EQ(x, c.rounded) << c.x << " " << c.k;
    }
}

TEST(FunMath, SpecRoundResByKind)
{
    double x = -1.23456789;
    SpecRoundRes(x, 3, rkr_Kol, 0); // sign kept, at least 4 decimals: 5 here
    EXPECT_DOUBLE_EQ(x, -1.23457);
    x = 1.23456789;
    SpecRoundRes(x, 1e-11, rkr_Kol, 0);
    EXPECT_DOUBLE_EQ(x, 1.23456789);
    SpecRoundRes(x, 3, rkr_Dec, 2);
    EXPECT_DOUBLE_EQ(x, 1.23);
    x = 1.23456789;
    SpecRoundRes(x, 3, ETypeRndKolRs(3), 2);
    SpecRoundRes(x, 3, rkr_None, 2);
    EXPECT_DOUBLE_EQ(x, 1.23456789);
}

TEST(FunMath, PriceDecimals)
{
    double price = 10.0;
    EXPECT_EQ(SpecRoundCen(price, 1), -1); // every decimal a zero
    EXPECT_DOUBLE_EQ(price, 10.0);
    price = 12.3456;
    EXPECT_EQ(SpecRoundCen(price, 1), 4);
    // A total that moves by more than 0.01 falls back to 1, then 0 decimals.
    price = 1.23456;
    EXPECT_EQ(SpecRoundCen(price, -1000), 0);
    EXPECT_DOUBLE_EQ(price, 1.0);
    // DefRoundCen takes |k| and keeps at least 2 decimals.
    price = 1.23456;
    EXPECT_EQ(DefRoundCen(price, -1000), 5);
    EXPECT_DOUBLE_EQ(price, 1.23456);
    price = 10.0;
    EXPECT_EQ(DefRoundCen(price, 1), 2);
    EXPECT_DOUBLE_EQ(price, 10.0);
    price = 10.5;
    EXPECT_EQ(DefRoundCen(price, 1), 2);
    EXPECT_DOUBLE_EQ(price, 10.5);
}

TEST(FunMath, NumberTexts)
{
    DecimalSeparatorScope keep('.');
    struct Case { AnsiString got; const char* want; };
    const Case cases[] = {
        {DFloatToStr(1.5, 2), "1,50"},
        {DFloatToStr(1.5, -2), "1,5"},
        {DFloatToStr(2.0, -2), "2"},
        {DFloatToStr(2.675, 2), "2,68"},
        {DFloatToStr(-2.5, 0), "-3"},
        {DFloatToStr(0.000123, 6), "0,000123"},
        {DFloatToStr(1e-7, 2), "0,00"},
        {DFloatToStr(1.5, 25), "1,500000000000000000"}, // 18 decimals at most
        {DFloatToStr(123456789012345.0, 2), "123456789012345,00"},
        // A negative value that rounds to zero is written without its sign.
        {DFloatToStr(-0.001, 2), "0,00"},
        {DFloatToStr(-0.004, -2), "0"},
        // More than 15 integer digits: the exponent form, whose exponent a
        // zero cut leaves alone.
        {DFloatToStr(1e20, 2), "1,00000000000000E+20"},
        {DFloatToStr(1e20, -2), "1E+20"},
        {DFloatToStr(-1234567890123456789.0, -3), "-1,23456789012346E+18"},
        {MFloatToStr(1.5, -3, 2), "1,50"},
        {MFloatToStr(1.5, -3, 0), "1,5"},
        {MFloatToStr(2.0, -3, 0), "2"},
        {MFloatToStr(1.25, 3, 1), "1,250"}, // a positive count cuts nothing
        {MFloatToStr(0.004, 2, 0), "\x04"},
        {MFloatToStr(1e20, -3, 0), "1E+20"},
        {DDFloatToStr(0, 2), "\x04"},
        {DDFloatToStr(1e-10, 2), "\x04"},   // at most MinRound
        {DDFloatToStr(0.5, 2), "0,50"},
        {PDFloatToStr(0, 2), ""},
        {PDFloatToStr(0.25, -2), "0,25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(FunMath, TextFormsLeaveTheirSeparatorSet)
{
    DecimalSeparatorScope keep(',');
    EXPECT_EQ(DFloatToStrPT(1.5, 2), "1.50");
    EXPECT_EQ(DecimalSeparator(), '.');
    EXPECT_EQ(PDFloatToStr(0, 2), ""); // returns before it converts
    EXPECT_EQ(DecimalSeparator(), '.');
    EXPECT_EQ(DFloatToStr(1.5, 2), "1,50");
    EXPECT_EQ(DecimalSeparator(), ',');
    SetDecimalSeparator('.');
    MFloatToStr(1, 2, 0);
    EXPECT_EQ(DecimalSeparator(), ',');
    SetDecimalSeparator('.');
    DStrToFloat("1");
    EXPECT_EQ(DecimalSeparator(), ',');
    SetDecimalSeparator('.');
    EXPECT_EQ(DStrToFloat("-"), 0); // the lone minus does not touch it
    EXPECT_EQ(DecimalSeparator(), '.');
}

TEST(FunMath, FittedTextsDropDecimals)
{
    struct Case { AnsiString got; const char* want; };
    const Case cases[] = {
        {DFloatToStr(123.456, -3, 4), "123,5"}, // four characters besides the separator
        {DFloatToStr(123.456, -3, 3), "123"},   // the integer part fills maxLen
        {DFloatToStr(123.456, -3, 10), "123,456"},
        {DFloatToStr(123.4, -3, 5), "123,4"},
        {DFloatToStr(99.96, -2, 3), "100"},     // fewer decimals may carry
        {DFloatToStr(12345.6, -1, 3), "12346"}, // never cut
        // A count of 0 or more drops decimals as well and keeps its zeros.
        {DFloatToStr(123.456, 3, 5), "123,46"},
        {DFloatToStr(1.5, 3, 3), "1,50"},
        {DFloatToStr(123456.0, 0, 4), "123456"},
        {DFloatToStr(12.5, 0, 4), "13"},
        {DDFloatToStr(0, -3, 4), "\x04"},
        {DDFloatToStr(1e-10, -3, 4), "0"}, // the fitted form tests below MinRound
        {DDFloatToStr(123.456, -3, 4), "123,5"},
        {NumericCat(123.456, 3, 5), "123,46"},
        {NumericCat(123.456, 3, 10), "123,456"},
        {NumericCat(1.5, 2, 3), "1,5"},       // trailing zeros cut
        {NumericCat(123456.5, 2, 4), "123457"}, // the integer part is longer: no decimals
        {NumericCat(123456.0, 0, 4), "123456"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(FunMath, WidthFittedTextsAreRightAligned)
{
    MemoryCanvas m;
    TCanvas& canvas = m.canvas;
    const AnsiString text = DFloatToStr(1234.5, 2);
    const int textWidth = canvas.TextWidth(text);
    const int blank = canvas.TextWidth(" ");
    ASSERT_GT(blank, 0);
    struct Case { int width; size_t blanks; };
    const Case cases[] = {
        {textWidth, 0},
        {textWidth + 1, 0},
        {textWidth + 1 + blank - 1, 0},
        {textWidth + 1 + blank, 1},
        {textWidth + 1 + 5 * blank + blank / 2, 5},
        {textWidth + 1 + 100 * blank, 21}, // at most 21 blanks
    };
    for (const Case& c : cases) {
        AnsiString got = DFloatToStr(1234.5, 2, c.width, &canvas);
        EXPECT_EQ(got, AnsiString(c.blanks, ' ') + text) << c.width;
        EXPECT_LE(canvas.TextWidth(got), std::max(c.width, textWidth)) << c.width;
    }
    const AnsiString m3 = MFloatToStr(1.5, -3, 2);
    EXPECT_EQ(MFloatToStr(1.5, -3, canvas.TextWidth(m3) + 1 + 2 * blank, &canvas, 2), "  " + m3);
    EXPECT_EQ(DFloatToStr(1.5, 2, 500, nullptr), "1,50");
}

TEST(FunMath, DIntToStrAnyRadixAndWidth)
{
    struct Case { int value, width; char fill; int radix; const char* want; };
    const Case cases[] = {
        {42, 5, '0', 10, "00042"},
        {255, 1, ' ', 16, "ff"},
        {-5, 0, '0', 16, "-5"},             // width 0 ignores the radix
        {-5, 4, ' ', 10, "  -5"},
        {-1, 1, '0', 16, "ffffffff"},       // other radixes: unsigned 32 bits
        {-1, 1, '0', 2, "11111111111111111111111111111111"},
        {INT_MIN, 1, '0', 10, "-2147483648"},
        {INT_MIN, 1, '0', 2, "10000000000000000000000000000000"},
        {35, 3, '.', 36, "..z"},
        {12345, 2, '0', 10, "12345"},       // never cut
        {12345, -3, '0', 10, "12345"},
        {7, 3, '0', 1, "007"},              // a radix outside 2 to 36: decimal
        {255, 3, '0', 37, "255"},
        {0, 1, '0', 8, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DIntToStr(c.value, c.width, c.fill, c.radix), c.want) << c.value << " " << c.radix;
    // Wider than the 29 characters the old buffers held.
    EXPECT_EQ(DIntToStr(5, 40, '*', 10), AnsiString(39, '*') + "5");
    EXPECT_EQ(DIntToStr(-1, 33, ' ', 2), " " + AnsiString(32, '1'));
}

TEST(FunMath, ReadingNumbers)
{
    struct IntCase { const char* text; int want; };
    const IntCase ints[] = {
        {"12ab", 12}, {"", 0}, {"  -7", -7}, {"\t+5", 5}, {"abc", 0}, {"- 5", 0},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"-2147483648", INT_MIN},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(DStrToInt(c.text), c.want) << c.text;

    DecimalSeparatorScope keep('.');
    EXPECT_EQ(DStrToFloat("-"), 0);
    EXPECT_EQ(DStrToFloat(""), 0);
    EXPECT_DOUBLE_EQ(DStrToFloat("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(DStrToFloat(" -2,25 "), -2.25);
    EXPECT_DOUBLE_EQ(DStrToFloat("1,5E3"), 1500);
    for (const char* bad : {"1.5", "abc", "1,5,", "--1", "1 000"})
        EXPECT_THROW(DStrToFloat(bad), EConvertError) << bad;
}
