#pragma once
// Date and time as the framework counts them: days since 30 December 1899,
// the time of day as the fraction.
#include "rtl/AnsiString.h"

using TDateTime = double;

struct DateParts {
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};

TDateTime Now();
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0);
DateParts DecodeDateTime(TDateTime value);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// The framework's pattern letters, in either case: d dd m mm yy yyyy (yyy
// too), mmm mmmm (the month's short and full name from the user's locale),
// h hh n nn s ss z zzz (milliseconds); m and mm right after an hour (only
// separators between) are minutes; "/" and ":" become the user's date and
// time separators; text in double or single quotes is copied.
AnsiString FormatDateTime(const AnsiString& format, TDateTime value);
