/*
 * Rounds numbers and writes them as text with a chosen decimal separator. round underlies both the
 * decimal routines and the texts. SpecRound derives a quantity's decimals from its multiplier, and
 * SpecRoundCen and DefRoundCen build on it for prices. The text forms go through NumberText, which
 * sets the shared separator before FloatToStrF. The fitted and padded forms start from
 * DFloatToStr's text and then shorten or pad it.
 */
#include "messages/Fun_math.h"

#include "datafiles/Qirconst.h"
#include "messages/Ubtype.h"
#include "rtl/FloatText.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"
#include "ui/Canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// |n|, at most the 18 decimals a text can show.
int Decimals(int n) { return n < 0 ? (n < -18 ? 18 : -n) : std::min(n, 18); }

AnsiString NumberText(double x, int n, char separator)
{
    SetDecimalSeparator(separator);
    int m = Decimals(n);
    AnsiString s = FloatToStrF(round(x, m), ffFixed, 15, m);
    return n < 0 ? TrimDecimalZeros(s, separator, 0) : s;
}

AnsiString FittedText(double x, int n, int maxLen)
{
    AnsiString s = DFloatToStr(x, n);
    size_t comma = s.find(',');
    // Example: 12345.678 with n 2 and maxLen 4 gives "12345,68"; the comma sits at 5, which is at
    // least 4, so the result is 12346.
    if (comma != AnsiString::npos && int(comma) >= maxLen) // the integer part alone fills maxLen
        return DFloatToStr(x, 0);
    // The separator takes a character but is not counted. Example: 3,14159 (n 5) with maxLen 4
    // gives fits 5 and excess 2, so n drops to 3 and the text is 3,142.
    int fits = comma != AnsiString::npos ? maxLen + 1 : maxLen;
    int excess = int(s.size()) - fits;
    if (excess <= 0)
        return s;
    // Fewer decimals: a negative count stays negative (zeros cut), a
    // count of 0 or more keeps its zeros.
    return DFloatToStr(x, n < 0 ? std::min(n + excess, 0) : std::max(n - excess, 0));
}

AnsiString PadToWidth(AnsiString s, int width, TCanvas* canvas)
{
    if (!canvas)
        return s;
    int w = canvas->TextWidth(s);
    int blank = canvas->TextWidth(" ");
    // Only whole blanks are added, and they keep the text at least one pixel short of width, 21 at
    // most. Example: width 100, text 40, blank 4 gives (100-40-1)/4 = 14 blanks.
    if (w + 1 < width && blank > 0)
        s.insert(0, size_t(std::min((width - w - 1) / blank, 21)), ' ');
    return s;
}

} // namespace

double round(double x, int n)
{
    double sign = x < 0 ? -1.0 : 1.0;
    double p = std::pow(10.0, std::fabs(double(n)));
    // The nudge of 1e-10 would be a whole unit and more from 10 decimals on
    // (1.5 would round to 1.5000000001): it stays at the 0.1 unit it has at 9.
    long double nudge = std::min((long double)1e-10 * p, 0.1L);
    // Example: 2.675 at 2 decimals is stored slightly below 2.675. Scaled it is 267.4999…, and
    // adding 0.5 and the nudge of 1e-8 passes 268, so floor gives 268.
    double t = double((long double)std::fabs(x) * p + 0.5L + nudge);
    if (!std::isfinite(t)) // beyond a double at this many decimals: nothing to round
        return x;
    return sign * std::floor(t) / p;
}

int SpecRound(double& x, double k, double minDec)
{
    int result = int(minDec);
    if (k == 0 || x == 0)
        return result;
    if (x * k <= 0.00499999) {
        // The total would show as zero at two decimals: keep the first
        // significant digit of x.
        double l = std::log10(std::fabs(x));
        // d is the place of x's first significant decimal. For 0.004, log10 is about -2.4, and
        // floor(2.4)+1 = 3.
        int d = l < 0 ? int(std::floor(-l)) + 1 : 1 - int(std::floor(l));
        if (d < minDec)
            d = int(minDec);
        double p = std::pow(10.0, d);
        x = round(x * p, 0) / p;
        return d;
    }
    // d is the decimals at which one unit of x is worth 0.0001 of the total. For k = 2.5,
    // |log10(0.00004)| is about 4.4, so d = 5.
    double l = std::fabs(std::log10(0.0001 / std::fabs(k)));
    int d = int(std::ceil(l));
    if (minDec >= d || l == d) {
        x = round(x, d);
        return d;
    }
    double xd = round(x, d);
    double v = round(xd * k, 2);
    int keptD = d;
    double keptX = xd;
    // Decimals are dropped one at a time while the total at two decimals stays the same. The count
    // and value from before the first change are kept.
    while (d > minDec) {
        keptD = d;
        keptX = xd;
        double keptV = v;
        --d;
        xd = round(x, d);
        v = round(xd * k, 2);
        if (std::fabs(v - keptV) > MinRound)
            break;
    }
    x = keptX;
    return keptD;
}

