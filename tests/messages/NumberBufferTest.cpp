// Number conversions in character buffers and their text wrappers.
#include "messages/Ubs_dbl.h"
#include "messages/Ubs_dword.h"
#include "messages/Ubs_int.h"
#include "messages/Ureducer_bs.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "tests/support/Scopes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// A buffer filled with a mark byte, so that a test sees every byte written.
struct MarkedBuffer {
    static constexpr char Mark = '#';
    char bytes[64];
    MarkedBuffer() { std::memset(bytes, Mark, sizeof bytes); }
    // The bytes before the first mark.
    AnsiString Until() const
    {
        size_t n = 0;
        while (n < sizeof bytes && bytes[n] != Mark)
            ++n;
        return AnsiString(bytes, n);
    }
};

} // namespace

TEST(NumberBuffers, DoubleToBufferCases)
{
    // The scope stays open to the end of the test, so every conversion below runs with the global
    // separator set through it, yet the rows expect a comma in each text.
    DecimalSeparatorScope keep('.');
    // In the rows, a positive decimal count keeps trailing zeros, a negative one drops them down
    // to the minimum in the next field, and a minimum above the count is ignored: 2.5 with -3 and
    // 2 gives "2,50", with -3 and 4 gives "2,5".
    struct Case { double value; int d, m; unsigned char flags; const char* want; };
    const Case cases[] = {
        {1234.5, 2, 0, dtb_Terminate, "1234,50"},
        {1234.5, -2, 0, 0, "1234,5"},
        {100, -2, 0, 0, "100"},
        {2.5, -3, 2, 0, "2,50"},
        {2.5, -3, 4, 0, "2,5"},       // a minimum above the count: every zero goes
        {2.5, -3, 1, 0, "2,5"},
        {-0.75, 1, 0, 0, "-0,8"},     // the library's rounding
        {-0.001, 2, 0, 0, "0,00"},    // rounds to zero: no sign
        {1e-11, 2, 0, dtb_ZeroDigit, "0"},
        {1e-11, 2, 0, 0, ""},
        {1e20, -2, 0, 0, "1E+20"},    // the exponent keeps its zeros
        {1.5, 40, 0, 0, "1,500000000000000000"}, // decimals clamped to 18
        {1.5, -40, 0, 0, "1,5"},
        {1.5, INT_MIN, 0, 0, "1,5"},
    };
    for (const Case& c : cases) {
        MarkedBuffer b;
        // The returned count excludes any terminator, so the mark check at bytes[n] shows that a
        // '\0' is written only when dtb_Terminate is asked for.
        int n = DoubleToBuffer(c.value, b.bytes, c.d, c.m, c.flags);
        EXPECT_EQ(AnsiString(b.bytes, size_t(n)), c.want) << c.value << " " << c.d;
        EXPECT_EQ(b.bytes[n], c.flags & dtb_Terminate ? '\0' : MarkedBuffer::Mark) << c.value;
    }
    // Read while the scope is still open; its destructor runs only when the test ends.
    EXPECT_EQ(DecimalSeparator(), ',');
    MarkedBuffer zero;
    // With dtb_ZeroDigit a zero yields "0" and a count of 1; the terminator follows it, and the
    // third byte still holds the mark.
    EXPECT_EQ(DoubleToBuffer(0, zero.bytes, 2, 0, dtb_ZeroDigit | dtb_Terminate), 1);
    EXPECT_EQ(AnsiString(zero.bytes, 3), AnsiString("0\0#", 3));
    // A null buffer gives a count of 0 rather than a write.
    EXPECT_EQ(DoubleToBuffer(1.5, nullptr, 2, 0, dtb_Terminate), 0);
}

