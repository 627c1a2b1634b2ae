/*
 * Implements a day-number calendar in which a TDateTime is the number of days since 30 December
 * 1899, with the time of day as the fraction. Dates become day numbers by adding up the days
 * before their year and month, and come back through a year estimate that is moved forward, all
 * within years 1 to 9999; anything outside raises EConvertError. Now takes its time from a clock
 * set by SetClock when there is one, and otherwise from local time. FormatDateTime walks a format
 * string, expanding runs of field letters and taking separators and month names from the user's
 * locale.
 */
#include "rtl/DateTime.h"

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <windows.h>

namespace {

int DaysBeforeYear(int year)
{
    // Counts the days of years 1 to year-1 under the Gregorian leap rule, e.g. year 2 gives 365
    // and year 5 gives 4*365+1 = 1461.
    int y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

// Days from 1 January of year 1 to 30 December 1899.
constexpr int kDeltaDays = 693594;
// The calendar's range: years 1-9999, as day numbers.
constexpr int kFirstYear = 1, kLastYear = 9999;
constexpr double kFirstDay = -693593; // 1 January 1
constexpr double kLastDay = 2958465;  // 31 December 9999

[[noreturn]] void RaiseOutsideCalendar() { throw EConvertError("A date outside years 1-9999"); }

bool IsCalendarMonth(int year, int month)
{
    return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12;
}

// Days since 30 December 1899 of a date that exists.
int DayNumber(int year, int month, int day)
{
    int days = DaysBeforeYear(year);
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    // E.g. 1 January 1900: DaysBeforeYear(1900) is 1899*365+474-18+4 = 693595; adding day 1 and
    // subtracting 693594 gives day 2.
    return days + day - kDeltaDays;
}

AnsiString LocaleText(LCTYPE type, const char* fallback)
{
    wchar_t buf[80];
    int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buf, 80);
    // The count includes the closing zero, so 0 (failure) or 1 (an empty text) gives the fallback.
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
    if (!IsCalendarMonth(year, month))
        throw EConvertError("No month " + IntToStr(month) + " of year " + IntToStr(year));
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    // Milliseconds of the day are divided by the milliseconds in a day, e.g. 12:00 gives 0.5.
    double time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + ms) / 86400000.0;
    return EncodeDate(year, month, day) + time;
}

DateParts DecodeDateTime(TDateTime value)
{
    DateParts p{};
    // The negated range test also rejects NaN, which fails every comparison.
    if (!(value >= kFirstDay && value < kLastDay + 1)) // NaN too
        RaiseOutsideCalendar();
    double whole = std::floor(value);
    long long msOfDay = std::llround((value - whole) * 86400000.0);
    // Rounding to the millisecond can reach a full day, e.g. a fraction of 0.999999999 rounds to
    // 86400000 ms; that becomes 00:00 of the next day.
    if (msOfDay >= 86400000) {
        msOfDay -= 86400000;
        whole += 1;
        if (whole > kLastDay)
            RaiseOutsideCalendar();
    }
    int days = int(whole) + kDeltaDays - 1; // days since 1 January of year 1
    // No year has more than 366 days, so this guess never lies past the true year, and the loop
    // only has to move it forward.
    int year = 1 + days / 366;
    while (DaysBeforeYear(year + 1) <= days)
        ++year;
    days -= DaysBeforeYear(year);
    int month = 1;
    // Whole months are taken off until the remainder fits in the month it has reached; that
    // remainder plus 1 is the day.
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
    // A clock set by SetClock takes the place of the system time for Now, and so for Today too.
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
    if (!IsCalendarMonth(year, month) || day < 1 || day > DaysInMonth(year, month))
        return false;
    date = DayNumber(year, month, day);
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
    // This gives Monday 1 through Sunday 7, with day 0 giving 6. The second remainder keeps days
    // before 1899, which are negative, inside that range.
    return int(((days + 5) % 7 + 7) % 7) + 1;
}

TDateTime IncMonth(TDateTime value, int months)
{
    // The day the value lies on, not the one its time of day rounds to: the
    // time is added back as it was.
    const double day = std::floor(value);
    const double time = value - day;
    const DateParts p = DecodeDateTime(day);
    // Counting months from year 0 makes adding months plain arithmetic. E.g. 31 January 2024 plus
    // one month gives February 2024, and the day is cut to 29.
    const long long index = p.Year * 12LL + (p.Month - 1) + months;
    if (index < kFirstYear * 12LL || index >= (kLastYear + 1) * 12LL)
        RaiseOutsideCalendar();
    const int year = int(index / 12), month = int(index % 12) + 1;
    const double date = EncodeDate(year, month, std::min(p.Day, DaysInMonth(year, month)));
    // A time a hair below midnight must not round the sum into the next day.
    return std::min(date + time, std::nextafter(date + 1, date));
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
        // OR-ing with 0x20 lowers ASCII letters, so field letters count in either case.
        while (i + n < format.size() && (format[i + n] | 0x20) == c)
            ++n;
        i += n;
        return n;
    };
    while (i < format.size()) {
        char c = format[i];
        char lc = char(c | 0x20);
        // Quoted text is copied without its quotes; a quote that is never closed runs to the end
        // of the format.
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
            // Runs longer than two letters still give two digits, so "ddd" is the day padded to 2.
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
            // "y" or "yy" gives the last two digits of the year; three or more letters give the
            // full year padded to 4.
            out += run('y') <= 2 ? Pad(p.Year % 100, 2) : Pad(p.Year, 4);
        } else if (lc == 'h') {
            out += Pad(p.Hour, run('h') >= 2 ? 2 : 1);
        } else if (lc == 'n') {
            out += Pad(p.Minute, run('n') >= 2 ? 2 : 1);
        } else if (lc == 's') {
            out += Pad(p.Second, run('s') >= 2 ? 2 : 1);
        } else if (lc == 'z') {
            // One or two letters give the milliseconds unpadded; three or more pad them to 3
            // digits.
            out += Pad(p.Millisecond, run('z') >= 3 ? 3 : 1);
        } else {
            // Any other character is copied as it is and leaves afterHour unchanged, which is why
            // separators between an hour and "m" still make it minutes.
            out += c;
            ++i;
            continue;
        }
        // Past a field: only an hour makes the next "m" minutes.
        afterHour = lc == 'h';
    }
    return out;
}
