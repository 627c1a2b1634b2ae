// Floating-point texts with the process-wide decimal separator.
#include "rtl/Exception.h"
#include "rtl/FloatText.h"
#include "rtl/FormatSettings.h"
#include "tests/support/Scopes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Each row gives value, precision as significant digits, and decimals. In fixed form a value keeps
// at most 15 significant digits and 18 decimals, and zeros fill the rest. When rounding leaves
// more than 15 integer digits, the text falls back to exponent form with precision-1 decimals. For
// example, 999999999999999.9 at 0 decimals rounds to 1000000000000000, which has 16 digits, so the
// result is "1,00000000000000E+15".
TEST(FloatText, FixedFormatCases)
{
    // Every text written or read in this test uses ',' as set through this scope.
    DecimalSeparatorScope comma(',');
    struct Case { double value; int precision, digits; const char* want; };
    const Case cases[] = {
        {1.5, 15, 2, "1,50"},
        {1.5, 15, 0, "2"},           // halves away from zero
        {-1.5, 15, 0, "-2"},
        {0.125, 15, 2, "0,13"},      // an exact binary half
        {1.005, 15, 2, "1,00"},      // just below the half: no nudge here
        {0.05, 15, 3, "0,050"},
        {0.0004, 15, 3, "0,000"},
        {-0.0004, 15, 3, "0,000"},   // zero has no minus sign
        {-0.0, 15, 2, "0,00"},
        {9.999, 15, 2, "10,00"},     // a carry adds a digit
        {0.6, 15, 0, "1"},
        {123456789012345.0, 15, 2, "123456789012345,00"},
        {0.1, 15, 20, "0,100000000000000000"}, // 18 decimals at most; beyond 15 digits zeros
        {1.0 / 3, 15, 18, "0,333333333333333000"},
        {1e20, 15, 2, "1,00000000000000E+20"},  // more than 15 integer digits
        {-1234567890123456789.0, 15, 0, "-1,23456789012346E+18"},
        {999999999999999.9, 15, 0, "1,00000000000000E+15"}, // carried past 15 digits
    };
    // Streaming the value and the decimals names the failing row in the report.
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, ffFixed, c.precision, c.digits), c.want) << c.value << " " << c.digits;
}

// In exponent form, precision counts significant digits and digits is the least width of the
// exponent. So 1.5e-7 at 4 and 2 gives "1,500E-07", and 12345 at 1 and 0 gives "1E+4". NaN and
// infinity ignore the format. The largest double overflows fixed form and takes exponent form.
TEST(FloatText, ExponentFormAndSpecialValues)
{
    DecimalSeparatorScope comma(',');
    EXPECT_EQ(FloatToStrF(1.5e-7, ffExponent, 4, 2), "1,500E-07");
    EXPECT_EQ(FloatToStrF(0, ffExponent, 3, 2), "0,00E+00");
    EXPECT_EQ(FloatToStrF(12345, ffExponent, 1, 0), "1E+4");
    EXPECT_EQ(FloatToStrF(std::numeric_limits<double>::quiet_NaN(), ffFixed, 15, 2), "NAN");
    EXPECT_EQ(FloatToStrF(-HUGE_VAL, ffFixed, 15, 2), "-INF");
    EXPECT_EQ(FloatToStrF(1.7976931348623157e308, ffFixed, 15, 2), "1,79769313486232E+308");
}

// Writing and reading both follow the current process separator, and the other character is
// refused. Changing it with SetDecimalSeparator takes effect at once for the next read.
TEST(FloatText, WritesAndReadsWithTheProcessSeparator)
{
    DecimalSeparatorScope point('.');
    EXPECT_EQ(FloatToStrF(2.25, ffFixed, 15, 2), "2.25");
    EXPECT_DOUBLE_EQ(StrToFloat("2.25"), 2.25);
    EXPECT_THROW(StrToFloat("2,25"), EConvertError);
    // Changed inside the scope, so the rest of the test reads with ','.
    SetDecimalSeparator(',');
    EXPECT_EQ(DecimalSeparator(), ',');
    EXPECT_DOUBLE_EQ(StrToFloat("2,25"), 2.25);
    EXPECT_THROW(StrToFloat("2.25"), EConvertError);
}

// An accepted text is blanks, an optional sign, digits on at least one side of one separator, an
// optional exponent with digits, then blanks. Overflow fails, while underflow reads as zero. Hex
// and INF are refused.
TEST(FloatText, ReadsOnlyWholeNumbers)
{
    DecimalSeparatorScope comma(',');
    struct Case { const char* text; bool ok; double value; };
    const Case cases[] = {
        {"12", true, 12},
        {"  -12,5  ", true, -12.5},
        {"+,5", true, 0.5},
        {"12,", true, 12},
        {"1,5E3", true, 1500},
        {"1,5e-2", true, 0.015},
        {"1E400", false, 0},        // beyond a double
        {"1E-400", true, 0},        // below the smallest: zero
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {",", false, 0},
        {"1,2,3", false, 0},
        {"1E", false, 0},
        {"12ab", false, 0},
        {"1 2", false, 0},
        {"0x10", false, 0},
        {"INF", false, 0},
    };
    for (const Case& c : cases) {
        // The -99 sentinel shows whether a failed read wrote to the output.
        double v = -99;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, -99) << c.text; // a failed read leaves the value alone
    }
    // The conversion error's message quotes the text that failed.
    try {
        StrToFloat("abc");
        FAIL() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_NE(e.Message.find("abc"), AnsiString::npos);
    }
}

// Trailing fraction zeros go, but at least keep decimals remain, and the separator goes once no
// decimal is left. In an exponent text only the mantissa is cut, so "E+20" stays whole. A minus
// sign stays even on zero.
TEST(FloatText, TrimDecimalZerosLeavesIntegersAndExponents)
{
    struct Case { const char* text; int keep; const char* want; };
    const Case cases[] = {
        {"1,500", 0, "1,5"},
        {"2,000", 0, "2"},
        {"1,500", 2, "1,50"},
        {"1,000", 2, "1,00"},
        {"1,5", 3, "1,5"},
        {"100", 0, "100"},                       // no separator: nothing to cut
        {"1,00000000000000E+20", 0, "1E+20"},    // the exponent keeps its zeros
        {"1,23000000000000E-10", 0, "1,23E-10"},
        {"-0,0", 0, "-0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrimDecimalZeros(c.text, ',', c.keep), c.want) << c.text;
}
