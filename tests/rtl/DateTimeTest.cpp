/*
 * Tests of the date-time layer, whose values count days from 30 December 1899 with the time of day
 * as the fraction. The tests cover encoding and decoding round trips, formatting with pattern
 * letters, quoted text and the user's locale, leap years, range checks that raise EConvertError,
 * month arithmetic, weekdays and a replaceable clock. Each test builds its values itself and
 * compares them with literals or with what Windows reports. The only state the tests share is the
 * clock, which the last test sets and then clears again.
 */
#include "rtl/DateTime.h"
#include "rtl/Exception.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cmath>
#include <limits>

TEST(DateTime, EncodesAndDecodesTheFrameworksDayCount)
{
    // Day 0 is 30.12.1899, and 1 January 2000 lies 36526 days after it.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime(2000, 1, 1), 36526.0);
    // Each row is year, month, day, hour, minute and second: a leap day, a date in 1900 (not a
    // leap year) after February, and a late moment in 2100.
    const int dates[][6] = {{2026, 12, 12, 14, 5, 9}, {2024, 2, 29, 23, 59, 59}, {1900, 3, 1, 0, 0, 0},
                            {2100, 12, 31, 12, 0, 1}};
    for (auto& d : dates) {
        DateParts p = DecodeDateTime(EncodeDateTime(d[0], d[1], d[2], d[3], d[4], d[5]));
        EXPECT_EQ(p.Year, d[0]);
        EXPECT_EQ(p.Month, d[1]);
        EXPECT_EQ(p.Day, d[2]);
        EXPECT_EQ(p.Hour, d[3]);
        EXPECT_EQ(p.Minute, d[4]);
        EXPECT_EQ(p.Second, d[5]);
    }
}

TEST(DateTime, FormatsWithPatternLettersAndQuotedText)
{
    TDateTime t = EncodeDateTime(2026, 3, 7, 9, 5, 4);
    // Upper and lower case letters give the same fields here, and "YYY" still gives the four-digit
    // year; doubled letters pad to two digits, while the single letters in the next line do not.
    EXPECT_EQ(FormatDateTime("DD.MM.YYY HH-NN-SS", t), "07.03.2026 09-05-04");
    EXPECT_EQ(FormatDateTime("d.m.yy h", t), "7.3.26 9");
    // Text in single or double quotes is copied as it stands, so the "h" inside quotes is not read
    // as an hour.
    EXPECT_EQ(FormatDateTime("'at' hh\"h\"", t), "at 09h");
}

TEST(DateTime, FormatsMillisecondsPaddedToThreeDigitsWithZzz)
{
    TDateTime t = EncodeDateTime(2026, 3, 7, 9, 5, 4, 7);
    // With the milliseconds set to 7, "zzz" pads them to "007" and a single "z" writes "7".
    EXPECT_EQ(FormatDateTime("nn ss zzz", t), "05 04 007");
    EXPECT_EQ(FormatDateTime("s.z", t), "4.7");
}

TEST(DateTime, MonthNamesComeFromTheUsersLocale)
{
    for (int month : {1, 5, 12}) {
        wchar_t full[80] = {}, shortName[80] = {};
        // The expected names come from the same user locale the formatter reads, so the test holds
        // in any locale; the month's constant is found by stepping from the first month's.
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + month - 1, full, 80);
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME1 + month - 1, shortName, 80);
        // Stops the test if the locale returned no name, since the comparisons below would then
        // prove little.
        ASSERT_NE(full[0], 0);
        TDateTime t = EncodeDateTime(2024, month, 3);
        EXPECT_EQ(FormatDateTime("dd MMMM yyyy", t), "03 " + ToAnsi(full) + " 2024");
        EXPECT_EQ(FormatDateTime("d mmm", t), "3 " + ToAnsi(shortName));
    }
}

TEST(DateTime, MAfterAnHourIsMinutes)
{
    TDateTime t = EncodeDateTime(2026, 3, 7, 9, 5, 4);
    wchar_t sep[8] = {};
    // A ':' in a pattern is written as the locale's time separator, so the expected text is built
    // from that separator.
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, sep, 8);
    const AnsiString colon = ToAnsi(sep);
    EXPECT_EQ(FormatDateTime("hh:mm:ss", t), "09" + colon + "05" + colon + "04");
    EXPECT_EQ(FormatDateTime("h m", t), "9 5");
    // Any other field in between gives the month again.
    EXPECT_EQ(FormatDateTime("hh dd.mm", t), "09 07.03");
    // "m" means minutes only when the field just before it is an hour; here "dd" sits in between,
    // and in the next line "mm" comes first, so both give the month.
    EXPECT_EQ(FormatDateTime("mm hh", t), "03 09");
}

