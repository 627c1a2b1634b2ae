#pragma once
// Date and time as the framework counts them: days since 30 December 1899,
// the time of day as the fraction.
#include "rtl/AnsiString.h"

#include <functional>

using TDateTime = double;

struct DateParts {
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};

// The local time, or the clock a test set (SetClock); Today without the
// time of day.
TDateTime Now();
TDateTime Today();
// A test's clock; an empty one gives the local time again.
using TClock = std::function<TDateTime()>;
void SetClock(TClock clock);

// The calendar runs from 1 January 1 to 31 December 9999; the routines
// below raise EConvertError for a date, month or year outside it.

// The date part as EncodeDate takes it; the time is added as given.
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0);
// The time rounded to the millisecond, a day's last half millisecond to the
// next day.
DateParts DecodeDateTime(TDateTime value);
bool IsLeapYear(int year);
// A month 1-12 of a year 1-9999.
int DaysInMonth(int year, int month);

// A date of years 1-9999: EncodeDate raises EConvertError for a day, month
// or year that does not exist, TryEncodeDate answers false.
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
TDateTime EncodeDate(int year, int month, int day);
// The day without its time.
TDateTime DateOf(TDateTime value);
// 1 Monday to 7 Sunday.
int DayOfTheWeek(TDateTime value);
// The same day `months` months later (earlier when negative), or the last
// day of that month when it is shorter; the time of day is kept as it is
// (a time just before midnight stays on its day).
TDateTime IncMonth(TDateTime value, int months);
// The date as "dd.mm.yyyy", whatever the user's separators.
AnsiString DmyText(TDateTime value);

// The user's date and time separators ("/" and ":" when none is set).
AnsiString DateSeparator();
AnsiString TimeSeparator();

// The framework's pattern letters, in either case: d dd m mm yy yyyy (yyy
// too), mmm mmmm (the month's short and full name from the user's locale),
// h hh n nn s ss z zzz (milliseconds); m and mm right after an hour (only
// separators between) are minutes; "/" and ":" become the user's date and
// time separators; text in double or single quotes is copied.
AnsiString FormatDateTime(const AnsiString& format, TDateTime value);