TEST(NumberBuffers, DoubleToBufferStaysWithinItsSize)
{
    // The longest texts: 15 integer digits with 18 decimals, and the largest
    // double in the exponent form.
    for (double v : {-999999999999999.0, -1.7976931348623157e308, -123456789012345.6}) {
        MarkedBuffer b;
        // 99 decimals are clamped to 18, as in the row with 40, which gives each value its longest
        // text.
        int n = DoubleToBuffer(v, b.bytes, 99, 0, dtb_Terminate);
        // Adding one for the terminator keeps the whole write within DoubleBufferSize bytes.
        EXPECT_LE(n + 1, DoubleBufferSize) << v;
        // The first byte past DoubleBufferSize must keep its mark, so nothing is written beyond
        // that size.
        EXPECT_EQ(b.bytes[DoubleBufferSize], MarkedBuffer::Mark) << v;
    }
    MarkedBuffer b;
    // The sign, 15 integer digits, the comma and 18 decimals make 1 + 15 + 1 + 18 = 35 characters,
    // one less than DoubleBufferSize, so this text plus its terminator fills that size exactly.
    EXPECT_EQ(DoubleToBuffer(-999999999999999.0, b.bytes, 18, 0, dtb_Terminate), DoubleBufferSize - 1);
    // The wrappers are not bound to the 24 bytes they once had.
    EXPECT_EQ(Double_Txt(123456789012345.0, 18), "123456789012345,000000000000000000");
}

