/*
 * Converts doubles to and from text using the separator that DecimalSeparator() gives. For output,
 * a value is first turned into a Decimal of up to 18 significant digits, rounded half away from
 * zero, and laid out as fixed or exponent text. Parsing copies the text into a form with "." as
 * the point and hands it to std::from_chars, treating an underflow as zero and an overflow as
 * failure.
 */
#include "rtl/FloatText.h"

#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A value as significant digits: 0.d1d2d3... x 10^exponent. No digits: zero.
struct Decimal {
    bool negative = false;
    AnsiString digits;
    int exponent = 0;
};

void StripZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// The 18 significant digits of a finite value.
Decimal ToDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0)
        return d;
    char text[40];
    // Scientific output with 17 decimals gives 18 significant digits. For example, 1234.5 becomes
    // "1.23450000000000000e+03", which leaves digits "12345" and exponent 4 after the zeros are
    // stripped.
    auto end = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 17).ptr;
    // "d.ddddddddddddddddde+XX"
    d.digits.assign(1, text[0]);
    const char* p = text + 2;
    while (p < end && *p != 'e')
        d.digits += *p++;
    int exp = 0;
    if (p < end)
        std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exp);
    d.exponent = exp + 1;
    StripZeros(d);
    return d;
}

// Keeps n significant digits, a half rounded away from zero; n < 0 leaves zero.
void RoundDecimal(Decimal& d, int n)
{
    // A negative n means the first kept digit lies beyond the value's digits: 0.004 with one
    // decimal has exponent -2, gives n = -1, and rounds to zero.
    if (n < 0) {
        d.digits.clear();
    } else if (int(d.digits.size()) > n) {
        // For "1995" with n = 3, the dropped '5' rounds up, the nines become zeros and the '1'
        // becomes a '2', leaving "2" after stripping. For "999" with n = 2, the carry runs out of
        // digits, a '1' is prepended and the exponent grows by one.
        bool up = d.digits[size_t(n)] >= '5';
        d.digits.resize(size_t(n));
        if (up) {
            int i = n - 1;
            while (i >= 0 && d.digits[size_t(i)] == '9')
                d.digits[size_t(i--)] = '0';
            if (i < 0) {
                d.digits.insert(d.digits.begin(), '1');
                ++d.exponent;
            } else {
                ++d.digits[size_t(i)];
            }
        }
    }
    StripZeros(d);
}

char DigitAt(const Decimal& d, int i)
{
    return i >= 0 && i < int(d.digits.size()) ? d.digits[size_t(i)] : '0';
}

AnsiString Sign(const Decimal& d) { return d.negative && !d.digits.empty() ? "-" : ""; }

AnsiString ExponentText(Decimal d, int precision, int expDigits, char sep)
{
    // 1234.5 at precision 3 with 2 exponent digits gives "1,23E+03" when the separator is a comma.
    RoundDecimal(d, precision);
    AnsiString out = Sign(d);
    out += DigitAt(d, 0);
    if (precision > 1) {
        out += sep;
        for (int i = 1; i < precision; ++i)
            out += DigitAt(d, i);
    }
    int exp = d.digits.empty() ? 0 : d.exponent - 1;
    AnsiString expText = std::to_string(exp < 0 ? -exp : exp);
    if (int(expText.size()) < expDigits)
        expText.insert(0, size_t(expDigits) - expText.size(), '0');
    return out + 'E' + (exp < 0 ? '-' : '+') + expText;
}

