#include "rtl/DateTime.h"

#include <gtest/gtest.h>

#include <windows.h>

TEST(DateTime, EncodesAndDecodesTheFrameworksDayCount)
{
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime(2000, 1, 1), 36526.0);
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
    EXPECT_EQ(FormatDateTime("DD.MM.YYY HH-NN-SS", t), "07.03.2026 09-05-04");
    EXPECT_EQ(FormatDateTime("d.m.yy h", t), "7.3.26 9");
    EXPECT_EQ(FormatDateTime("'at' hh\"h\"", t), "at 09h");
}

TEST(DateTime, FormatsMillisecondsPaddedToThreeDigitsWithZzz)
{
    TDateTime t = EncodeDateTime(2026, 3, 7, 9, 5, 4, 7);
    EXPECT_EQ(FormatDateTime("nn ss zzz", t), "05 04 007");
    EXPECT_EQ(FormatDateTime("s.z", t), "4.7");
}

TEST(DateTime, MonthNamesComeFromTheUsersLocale)
{
    for (int month : {1, 5, 12}) {
        wchar_t full[80] = {}, shortName[80] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + month - 1, full, 80);
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME1 + month - 1, shortName, 80);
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
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, sep, 8);
    const AnsiString colon = ToAnsi(sep);
    EXPECT_EQ(FormatDateTime("hh:mm:ss", t), "09" + colon + "05" + colon + "04");
    EXPECT_EQ(FormatDateTime("h m", t), "9 5");
    // Any other field in between gives the month again.
    EXPECT_EQ(FormatDateTime("hh dd.mm", t), "09 07.03");
    EXPECT_EQ(FormatDateTime("mm hh", t), "03 09");
}
