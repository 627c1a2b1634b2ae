/*
 * Tests the version-text parser and comparer. SQIRVER parses texts such as "5У-3.10.3" into
 * generation, edition type, edit, version, upgrade and build numbers. CompareVersion returns a bit
 * set that measures the text against either the program's built version "5-3.10.3" or a given
 * reference text. LoadVerCfg writes a parsed text into the program's version globals, so a test
 * that calls it holds a ProgramVersionScope that puts them back. SFile::CheckVer reads the version
 * text out of a record buffer and compares it in the same way.
 */
#include "datafiles/Usqirver.h"

#include "../support/TempFolder.h"
#include "datafiles/Dsfile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The program's version as built, put back after a test that replaces it.
struct ProgramVersionScope {
    // The members take their values from the globals as default initialisers when the scope is
    // made, before the test changes anything.
    AnsiString clear = ClearQIRVER;
    uint8_t gen = cNumQIR, type = cTypeQIR, edit = cNumEdit, ver = cNumVer, upgr = cNumUpgr, build = cNumBuild;
    // This runs on every exit from the test, including a failed ASSERT, because that returns from
    // the test body and the local is destroyed.
    ~ProgramVersionScope()
    {
        ClearQIRVER = clear;
        cNumQIR = gen;
        cTypeQIR = type;
        cNumEdit = edit;
        cNumVer = ver;
        cNumUpgr = upgr;
        cNumBuild = build;
    }
};

} // namespace

// Every case is compared with the built version 5-3.10.3. Parts missing from a text read as zero,
// and each number keeps only its low eight bits. A text without a dash, such as "3.10.3", gives 3
// both as the generation and as the edit.
TEST(Usqirver, TextsParseAndCompareWithTheProgramsVersion)
{
    const struct {
        const char* text;
        int gen, type, edit, ver, upgr, build;
        int bits;
    } cases[] = {
        {"5-3.10.3", 5, 0, 3, 10, 3, 0, 0x401},
        {"5У-3.10.3", 5, 2, 3, 10, 3, 0, 0x10},
        {"5L-3.10.3", 5, 1, 3, 10, 3, 0, 0x10},
        {"3.10.3", 3, 0, 3, 10, 3, 0, 0x02},
        {"5-3.10", 5, 0, 3, 10, 0, 0, 0x404},
        {"5-3.10.3.7", 5, 0, 3, 10, 3, 7, 0x440},
        {"5-1.0.0", 5, 0, 1, 0, 0, 0, 0x200},
        {"6-1.0.0", 6, 0, 1, 0, 0, 0, 0x20},
        {"4-9.99.99", 4, 0, 9, 99, 99, 0, 0x02},
        {"5-2.10.3", 5, 0, 2, 10, 3, 0, 0x02},
        {"5-4.0.0", 5, 0, 4, 0, 0, 0, 0x20},
        {"5-3.9.9", 5, 0, 3, 9, 9, 0, 0x402},
        {"5-3.11.0", 5, 0, 3, 11, 0, 0, 0x420},
        {"5-3.10.4", 5, 0, 3, 10, 4, 0, 0x420},
        {"5-3.10.2", 5, 0, 3, 10, 2, 0, 0x404},
        {"5-3.266.3", 5, 0, 3, 10, 3, 0, 0x401}, // low eight bits
        {"5-3", 5, 0, 3, 0, 0, 0, 0x402},
    };
    // A fresh object for each case, so no field is left over from the previous text.
    for (const auto& c : cases) {
        SQIRVER v;
        EXPECT_EQ(v.CompareVersion(c.text), c.bits) << c.text;
        EXPECT_EQ(v.Text, c.text);
        // The uint8_t fields are cast to int so that a mismatch prints numbers rather than
        // characters.
        EXPECT_EQ(std::make_tuple(int(v.Gen), int(v.Type), int(v.Edit), int(v.Ver), int(v.Upgr), int(v.Build)),
                  std::make_tuple(c.gen, c.type, c.edit, c.ver, c.upgr, c.build))
            << c.text;
    }
}

TEST(Usqirver, EachParseHasTheEditionTypeOfItsOwnText)
{
    SQIRVER v;
    EXPECT_EQ(v.CompareVersion("5У-3.10.3"), 0x10);
    EXPECT_EQ(v.CompareVersion("5-3.10.3"), 0x401); // the letter before is gone
    EXPECT_EQ(v.Type, 0);

    // Against a lettered reference a text without a letter is of another type.
    EXPECT_EQ(v.CompareVersion("5-3.10.3", "5У-3.10.3"), 0x10);
    EXPECT_EQ(v.CompareVersion("5У-3.10.3", "5У-3.10.3"), 0x401);
    EXPECT_EQ(v.RefType, 2);
    // Measured against a lettered reference, "5У-3.10.2" gives the same bits that "5-3.10.2" gives
    // against the program.
    EXPECT_EQ(v.CompareVersion("5У-3.10.2", "5У-3.10.3"), 0x404);
    EXPECT_EQ(v.CompareVersion("5-3.11.0", "5-3.10.3.1"), 0x420);
    EXPECT_EQ(v.CompareVersion("5-3.10.3", "5-3.10.3.1"), 0x408);
    EXPECT_EQ(v.Text, "5-3.10.3"); // the members describe the text, parsed last

    // An empty text keeps the edition and starts the rest anew.
    v.ParserVersion("5У-4.7.1.2");
    // Gen becomes 3 while Edit keeps the 4 from the text parsed before.
    v.ParserVersion("");
    EXPECT_EQ(std::make_tuple(int(v.Gen), int(v.Type), int(v.Edit), int(v.Ver), int(v.Upgr), int(v.Build)),
              std::make_tuple(3, 0, 4, 0, 0, 0));
}

