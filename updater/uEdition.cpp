#include "updater/uEdition.h"

#include <optional>

namespace {

// A 32-bit signed decimal as the run-time library converts it: leading
// blanks, an optional sign, then digits and nothing else.
std::optional<int32_t> DecimalInt(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i == s.size())
        return std::nullopt;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
        if (v > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    v = negative ? -v : v;
    if (v > INT32_MAX)
        return std::nullopt;
    return int32_t(v);
}

int32_t StrToInt(std::string_view s)
{
    if (auto v = DecimalInt(s))
        return *v;
    throw EConvertError("'" + AnsiString(s) + "' is not a valid integer value");
}

} // namespace

uint32_t VersionToNumber(const AnsiString& version)
{
    int32_t part[4] = {0, 0, 0, 0};
    std::string_view rest = version;
    for (int k = 0; !rest.empty(); ++k) {
        std::string_view piece;
        size_t dot = rest.find('.');
        // A dot in front is no separator: the rest is taken whole.
        if (dot != std::string_view::npos && dot >= 1) {
            piece = rest.substr(0, dot);
            rest.remove_prefix(dot + 1);
        } else {
            piece = rest;
            rest = {};
        }
        if (k <= 2)
            part[k] = StrToInt(piece);
        else if (k == 3)
            part[3] = DecimalInt(piece).value_or(-1); // any build letter matches
        else
            part[0] = part[1] = part[2] = part[3] = 0;
    }
    uint32_t n = 0;
    for (int32_t p : part)
        n = n << 8 | (uint32_t(p) & 0xFF);
    return n;
}
