// The program-information notice: the link time of a program file read from
// its headers, and the notice shown for the running program.
#include "ExeHeader.h"
#include "MessageBoxWatch.h"
#include "TempFolder.h"
#include "messages/Uselfinfo.h"
#include "rtl/DateTime.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>
#include <windows.h>

namespace {

// The date and time lines of a stamp as the user's clock shows them,
// worked out through the time-zone conversion of system times.
AnsiString LocalLines(uint32_t stamp)
{
    SYSTEMTIME epoch{1970, 1, 4, 1, 0, 0, 0, 0}, utc{}, local{};
    FILETIME ft;
    SystemTimeToFileTime(&epoch, &ft);
    ULARGE_INTEGER t{{ft.dwLowDateTime, ft.dwHighDateTime}};
    t.QuadPart += uint64_t(stamp) * 10000000ULL;
    ft = FILETIME{t.LowPart, t.HighPart};
    FileTimeToSystemTime(&ft, &utc);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    wchar_t month[80] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + local.wMonth - 1, month, 80);
    wchar_t sep[8] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, sep, 8);
    char buf[64];
    snprintf(buf, sizeof buf, "%02u", local.wDay);
    AnsiString date = AnsiString(buf) + " " + ToAnsi(month) + " " + IntToStr(local.wYear);
    snprintf(buf, sizeof buf, "%02u%s%02u%s%02u", local.wHour, ToAnsi(sep).c_str(), local.wMinute,
             ToAnsi(sep).c_str(), local.wSecond);
    return date + "\n" + buf;
}

bool Russian() { return PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) == LANG_RUSSIAN; }

} // namespace

TEST(SelfInfo, ShowsTheProductTheFileNameAndTheLinkTimeInLocalTime)
{
    TempFolder temp;
    struct Case {
        uint32_t peOffset;
        uint32_t stamp;
    };
    const Case cases[] = {
        {0x80, 1615811696},  // 15 March 2021, 12:34:56 UTC
        {0x80, 0},           // the epoch itself
        {0x40, 0xFFFFFFFF},  // the last second a stamp can hold (2106)
        {0x1000, 946684800}, // headers further in: 1 January 2000
    };
    for (const Case& c : cases) {
        const AnsiString file = temp / "Прог.exe";
        WriteBytes(file, ExeHeaderBytes(c.peOffset, c.stamp, c.peOffset + 248));
        EXPECT_EQ(SelfInfoText(file), "QIR Тарвин\n\nПрог.exe\n\n" + LocalLines(c.stamp)) << c.stamp;
    }
    // The date of a fixed stamp, whatever the zone, with the locale's name.
    WriteBytes(temp / "a.exe", ExeHeaderBytes(0x80, 1615811696, 0x80 + 248));
    wchar_t march[80] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME3, march, 80);
    EXPECT_NE(SelfInfoText(temp / "a.exe").find("\n15 " + ToAnsi(march) + " 2021\n"), AnsiString::npos);
}

TEST(SelfInfo, AFileThatCannotBeReadGivesItsNameInstead)
{
    TempFolder temp;
    const AnsiString missing = temp / "missing.exe";
    EXPECT_EQ(SelfInfoText(missing), "Не удается прочесть файл\n" + missing); // the full name
    struct Case {
        const char* what;
        AnsiString bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"shorter than the DOS header", AnsiString(63, 'M')},
        {"headers past the end", ExeHeaderBytes(0x100, 1, 0x100)},
        {"headers cut short", ExeHeaderBytes(0x80, 1, 0x80 + 247)},
        {"offset near 4 GB", ExeHeaderBytes(0xFFFFFFF0u, 1, 64)},
    };
    for (const Case& c : cases) {
        WriteBytes(temp / "bad.exe", c.bytes);
        EXPECT_EQ(SelfInfoText(temp / "bad.exe"), "Не удается прочесть файл\nbad.exe") << c.what;
    }
}

TEST(SelfInfo, TheNoticeOfTheRunningProgramIsShownInThePlainMessageBox)
{
    const AnsiString picture = Russian() ? "self_info_ru" : "self_info_en";
    MessageBoxWatch boxes(picture);
    ShowSelfInfo();
    const auto seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Caption, Application->Title);
    EXPECT_EQ(seen[0].Buttons.size(), 1u); // OK, in the system's language
    const AnsiString name = ExtractFileName(Application->ExeName());
    EXPECT_EQ(seen[0].Text.substr(0, 12 + name.size() + 2), "QIR Тарвин\n\n" + name + "\n\n");
    EXPECT_EQ(seen[0].Text, SelfInfoText(Application->ExeName()));
}