TEST(DateCore, LeapYearsFollowTheCenturyRule)
{
    struct Case {
        int year, february;
    } cases[] = {{1900, 28}, {2000, 29}, {2023, 28}, {2024, 29}, {2100, 28}, {2400, 29}};
    for (const Case& c : cases) {
        EXPECT_EQ(DaysInMonth(c.year, 2), c.february) << c.year;
        TDateTime date = 0;
        EXPECT_EQ(TryEncodeDate(c.year, 2, 29, date), c.february == 29) << c.year;
    }
    EXPECT_EQ(DaysInMonth(2025, 4), 30);
    EXPECT_EQ(DaysInMonth(2025, 12), 31);
}

TEST(DateCore, EncodeDateRefusesDaysThatDoNotExist)
{
    // Each triple names a day that does not exist, from 29 February of a common year to year 0.
    const int bad[][3] = {{2023, 2, 29}, {2025, 4, 31}, {2025, 13, 1}, {2025, 0, 1}, {2025, 1, 0}, {0, 1, 1}};
    for (auto& d : bad) {
        TDateTime date = 123;
        EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], date)) << d[0] << "-" << d[1] << "-" << d[2];
        // A refused date leaves the output variable at its old value of 123.
        EXPECT_EQ(date, 123); // untouched
        EXPECT_THROW(EncodeDate(d[0], d[1], d[2]), EConvertError);
    }
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(EncodeDate(2024, 2, 29), 45351.0);
}

TEST(DateCore, WeekdaysCountFromMonday)
{
    struct Case {
        int y, m, d, weekday;
    } cases[] = {
        {1899, 12, 30, 6}, // day 0 of the count: a Saturday
        {1900, 1, 1, 1},   {2024, 1, 1, 1}, {2024, 9, 1, 7}, {2025, 3, 7, 5},
        {1800, 1, 1, 3},   // before day 0
        {2222, 12, 31, 2},
    };
    // Weekdays run from 1 (Monday) to 7 (Sunday); 1800 checks a day before day 0.
    for (const Case& c : cases) {
        EXPECT_EQ(DayOfTheWeek(EncodeDate(c.y, c.m, c.d)), c.weekday) << c.y << "-" << c.m << "-" << c.d;
        // The time of day does not move the weekday.
        EXPECT_EQ(DayOfTheWeek(EncodeDateTime(c.y, c.m, c.d, 23, 59)), c.weekday);
    }
}

TEST(DateCore, IncMonthKeepsTheDayOrTakesTheMonthsLast)
{
    struct Case {
        int y, m, d, months, ry, rm, rd;
    } cases[] = {
        {2024, 1, 31, 1, 2024, 2, 29},  {2023, 3, 31, -1, 2023, 2, 28}, {2024, 12, 15, 1, 2025, 1, 15},
        {2025, 1, 15, -1, 2024, 12, 15}, {2025, 3, 31, -13, 2024, 2, 29}, {1900, 1, 10, -1, 1899, 12, 10},
        {2025, 5, 31, 24, 2027, 5, 31},
    };
    for (const Case& c : cases) {
        DateParts p = DecodeDateTime(IncMonth(EncodeDate(c.y, c.m, c.d), c.months));
        // Dates are packed as yyyymmdd, so each mismatch shows up as a single number.
        EXPECT_EQ(p.Year * 10000 + p.Month * 100 + p.Day, c.ry * 10000 + c.rm * 100 + c.rd)
            << c.y << "-" << c.m << "-" << c.d << " " << c.months;
    }
    // Moving by whole months keeps the time of day: 14:30 stays 14:30.
    DateParts t = DecodeDateTime(IncMonth(EncodeDateTime(2025, 1, 31, 14, 30), 1));
    EXPECT_EQ(t.Hour, 14);
    EXPECT_EQ(t.Minute, 30);
}