TEST(Usqirver, TwoTextsWithoutTheProgram)
{
    SQIRVER v;
    const struct {
        const char *a, *b;
        int result;
    } twos[] = {
        {"5-3.10.3", "5-3.11.3", -1}, {"5-3.11.3", "5-3.10.3", 1}, {"5-3.10.3", "5-3.10.3", 0},
        {"5-2.10.3", "5-3.10.3", 0},  {"5У-3.10.3", "5-3.10.3", 0}, {"5-3.10.3.2", "5-3.10.3.1", 1},
        {"6-3.1.0", "5-3.10.3", 1},
    };
    for (const auto& c : twos)
        EXPECT_EQ(v.CompareTwoVersion(c.a, c.b), c.result) << c.a << " " << c.b;

    // With false, an older text is accepted and a newer one is not. With true, the older 5-3.10.1
    // is refused and only a match on the numbers without type and build passes.
    EXPECT_TRUE(v.CompareVersion("5-3.10.1", AnsiString("5-3.10.3"), false));
    EXPECT_FALSE(v.CompareVersion("5-3.10.1", AnsiString("5-3.10.3"), true));
    EXPECT_TRUE(v.CompareVersion("5У-3.10.3.9", AnsiString("5-3.10.3"), true)); // type and build not compared
    EXPECT_FALSE(v.CompareVersion("5-3.11.3", AnsiString("5-3.10.3"), false));
    // GetClearVer drops the generation and the build. It pads a missing upgrade with ".0", so
    // "3.1" becomes "3.1.0".
    EXPECT_EQ(v.GetClearVer("5-3.10.3.2"), "3.10.3");
    EXPECT_EQ(v.GetClearVer("3.1"), "3.1.0");
}

TEST(Usqirver, LoadVerCfgMakesTheTextTheProgramsVersion)
{
    ProgramVersionScope keep;
    EXPECT_EQ(GetHeader(false), "QIR - 5 (3.10.3)  ");
    EXPECT_EQ(GetHeader(true), "Програмний комплекс QIR - 5 (3.10.3)  ");

    SQIRVER v;
    v.LoadVerCfg("6У-4.2.1.9");
    EXPECT_EQ(std::make_tuple(cNumQIR, cTypeQIR, cNumEdit, cNumVer, cNumUpgr, cNumBuild),
              std::make_tuple(uint8_t(6), uint8_t(2), uint8_t(4), uint8_t(2), uint8_t(1), uint8_t(9)));
    EXPECT_EQ(ClearQIRVER, "4.2.1.9");
    EXPECT_STREQ(QIRVER, "5-3.10.3");
    EXPECT_EQ(GetHeader(false), "QIR - 5 (4.2.1.9)  ");
    // The loaded text now compares as equal, so CompareVersion reads the globals at the time of
    // the call.
    EXPECT_EQ(v.CompareVersion("6У-4.2.1.9"), 0x401);
    SQIRVER reset; // any new version object clears the program's edition type
    EXPECT_EQ(cTypeQIR, 0);
    v.LoadVerCfg("5-3.10.3");
    EXPECT_EQ(ClearQIRVER, "3.10.3");
}

// Only rec.len bytes are parsed. With len 8, "5-3.10.4garbage" yields "5-3.10.4", which gives the
// same 0x420 as in the table.
TEST(Usqirver, CheckVerReadsTheVersionInARecordOfAnyLength)
{
    TempFolder dir;
    WriteBytes(dir / "x", "");
    SFile file(dir / "x", zfm_Read);
    WRec rec;
    AnsiString text;
    std::memcpy(rec.data, "5-3.10.4garbage", 15);
    rec.len = 8;
    EXPECT_EQ(file.CheckVer(&rec, text, "ignored"), 0x420);
    EXPECT_EQ(text, "5-3.10.4");

    // A record of the whole buffer gets its NUL behind the data, inside the buffer.
    std::memset(rec.data, '9', UseLenRec);
    std::memcpy(rec.data, "5-3.10.3.", 9);
    // The sentinel just past the record's data is what CheckVer must overwrite with the
    // terminating NUL.
    rec.data[UseLenRec] = 'X';
    rec.len = UseLenRec;
    // All UseLenRec bytes are kept in the text. The nines after "5-3.10.3." are read as the build,
    // giving the same bits as the build 7 case.
    EXPECT_EQ(file.CheckVer(&rec, text, ""), 0x440);
    EXPECT_EQ(text.size(), size_t(UseLenRec));
    EXPECT_EQ(rec.data[UseLenRec], '\0');
}