TEST(NumberBuffers, CharToDoubleCases)
{
    DecimalSeparatorScope keep('.');
    struct Case { const char* text; char sep; double want; int consumed, decimals; };
    const Case cases[] = {
        {"  -12.5 ", '.', -12.5, 7, 1},
        {"12", ',', 12, 2, 0},
        {"abc", ',', 0, 0, 0},
        {"  abc", ',', 0, 2, 0},
        {"+3,25;", ',', 3.25, 5, 2},
        {"3.25", ',', 3, 1, 0},         // another separator stops the scan
        {",5", ',', 0.5, 2, 1},
        {"7,", ',', 7, 2, 0},
        {"", ',', 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Both outputs start at -1 so that a value which is never written cannot pass.
        int consumed = -1, decimals = -1;
        // The consumed count includes leading blanks but not trailing ones: "  -12.5 " gives 2 + 5
        // = 7. "  abc" gives 2 even though no number follows.
        EXPECT_DOUBLE_EQ(CharToDouble(c.text, &consumed, c.sep, &decimals), c.want) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
        EXPECT_EQ(decimals, c.decimals) << c.text;
    }
    EXPECT_EQ(DecimalSeparator(), ',');
    int consumed = -1, decimals = -1;
    // A null text gives 0 and still writes 0 to both outputs.
    EXPECT_EQ(CharToDouble(nullptr, &consumed, ',', &decimals), 0);
    EXPECT_EQ(consumed, 0);
    EXPECT_EQ(decimals, 0);
    // Both output pointers may be null.
    EXPECT_EQ(CharToDouble("5", nullptr, ',', nullptr), 5);
    // Texts that are no number pass the conversion error on and write nothing.
    for (const char* bad : {"-", ",", "1,2,3", "+-1"}) {
        consumed = decimals = -1;
        // When the conversion throws, consumed keeps its -1, so no partial count escapes.
        EXPECT_THROW(CharToDouble(bad, &consumed, ',', &decimals), EConvertError) << bad;
        EXPECT_EQ(consumed, -1) << bad;
    }
}

TEST(NumberBuffers, CharToDoubleReadsLongNumbersWhole)
{
    // Far beyond the 55 characters the working buffer once held.
    AnsiString digits = "1" + AnsiString(99, '0') + "," + AnsiString(50, '0') + "1";
    int consumed = 0, decimals = 0;
    // The trailing "x" ends the scan. The fractional part lies far below double precision, so the
    // value compares equal to 1e99.
    EXPECT_DOUBLE_EQ(CharToDouble((digits + "x").c_str(), &consumed, ',', &decimals), 1e99);
    // 1 + 99 zeros + comma + 51 decimals gives 152 characters consumed.
    EXPECT_EQ(consumed, int(digits.size()));
    EXPECT_EQ(decimals, 51);
}

TEST(NumberBuffers, DWORDConversions)
{
    struct Case { const char* text; int max; unsigned long want; int consumed; };
    const Case cases[] = {
        {"4294967297", 10, 1, 10},  // 2^32 + 1 wraps
        {"12345", 3, 123, 3},
        {"  42x", 0, 42, 4},
        {"12345678901", 0, 1234567890, 10}, // 0 means 10 digits
        {"x", 0, 0, 0},
    };
    for (const Case& c : cases) {
        int consumed = -1;
        // 4294967297 is 2^32 + 1, which wraps to 1 modulo 2^32. A limit of 3 reads only "123", and
        // a limit of 0 reads 10 digits, so "12345678901" gives 1234567890.
        EXPECT_EQ(CharToDWORD(c.text, &consumed, c.max), c.want) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    int consumed = -1;
    EXPECT_EQ(CharToDWORD(nullptr, &consumed, 0), 0u);
    EXPECT_EQ(consumed, 0);

    unsigned char buf[16] = {};
    // The largest value, with all ten of its digits, gives DWORDTextSize as the count.
    EXPECT_EQ(DWORDToChar(4294967295ul, buf, 0), DWORDTextSize);
    EXPECT_EQ(AnsiString(reinterpret_cast<char*>(buf), 10), "4294967295");
    // A zero writes nothing unless the third argument is 1, which asks for a single '0'.
    EXPECT_EQ(DWORDToChar(0, buf, 0), 0);
    EXPECT_EQ(DWORDToChar(0, buf, 1), 1);
    EXPECT_EQ(buf[0], '0');
    // A null buffer returns 0 even when a digit is asked for.
    EXPECT_EQ(DWORDToChar(5, nullptr, 1), 0);
    EXPECT_EQ(DWORDToAnsi(0, false), "");
    EXPECT_EQ(DWORDToAnsi(0, true), "0");
    EXPECT_EQ(DWORDToAnsi(3000000000ul, false), "3000000000");
}

TEST(NumberBuffers, bsCharToIntCases)
{
    struct Case { const char* text; char stop; int want, consumed; unsigned char error; };
    const Case cases[] = {
        {"-42x", 0, -42, 3, 0},
        {"+5", 0, 0, 0, 1},                // a plus is not taken
        {"99999999999", 0, 0, 11, 1},      // beyond 32 bits
        {"-2147483648", 0, INT_MIN, 11, 0},
        {"2147483648", 0, 0, 10, 1},
        {";12", ';', 0, 0, 0},             // starts with the stop character
        {"", 0, 0, 0, 0},
        {"  7;", ';', 7, 3, 0},
        {" 7", ' ', 0, 0, 0},              // a blank stop: blanks are not skipped
        {"-", 0, 0, 1, 1},
        {"x", 0, 0, 0, 1},
        {"1234", '3', 12, 2, 0},           // a digit as stop character
    };
    for (const Case& c : cases) {
        int consumed = -1;
        // The error byte starts at 9 so that a row expecting 0 proves it was written.
        unsigned char error = 9;
        // "2147483648" is one above INT_MAX and fails, while "-2147483648" is accepted because
        // INT_MIN's magnitude is one larger. A stop character that comes first, even a blank, ends
        // the scan before anything is read, with no error.
        EXPECT_EQ(bsCharToInt(c.text, &consumed, c.stop, 10, &error), c.want) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // At most 30 characters are read.
    AnsiString zeros = AnsiString(40, '0') + "7";
    int consumed = 0;
    unsigned char error = 9;
    // Only the first 30 characters are read, and all of them are zeros, so the 7 at position 41 is
    // never reached and no error is raised.
    EXPECT_EQ(bsCharToInt(zeros.c_str(), &consumed, 0, 0, &error), 0);
    EXPECT_EQ(consumed, 30);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(bsCharToInt(nullptr, &consumed, 0, 0, &error), 0);
    EXPECT_EQ(consumed, 0);

    char text[] = "  -17|5";
    char* cursor = text;
    // The cursor moves past the blanks and "-17" and stops on '|'.
    EXPECT_EQ(CharToInt(&cursor), -17);
    EXPECT_EQ(*cursor, '|');
    EXPECT_EQ(CharToInt(&cursor), 0); // no number: 0, the cursor stays
    EXPECT_EQ(*cursor, '|');
}

TEST(NumberBuffers, IntegerTexts)
{
    MarkedBuffer b;
    // INT_MIN needs 11 characters (a sign and ten digits), the full IntTextSize.
    EXPECT_EQ(bsIntToChar(INT_MIN, b.bytes, 0), IntTextSize);
    EXPECT_EQ(b.Until(), "-2147483648");
    MarkedBuffer z;
    // As with DWORDToChar, a zero writes nothing unless the last argument is 1.
    EXPECT_EQ(bsIntToChar(0, z.bytes, 0), 0);
    EXPECT_EQ(z.Until(), "");
    EXPECT_EQ(bsIntToChar(0, z.bytes, 1), 1);
    EXPECT_EQ(z.Until(), "0");
    EXPECT_EQ(IntToAnsi(0, false), "");
    EXPECT_EQ(IntToAnsi(0, true), "0");
    EXPECT_EQ(IntToAnsi(-305, false), "-305");
}

TEST(NumberBuffers, AlignedIntegers)
{
    struct Case { int value, width; char fill; const char* want; };
    const Case cases[] = {
        {42, 5, ' ', "   42"},
        {123456, 4, ' ', "****"},
        {0, 3, '0', "000"},
        {0, 0, '0', ""},
        {-42, 3, '0', "-42"},
        {-42, 2, '0', "**"},
        {7, -1, '0', ""},           // a negative width writes nothing
        {7, INT_MIN, '0', ""},
    };
    for (const Case& c : cases) {
        MarkedBuffer b;
        // The count returned is the width itself, or 0 for a negative width. A value that does not
        // fit fills the width with '*'; -42 fits in 3 with its sign but not in 2.
        EXPECT_EQ(AlignIntToChar(c.value, b.bytes, c.width, c.fill), c.width < 0 ? 0 : c.width) << c.value;
        EXPECT_EQ(b.Until(), c.want) << c.value << " " << c.width;
        EXPECT_EQ(IntToAnsiAlign(c.value, c.width, c.fill), c.want) << c.value << " " << c.width;
    }
    EXPECT_EQ(AlignIntToChar(1, nullptr, 3, ' '), 0);
    // The text wrapper pads beyond the 64-byte test buffer: 39 fill characters and the digit make
    // 40.
    EXPECT_EQ(IntToAnsiAlign(5, 40, '.'), AnsiString(39, '.') + "5");
}

TEST(NumberBuffers, DoubleTexts)
{
    EXPECT_EQ(Double_Txt(3.14159, 2), "3,14");
    // Double_Txt shows a zero as "0", while the DoubleToAnsi call below, with only a separator,
    // gives "" for it.
    EXPECT_EQ(Double_Txt(0, 2), "0");
    EXPECT_EQ(DoubleToAnsi(0.0, 2, '.'), "");
    EXPECT_EQ(DoubleToAnsi(1.5, 2, '.'), "1.50");
    EXPECT_EQ(DoubleToAnsi(1.5, -2, ','), "1,5");
    // With a positive decimal count, the exponent form keeps the mantissa's zeros, unlike the
    // "1E+20" row that uses -2.
    EXPECT_EQ(DoubleToAnsi(1e20, 2, '.'), "1.00000000000000E+20");
    EXPECT_EQ(DoubleToAnsi(2.5, -3, 2, false), "2,50");
    EXPECT_EQ(DoubleToAnsi(0.0, -3, 2, false), "");
    // The last flag asks for "0" where a zero would otherwise give "".
    EXPECT_EQ(DoubleToAnsi(0.0, -3, 2, true), "0");
}

TEST(NumberBuffers, DelimitedTexts)
{
    char text[] = "name;rest";
    char* cursor = text;
    // The cursor stops on the ';' itself, at text + 4, and is not moved past it.
    EXPECT_EQ(Txt_Ansi(&cursor, ';', '|'), "name");
    EXPECT_EQ(cursor, text + 4);
    char* end = text + 5;
    // Starting just after the delimiter, the read runs to the terminator and leaves the cursor on
    // it.
    EXPECT_EQ(Txt_Ansi(&end, ';', '|'), "rest");
    EXPECT_EQ(*end, '\0');
    EXPECT_EQ(Txt_Ansi(nullptr, ';', '|'), "");

    MarkedBuffer b;
    // The copy runs up to and including the first character found in the set, so "name;" and a
    // count of 5.
    EXPECT_EQ(Txt_Substr(b.bytes, "name;rest", ";"), 5);
    EXPECT_EQ(b.Until(), "name;");
    struct Case { const char* text; const char* set; };
    const Case none[] = {{"name", ";"}, {"", ";"}, {"a;b", ""}, {nullptr, ";"}, {"a;b", nullptr}};
    for (const Case& c : none) {
        MarkedBuffer n;
        // A text with no character from the set, an empty or null text, and an empty or null set
        // all give 0 and leave the buffer untouched.
        EXPECT_EQ(Txt_Substr(n.bytes, c.text, c.set), 0);
        EXPECT_EQ(n.Until(), "");
    }
}