// A time just before midnight decodes into the next day; the month is
// counted from the day the value lies on, and the time comes back unchanged.
TEST(DateCore, IncMonthKeepsTheDayAndTimeOfATimeJustBeforeMidnight)
{
    // The largest double below 1.0, the last moment of day 0. In the first case, -851 months is 70
    // years and 11 months back from December 1899, giving January 1829; in the third, 1200 months
    // is exactly 100 years.
    const TDateTime lastMoment = std::nextafter(1.0, 0.0);
    struct Case {
        const char* what;
        TDateTime value;
        int months, ry, rm, rd;
    } cases[] = {
        {"30.12.1899 23:59:59.99999", 0.99999999999, -851, 1829, 1, 30},
        {"to the last day of a shorter month", EncodeDate(2024, 1, 31) + 0.99999999999, 1, 2024, 2, 29},
        {"the last moment of a day moved to a larger day number", lastMoment, 1200, 1999, 12, 30},
    };
    for (const Case& c : cases) {
        const TDateTime moved = IncMonth(c.value, c.months);
        // The whole part is compared with the expected day, and the fraction with the original
        // time to within 1e-9 of a day.
        EXPECT_EQ(std::floor(moved), EncodeDate(c.ry, c.rm, c.rd)) << c.what;
        EXPECT_NEAR(moved - std::floor(moved), c.value - std::floor(c.value), 1e-9) << c.what;
    }
}

TEST(DateCore, MonthsAndYearsOutsideTheCalendarAreRefused)
{
    const int badMonths[][2] = {{2020, 0}, {2020, -1}, {2020, 13}, {0, 1}, {10000, 12}, {-5, 2}};
    for (auto& m : badMonths)
        EXPECT_THROW(DaysInMonth(m[0], m[1]), EConvertError) << m[0] << "-" << m[1];
    EXPECT_EQ(DaysInMonth(1, 1), 31);
    EXPECT_EQ(DaysInMonth(9999, 12), 31);

    // Targets before year 1 or after 9999.
    const TDateTime firstMorning = EncodeDateTime(1, 1, 1, 6);
    // From 1 January of year 1, even one month back falls before the calendar and raises.
    EXPECT_THROW(IncMonth(firstMorning, -13), EConvertError);
    EXPECT_THROW(IncMonth(firstMorning, -1), EConvertError);
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
    // The extreme month counts also raise.
    EXPECT_THROW(IncMonth(EncodeDate(2025, 1, 1), INT_MIN), EConvertError);
    EXPECT_THROW(IncMonth(EncodeDate(2025, 1, 1), INT_MAX), EConvertError);
    EXPECT_DOUBLE_EQ(IncMonth(firstMorning, 11), EncodeDateTime(1, 12, 1, 6));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(9999, 1, 31), 11), EncodeDate(9999, 12, 31));

    // Days before 1 January 1 and after 31 December 9999.
    const TDateTime first = EncodeDate(1, 1, 1), last = EncodeDate(9999, 12, 31);
    // Per the comment above about times just before midnight, last + 0.99999999999 decodes into
    // year 10000 and is refused; NaN is refused too.
    for (TDateTime outside : {first - 1, first - 0.25, first - 400, last + 1, last + 0.99999999999,
                              std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(DecodeDateTime(outside), EConvertError) << outside;
    // A quarter of a day after the first date is 06:00 on 1 January of year 1.
    const DateParts p = DecodeDateTime(first + 0.25);
    EXPECT_EQ(p.Year * 10000 + p.Month * 100 + p.Day, 10101);
    EXPECT_EQ(p.Hour, 6);
    EXPECT_EQ(DecodeDateTime(last + 0.5).Year, 9999);
    EXPECT_THROW(EncodeDateTime(0, 12, 31, 12), EConvertError);
    EXPECT_THROW(EncodeDateTime(2025, 14, 1), EConvertError);
}

TEST(DateCore, ATestClockStandsStillUntilItIsTakenAway)
{
    // Now and Today read the installed function; Today drops the time of day, and DmyText writes
    // dd.mm.yyyy.
    SetClock([] { return EncodeDateTime(2025, 3, 7, 18, 45); });
    EXPECT_DOUBLE_EQ(Now(), EncodeDateTime(2025, 3, 7, 18, 45));
    EXPECT_DOUBLE_EQ(Today(), EncodeDate(2025, 3, 7));
    EXPECT_EQ(DmyText(Now()), "07.03.2025");
    // An empty function gives back the system clock, which is checked against GetLocalTime to
    // within 5 seconds (5/86400 of a day).
    SetClock({});
    SYSTEMTIME st;
    GetLocalTime(&st);
    EXPECT_NEAR(Now(), EncodeDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond), 5.0 / 86400);
}
