/*
 * Converts doubles to and from comma text. CharToDouble gathers sign, digits and separators into a
 * comma form for StrToFloat. DoubleToBuffer copies DoubleToText's rounded, zero-cut text into the
 * caller's buffer.
 */
#include "messages/Ubs_dbl.h"

#include "messages/Fun_math.h"
#include "messages/Ubtype.h"
#include "rtl/FloatText.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

double CharToDouble(const char* text, int* consumed, char separator, int* decimals)
{
    if (!text) {
        if (consumed)
            *consumed = 0;
        if (decimals)
            *decimals = 0;
        return 0;
    }
    int i = 0;
    while (text[i] == ' ')
        ++i;
    AnsiString work;
    if (text[i] == '+' || text[i] == '-')
        work += text[i++];
    // after is -1 until the first separator, then counts the digits behind it: "12,345" gives 3.
    int after = -1;
    for (; text[i]; ++i) {
        if (IsDigit(text[i])) {
            work += text[i];
            if (after >= 0)
                ++after;
        } else if (text[i] == separator) {
            // Any named separator is rewritten as a comma, the separator set just before
            // StrToFloat.
            work += ',';
            ++after;
        } else {
            break;
        }
    }
    double value = 0;
    if (!work.empty()) {
        SetDecimalSeparator(',');
        value = StrToFloat(work);
    }
    if (consumed)
        *consumed = i;
    if (decimals)
        *decimals = std::max(after, 0);
    return value;
}

AnsiString DoubleToText(double value, int decimals, int minDecimals, unsigned char flags)
{
    // Zero is decided before rounding, so 0.004 at 2 decimals still gives "0,00".
    if (std::fabs(value) < dblMinRound)
        return flags & dtb_ZeroDigit ? "0" : "";
    int d = decimals < -18 || decimals > 18 ? 18 : std::abs(decimals);
    SetDecimalSeparator(',');
    AnsiString text = FloatToStrF(round(value, d), ffFixed, 15, d);
    if (decimals < 0)
        text = TrimDecimalZeros(text, ',', minDecimals > 0 && minDecimals <= d ? minDecimals : 0);
    return text;
}

int DoubleToBuffer(double value, char* buffer, int decimals, int minDecimals, unsigned char flags)
{
    if (!buffer)
        return 0;
    AnsiString text = DoubleToText(value, decimals, minDecimals, flags);
    std::memcpy(buffer, text.data(), text.size());
    if (flags & dtb_Terminate)
        buffer[text.size()] = '\0';
    return int(text.size());
}