AnsiString FixedText(Decimal d, int precision, int decimals, char sep)
{
    // Integer digits beyond the precision cannot be shown in fixed form, so the value switches to
    // exponent text with two exponent digits.
    if (!d.digits.empty() && d.exponent > precision)
        return ExponentText(d, precision, 2, sep);
    // Rounds at the last decimal asked for, or at the precision if that comes first. For example,
    // 0.05 with one decimal rounds "5" at n = 0 to "1" with exponent 0, printed as "0,1".
    RoundDecimal(d, std::min(precision, d.exponent + decimals));
    if (!d.digits.empty() && d.exponent > precision) // carried past the precision
        return ExponentText(d, precision, 2, sep);
    AnsiString out = Sign(d);
    if (d.exponent <= 0)
        out += '0';
    for (int i = 0; i < d.exponent; ++i)
        out += DigitAt(d, i);
    if (decimals > 0) {
        out += sep;
        for (int j = 0; j < decimals; ++j)
            out += DigitAt(d, d.exponent + j);
    }
    return out;
}

} // namespace

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Precision is held to 1-18, and the decimals or exponent digits are held to their ranges.
    precision = std::clamp(precision, 1, 18);
    char sep = DecimalSeparator();
    Decimal d = ToDecimal(value);
    if (format == ffExponent)
        return ExponentText(d, precision, std::clamp(digits, 0, 4), sep);
    return FixedText(d, precision, std::clamp(digits, 0, 18), sep);
}

bool TryStrToFloat(std::string_view text, double& value)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    const char sep = DecimalSeparator();
    size_t i = 0;
    AnsiString work;
    if (text[i] == '+' || text[i] == '-')
        work += text[i++];
    int intDigits = 0, leadZeros = 0, digits = 0;
    bool nonZero = false;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
        work += text[i];
        nonZero = nonZero || text[i] != '0';
        if (nonZero)
            ++intDigits;
    }
    // Only the configured separator acts as a decimal point; it is written as "." for from_chars.
    if (i < text.size() && text[i] == sep) {
        work += '.';
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
            work += text[i];
            if (!nonZero && text[i] == '0')
                ++leadZeros;
            nonZero = nonZero || text[i] != '0';
        }
    }
    if (digits == 0)
        return false;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        work += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            work += text[i++];
        size_t expStart = i;
        for (; i < text.size() && IsDigit(text[i]); ++i)
            work += text[i];
        if (i == expStart)
            return false;
        std::from_chars(text.data() + expStart, text.data() + i, exponent);
        // from_chars is given only the digits, so the sign before them is applied here. The
        // exponent is needed only to judge an out-of-range result.
        if (text[expStart - 1] == '-')
            exponent = -exponent;
    }
    if (i != text.size())
        return false;
    // from_chars accepts no leading "+", so it is skipped.
    const char* p = work.data() + (work[0] == '+' ? 1 : 0);
    double result = 0;
    auto r = std::from_chars(p, work.data() + work.size(), result);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large fails; too small is zero.
        long magnitude = nonZero ? (intDigits > 0 ? intDigits : -leadZeros) + exponent : 0;
        if (magnitude > 0)
            return false;
        result = work[0] == '-' ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != work.data() + work.size()) {
        return false;
    }
    value = result;
    return true;
}

double StrToFloat(std::string_view text)
{
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw EConvertError("\"" + AnsiString(text) + "\" is not a valid floating-point number");
    return value;
}

AnsiString TrimDecimalZeros(std::string_view text, char separator, int keep)
{
    // Zeros are trimmed only in the mantissa, and the exponent part is appended back unchanged:
    // "1,500E+03" keeping 1 decimal gives "1,5E+03".
    size_t mantissaEnd = std::min(text.find_first_of("Ee"), text.size());
    size_t sep = text.substr(0, mantissaEnd).find(separator);
    if (sep == std::string_view::npos)
        return AnsiString(text);
    size_t minEnd = sep + 1 + size_t(std::max(keep, 0));
    size_t end = mantissaEnd;
    while (end > minEnd && text[end - 1] == '0')
        --end;
    // A separator left with no decimals is removed too, so "2,000" with keep 0 gives "2".
    if (end == sep + 1)
        end = sep;
    return AnsiString(text.substr(0, end)) + AnsiString(text.substr(mantissaEnd));
}
