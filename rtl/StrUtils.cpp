/*
 * Implements the 8-bit text routines: case mapping through one code page 1251 table built on first
 * use, trimming of bytes up to 0x20, decimal and hexadecimal integer texts, framework-style
 * quoting, replacement and line splitting. The case functions, SameText included, all read that
 * same table, so upper and lower mappings stay inverse pairs.
 */
#include "rtl/StrUtils.h"

#include <cstdio>

namespace {

// Upper-case partner of each byte of code page 1251.
struct CaseTable {
    // up gives each byte's upper-case partner and lo its lower-case one; a byte with no partner
    // maps to itself.
    unsigned char up[256];
    unsigned char lo[256];
    CaseTable()
    {
        for (int i = 0; i < 256; ++i)
            up[i] = lo[i] = (unsigned char)i;
        // Sets both directions at once, keeping up and lo inverse for every pair.
        auto pair = [this](int upper, int lower) {
            up[lower] = (unsigned char)upper;
            lo[upper] = (unsigned char)lower;
        };
        for (int c = 'A'; c <= 'Z'; ++c)
            pair(c, c + 32);
        for (int c = 0xC0; c <= 0xDF; ++c)
            pair(c, c + 32);
        pair(0x80, 0x90); // Ђ ђ
        pair(0x81, 0x83); // Ѓ ѓ
        pair(0x8A, 0x9A); // Љ љ
        pair(0x8C, 0x9C); // Њ њ
        pair(0x8D, 0x9D); // Ќ ќ
        pair(0x8E, 0x9E); // Ћ ћ
        pair(0x8F, 0x9F); // Џ џ
        pair(0xA1, 0xA2); // Ў ў
        pair(0xA3, 0xBC); // Ј ј
        pair(0xA5, 0xB4); // Ґ ґ
        pair(0xA8, 0xB8); // Ё ё
        pair(0xAA, 0xBA); // Є є
        pair(0xAF, 0xBF); // Ї ї
        pair(0xB2, 0xB3); // І і
        pair(0xBD, 0xBE); // Ѕ ѕ
    }
};

const CaseTable& Cases()
{
    static const CaseTable table;
    return table;
}

// The unsigned cast keeps bytes from 0x80 up, the Cyrillic letters, from counting as blanks.
bool IsTrimmed(char c) { return (unsigned char)c <= ' '; }

} // namespace

char UpCase1251(char c) { return (char)Cases().up[(unsigned char)c]; }
char LoCase1251(char c) { return (char)Cases().lo[(unsigned char)c]; }

AnsiString AnsiUpperCase(std::string_view s)
{
    AnsiString out(s);
    for (char& c : out)
        c = UpCase1251(c);
    return out;
}

AnsiString AnsiLowerCase(std::string_view s)
{
    AnsiString out(s);
    for (char& c : out)
        c = LoCase1251(c);
    return out;
}

bool SameText(std::string_view a, std::string_view b)
{
    // Texts of different lengths are never equal; otherwise each byte pair is compared
    // upper-cased.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpCase1251(a[i]) != UpCase1251(b[i]))
            return false;
    return true;
}

AnsiString TrimLeft(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && IsTrimmed(s[i]))
        ++i;
    return AnsiString(s.substr(i));
}

AnsiString TrimRight(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && IsTrimmed(s[n - 1]))
        --n;
    return AnsiString(s.substr(0, n));
}

AnsiString Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

AnsiString IntToStr(int64_t value)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%lld", (long long)value);
    return buf;
}

AnsiString UIntToStr(uint64_t value)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%llu", (unsigned long long)value);
    return buf;
}

AnsiString IntToHex(uint64_t value, int digits)
{
    char buf[40];
    // digits is a minimum, zero-padded width; a longer value is not cut, so IntToHex(0x1234, 2)
    // gives "1234".
    snprintf(buf, sizeof buf, "%0*llX", digits, (unsigned long long)value);
    return buf;
}

// After trimming, accepts an optional sign and decimal digits only; an empty text, a lone sign or
// any other character gives def, as does a running value above INT64_MAX.
int64_t StrToInt64Def(std::string_view s, int64_t def)
{
    AnsiString t = Trim(s);
    if (t.empty())
        return def;
    size_t i = 0;
    bool neg = false;
    if (t[0] == '-' || t[0] == '+') {
        neg = t[0] == '-';
        i = 1;
    }
    if (i >= t.size())
        return def;
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return def;
        v = v * 10 + uint64_t(t[i] - '0');
        if (v > (uint64_t)INT64_MAX)
            return def;
    }
    return neg ? -int64_t(v) : int64_t(v);
}

int StrToIntDef(std::string_view s, int def)
{
    // INT64_MIN marks a failed parse: StrToInt64Def never returns it for a number, since the
    // magnitude it accepts is at most INT64_MAX. A number outside int, such as 3000000000, also
    // gives def.
    int64_t v = StrToInt64Def(s, int64_t(INT64_MIN));
    if (v == INT64_MIN || v < INT32_MIN || v > INT32_MAX)
        return def;
    return int(v);
}

AnsiString AnsiQuotedStr(std::string_view s, char quote)
{
    // For it's with the quote ' the result is 'it''s'.
    AnsiString out(1, quote);
    for (char c : s) {
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

AnsiString AnsiDequotedStr(std::string_view s, char quote)
{
    if (s.empty() || s[0] != quote)
        return AnsiString(s);
    AnsiString out;
    // Starts after the opening quote; a doubled quote gives one, a single one ends the text, so
    // 'a''b'c gives a'b.
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == quote) {
            if (i + 1 >= s.size() || s[i + 1] != quote)
                break;
            ++i;
        }
        out += s[i];
    }
    return out;
}

AnsiString StringReplaceAll(std::string_view s, std::string_view from, std::string_view to)
{
    // An empty pattern would match at every position, so the text comes back as it is.
    if (from.empty())
        return AnsiString(s);
    AnsiString out;
    size_t pos = 0;
    for (;;) {
        size_t hit = s.find(from, pos);
        if (hit == std::string_view::npos)
            break;
        out.append(s.substr(pos, hit - pos));
        out.append(to);
        // The search resumes after the replaced match, so matches never overlap.
        pos = hit + from.size();
    }
    out.append(s.substr(pos));
    return out;
}

std::vector<AnsiString> SplitLines(std::string_view text)
{
    std::vector<AnsiString> lines;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR followed by LF is one break; "a\r\n\nb" gives "a", "", "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // Only text after the last break makes a final line; an empty text gives no lines.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}
