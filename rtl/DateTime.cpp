#include "rtl/DateTime.h"

#include "rtl/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <windows.h>

namespace {

// Days from 1 January of year 1 to 30 December 1899.
constexpr int kDeltaDays = 693594;

int DaysBeforeYear(int year)
{
    int y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

AnsiString LocaleText(LCTYPE type, const char* fallback)
{
    wchar_t buf[80];
    int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buf, 80);
    if (n <= 1)
        return fallback;
    return ToAnsi(std::wstring_view(buf, size_t(n - 1)));
}

TClock g_clock;

AnsiString Pad(int value, int width)
{
    char buf[16];
    snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

} // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[(month - 1) % 12];
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    int days = DaysBeforeYear(year);
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    days += day - 1;
    double date = double(days + 1 - kDeltaDays);
    double time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + ms) / 86400000.0;
    return date + time;
}

DateParts DecodeDateTime(TDateTime value)
{
    DateParts p{};
    double whole = std::floor(value);
    long long msOfDay = std::llround((value - whole) * 86400000.0);
    if (msOfDay >= 86400000) {
        msOfDay -= 86400000;
        whole += 1;
    }
    int days = int(whole) + kDeltaDays - 1; // days since 1 January of year 1
    int year = 1 + days / 366;
    while (DaysBeforeYear(year + 1) <= days)
        ++year;
    days -= DaysBeforeYear(year);
    int month = 1;
    while (days >= DaysInMonth(year, month)) {
        days -= DaysInMonth(year, month);
        ++month;
    }
    p.Year = year;
    p.Month = month;
    p.Day = days + 1;
    p.Hour = int(msOfDay / 3600000);
    p.Minute = int(msOfDay / 60000 % 60);
    p.Second = int(msOfDay / 1000 % 60);
    p.Millisecond = int(msOfDay % 1000);
    return p;
}

void SetClock(TClock clock) { g_clock = std::move(clock); }

TDateTime Now()
{
    if (g_clock)
        return g_clock();
    SYSTEMTIME st;
    GetLocalTime(&st);
    return EncodeDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

AnsiString DateSeparator() { return LocaleText(LOCALE_SDATE, "/"); }
AnsiString TimeSeparator() { return LocaleText(LOCALE_STIME, ":"); }

TDateTime Today() { return DateOf(Now()); }

bool TryEncodeDate(int year, int month, int day, TDateTime& date)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    date = EncodeDateTime(year, month, day);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date))
        throw EConvertError("Invalid argument to date encode");
    return date;
}

TDateTime DateOf(TDateTime value) { return std::floor(value); }

int DayOfTheWeek(TDateTime value)
{
    // Day 0, 30 December 1899, was a Saturday.
    long long days = (long long)std::floor(value);
    return int(((days + 5) % 7 + 7) % 7) + 1;
}

TDateTime IncMonth(TDateTime value, int months)
{
    DateParts p = DecodeDateTime(value);
    int index = p.Year * 12 + (p.Month - 1) + months;
    int year = index / 12;
    int month = index % 12 + 1;
    int day = std::min(p.Day, DaysInMonth(year, month));
    return EncodeDateTime(year, month, day) + (value - std::floor(value));
}

AnsiString DmyText(TDateTime value) { return FormatDateTime("dd.mm.yyyy", value); }

AnsiString FormatDateTime(const AnsiString& format, TDateTime value)
{
    DateParts p = DecodeDateTime(value);
    AnsiString out;
    size_t i = 0;
    bool afterHour = false; // "m" after an hour (with only separators between) is minutes
    auto run = [&](char c) {
        size_t n = 0;
        while (i + n < format.size() && (format[i + n] | 0x20) == c)
            ++n;
        i += n;
        return n;
    };
    while (i < format.size()) {
        char c = format[i];
        char lc = char(c | 0x20);
        if (c == '"' || c == '\'') {
            size_t end = format.find(c, i + 1);
            if (end == AnsiString::npos)
                end = format.size();
            out += format.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        } else if (c == '/') {
            out += DateSeparator();
            ++i;
            continue;
        } else if (c == ':') {
            out += TimeSeparator();
            ++i;
            continue;
        } else if (lc == 'd') {
            out += Pad(p.Day, run('d') >= 2 ? 2 : 1);
        } else if (lc == 'm' && afterHour) {
            out += Pad(p.Minute, run('m') >= 2 ? 2 : 1);
        } else if (lc == 'm') {
            const size_t n = run('m');
            if (n >= 4)
                out += LocaleText(LOCALE_SMONTHNAME1 + LCTYPE(p.Month - 1), "");
            else if (n == 3)
                out += LocaleText(LOCALE_SABBREVMONTHNAME1 + LCTYPE(p.Month - 1), "");
            else
                out += Pad(p.Month, n >= 2 ? 2 : 1);
        } else if (lc == 'y') {
            out += run('y') <= 2 ? Pad(p.Year % 100, 2) : Pad(p.Year, 4);
        } else if (lc == 'h') {
            out += Pad(p.Hour, run('h') >= 2 ? 2 : 1);
        } else if (lc == 'n') {
            out += Pad(p.Minute, run('n') >= 2 ? 2 : 1);
        } else if (lc == 's') {
            out += Pad(p.Second, run('s') >= 2 ? 2 : 1);
        } else if (lc == 'z') {
            out += Pad(p.Millisecond, run('z') >= 3 ? 3 : 1);
        } else {
            out += c;
            ++i;
            continue;
        }
        // Past a field: only an hour makes the next "m" minutes.
        afterHour = lc == 'h';
    }
    return out;
}