void SpecRoundRes(double& x, double k, ETypeRndKolRs kind, int n)
{
    if (kind == rkr_Kol) {
        if (k < MinRound)
            return;
        double magnitude = std::fabs(x);
        SpecRound(magnitude, k, 4);
        x = x < 0 ? -magnitude : magnitude;
    } else if (kind == rkr_Dec) {
        x = round(x, n);
    }
}

int SpecRoundCen(double& price, double k)
{
    double before = price;
    int d = SpecRound(price, k, 2);
    // SpecRound's result stands only when the total moves by at most 0.01. Otherwise one decimal
    // and then none are tried, and the whole price is kept even if its total moves more.
    if (std::fabs((before - price) * k) > 0.01) {
        d = 1;
        price = round(before, 1);
        if (std::fabs((before - price) * k) > 0.01) {
            d = 0;
            price = round(before, 0);
        }
    }
    AnsiString s = DFloatToStr(price, d);
    size_t comma = s.find(',');
    if (comma == AnsiString::npos)
        return d;
    AnsiString cut = TrimDecimalZeros(s, ',', 0);
    comma = cut.find(',');
    if (comma == AnsiString::npos) // every decimal was a zero
        return -1;
    return int(std::min(cut.find_first_of("Ee"), cut.size()) - comma - 1);
}

int DefRoundCen(double& price, double k)
{
    double before = price;
    int d = SpecRoundCen(price, std::fabs(k));
    if (d < 2) {
        price = round(before, 2);
        d = 2;
    }
    return d;
}

AnsiString DFloatToStr(double x, int n) { return NumberText(x, n, ','); }

AnsiString DFloatToStrPT(double x, int n) { return NumberText(x, n, '.'); }

AnsiString PDFloatToStr(double x, int n)
{
    if (std::fabs(x) < MinRound)
        return {};
    return DFloatToStr(x, n);
}

AnsiString DDFloatToStr(double x, int n)
{
    if (std::fabs(x) <= MinRound)
        return WADelimRus;
    return DFloatToStr(x, n);
}

AnsiString MFloatToStr(double x, int n, int keep)
{
    SetDecimalSeparator(',');
    int m = Decimals(n);
    double y = round(x, m);
    // The zero test is on the rounded value, so 0.004 with n = 2 gives WADelimRus.
    if (std::fabs(y) < MinRound)
        return WADelimRus;
    AnsiString s = FloatToStrF(y, ffFixed, 15, m);
    return n < 0 ? TrimDecimalZeros(s, ',', keep) : s;
}

AnsiString DFloatToStr(double x, int n, int maxLen) { return FittedText(x, n, maxLen); }

AnsiString DDFloatToStr(double x, int n, int maxLen)
{
    if (std::fabs(x) < MinRound)
        return WADelimRus;
    return FittedText(x, n, maxLen);
}

AnsiString NumericCat(double x, int n, int maxLen)
{
    AnsiString s = DFloatToStr(x, n);
    size_t comma = s.find(',');
    // Example: 123,4567 (n 4) with maxLen 6 has size 8 and comma 3, so keep is 3 and the text is
    // 123,457.
    if (comma == AnsiString::npos || int(s.size()) <= maxLen)
        return s;
    // Decimals left for maxLen digits; none when the integer part is longer.
    int keep = std::max(maxLen - int(comma), 0);
    return DFloatToStr(x, -keep);
}

AnsiString DFloatToStr(double x, int n, int width, TCanvas* canvas)
{
    return PadToWidth(DFloatToStr(x, n), width, canvas);
}

AnsiString MFloatToStr(double x, int n, int width, TCanvas* canvas, int keep)
{
    return PadToWidth(MFloatToStr(x, n, keep), width, canvas);
}

AnsiString DIntToStr(int value, int width, char fill, int radix)
{
    if (width == 0)
        return IntToStr(value);
    if (radix < 2 || radix > 36)
        radix = 10;
    AnsiString digits;
    if (radix == 10) {
        digits = IntToStr(value);
    } else {
        uint32_t u = uint32_t(value);
        do {
            digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[u % uint32_t(radix)]);
            u /= uint32_t(radix);
        } while (u);
    }
    if (width > int(digits.size()))
        digits.insert(0, size_t(width) - digits.size(), fill);
    return digits;
}

int DStrToInt(const AnsiString& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT_MAX) + 1);
    value = negative ? -value : std::min<int64_t>(value, INT_MAX);
    return int(value);
}

double DStrToFloat(const AnsiString& text)
{
    if (text == "-")
        return 0;
    SetDecimalSeparator(',');
    if (text.empty())
        return 0;
    return StrToFloat(text);
}
