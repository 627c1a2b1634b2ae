// File names: the configuration folder, copies by logical names, bare
// names, texts made into file names and data-file names after records.
#include "datafiles/Dutilfile.h"

#include "../support/AliasLists.h"
#include "../support/MessageBoxWatch.h"
#include "../support/TempFolder.h"
#include "datafiles/NameFileChars.h"
#include "rtl/FileUtils.h"
#include "rtl/LittleEndian.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(DutilfileNames, TheConfigurationFolderLiesBesideTheProgramsFolder)
{
    TempFolder dir;
    ASSERT_TRUE(ForceDirectories(dir / "P\\CFG"));
    EXPECT_EQ(GetDirCfgOf(dir / "P\\EXE\\x.exe"), dir / "P\\CFG\\");

    // Missing: the fixed folder, and when that is missing too, the user is
    // told, in the framework's plain message box.
    ASSERT_FALSE(DirectoryExists(CfgFallbackFolder));
    {
        // Q has no CFG folder and the fallback does not exist yet, so the fallback path is still
        // returned, but exactly one box is shown, captioned with the application title.
        MessageBoxWatch boxes("datafiles-missing-cfg-folder");
        EXPECT_EQ(GetDirCfgOf(dir / "Q\\EXE\\x.exe"), CfgFallbackFolder);
        auto seen = boxes.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].Text, AnsiString("Отсутствует папка\n\"") + CfgFallbackFolder + "\"");
        EXPECT_EQ(seen[0].Caption, Application->Title);
    }
    // Once the fallback folder exists, the same lookup returns it with no box, so the box depends
    // only on whether the fallback exists.
    ASSERT_TRUE(ForceDirectories(CfgFallbackFolder));
    {
        MessageBoxWatch boxes("datafiles-fallback-cfg-folder");
        EXPECT_EQ(GetDirCfgOf(dir / "Q\\EXE\\x.exe"), CfgFallbackFolder);
        EXPECT_TRUE(boxes.Seen().empty());
    }
    // The fallback and its parent are removed so that a later run again finds the fallback
    // missing, which the ASSERT_FALSE above requires.
    RemoveDir(CfgFallbackFolder);
    RemoveDir(ExtractFileDir(WithoutBackslash(CfgFallbackFolder)));
}

TEST(DutilfileNames, FilesAreCopiedByLogicalNames)
{
    TempFolder dir;
    // DATA is bound to the temp folder; the copy below resolves "data#" and "DATA # " the same
    // way, so the case of the logical name and spaces around # do not matter.
    AliasLists aliases({{"DATA", dir.Path()}});
    WriteBytes(dir / "a.txt", "new");
    WriteBytes(dir / "b.txt", "old and longer");
    // The destination is replaced whole: the longer old text leaves no tail behind "new".
    DCopyFile("data#a.txt", "DATA # b.txt");
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "new");

    // A missing source raises error 99 whose message begins with the resolved source, "=>", the
    // resolved destination and "#(", and the destination keeps its bytes.
    auto e = Raised([&] { DCopyFile("DATA#none.txt", "DATA#b.txt"); });
    ASSERT_EQ(RaisedNumber(e), 99);
    EXPECT_EQ(e->Message.rfind(dir / "none.txt" + "=>" + dir / "b.txt" + "#(", 0), 0u) << e->Message;
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "new");
}

TEST(DutilfileNames, BareNamesAndTextsMadeIntoFileNames)
{
    const struct {
        const char* name;
        const char* bare;
    } bare[] = {
        {"C:\\A\\report.txt", "report"}, {"a.b.c", "a.b"}, {"name", "name"}, {".ini", ""},
        {"D:x.y", "x"},                  {"C:\\dir.ext\\file", "file"},
    };
    // GetClearNameFile drops the drive, the folders and only the last extension, so "a.b.c" keeps
    // "a.b" and ".ini" becomes empty.
    for (const auto& b : bare)
        EXPECT_EQ(GetClearNameFile(b.name), b.bare) << b.name;

    const struct {
        const char* text;
        const char* name;
    } texts[] = {
        {"a:b/c.d", "a-b-c-d"},
        {"x|y", "x-y"},
        {"\\\",:;~@|$%^&*=+{}[]<>/.?#", "-------------------------"},
        {"Київ, Ізюм: Європа є", "Киiв- Iзюм- Eвропа e"},
        {"ґҐёЁй _-()!'", "ґҐёЁй _-()!'"},
        {"", ""},
    };
    // Each listed character becomes '-', while spaces, '_', '-', brackets, '!' and the apostrophe
    // stay; a few letters are swapped for other single letters, and ґ, Ґ, ё, Ё and й stay.
    for (const auto& t : texts)
        EXPECT_EQ(CheckNameFile(t.text), t.name) << t.text;

    // Every byte: the same length, none of the listed characters left, and
    // only the listed characters and letters changed.
    const AnsiString changed = AnsiString(NameFileBadChars) + "\xB3\xB2\xBA\xAA\xBF\xAF";
    // Each of the 256 one-byte inputs must give exactly one byte that is not a listed character,
    // and any byte neither listed nor among the six extra ones must come back unchanged.
    for (int c = 0; c < 256; ++c) {
        const AnsiString one(1, char(c));
        const AnsiString got = CheckNameFile(one);
        ASSERT_EQ(got.size(), 1u) << c;
        EXPECT_EQ(AnsiString(NameFileBadChars).find(got[0]), AnsiString::npos) << c;
        if (changed.find(char(c)) == AnsiString::npos) {
            EXPECT_EQ(got, one) << c;
        }
    }
}

TEST(DutilfileNames, DataFilesAreNamedAfterTheirRecord)
{
    NameFileRec3 r3{};
    r3.Number = 12;
    r3.Value1 = 2024;
    r3.Value2 = 3;
    r3.Text[0] = "Об'єкт 1";
    r3.Text[1] = "Смета: №5/2";
    r3.Text[2] = "третій";
    NameFileRec8 r8{};
    r8.Text1 = "перший";
    r8.Text4 = "четвертий.doc";
    NameFileRecAny rAny{};
    rAny.Number = -7;
    rAny.Text[0] = "один";
    rAny.Text[1] = "два";
    rAny.Text[2] = "три";

    const uint32_t A22 = 1u << 22, A23 = 1u << 23, A24 = 1u << 24, A25 = 1u << 25, B17 = 1u << 17, B18 = 1u << 18;
    const struct {
        uint32_t a, b;
        const char* name;
    } forms3[] = {
        {0, 0, "12_202403"},
        {A23, 0, "Смета- №5-2"},
        {A24, 0, "Об'eкт 1"},
        {A25, 0, "12_202403-Смета- №5-2"},
        {A22 | A24, 0, "12_202403"},
        {A23 | A24, B17, "Смета- №5-2"},
        {0, B17, "12_202403-Об'eкт 1"},
        {0, B18, "12_202403-третiй"},
        {0, B17 | B18, "12_202403-Об'eкт 1"},
        {1u << 26 | 1u << 21, 1u << 16 | 1u << 19, "12_202403"}, // other bits do not count
    };
    // With no flags the name is Number, '_' and the two values, as in 12_202403. A23 alone gives
    // Text[1] and A24 alone gives Text[0]. A25 appends "-" and Text[1] to that base, and A22 with
    // A24 falls back to the base. With no A flag, B17 appends Text[0] and wins over B18, which
    // appends Text[2]. Each text goes through CheckNameFile.
    for (const auto& f : forms3) {
        r3.FlagsA = f.a;
        r3.FlagsB = f.b;
        EXPECT_EQ(DefNameFileIM(r3, 0), f.name) << f.a << " " << f.b;
        // The typed call and the call taking lsts_3 with a pointer must agree on every row.
        EXPECT_EQ(DefNameFileIM(lsts_3, &r3, 0), f.name);
    }
    r3.FlagsA = r3.FlagsB = 0;
    r3.Number = 0xFFFFFFFFu;
    r3.Value1 = -1;
    r3.Value2 = 5;
    // Number is printed unsigned, so 0xFFFFFFFF shows as 4294967295.
    EXPECT_EQ(DefNameFileIM(r3, 0), "4294967295_-95");
    r3.FlagsA = A23;
    r3.Text[1] = nullptr; // an empty text
    // A23 picks Text[1], and with that text null the whole name is empty rather than the base.
    EXPECT_EQ(DefNameFileIM(r3, 0), "");

    const struct {
        uint32_t c;
        const char* name;
    } forms8[] = {{2, "перший"}, {0, "четвертий-doc"}, {1, "четвертий-doc"}, {3, "четвертий-doc"}, {6, "перший"}};
    for (const auto& f : forms8) {
        r8.FlagsC = f.c;
        // For the eight-text record, FlagsC 2 and 6 pick Text1, while 0, 1 and 3 pick Text4 with
        // its dot turned into '-'.
        EXPECT_EQ(DefNameFileIM(lsts_8, &r8, 0), f.name) << f.c;
    }
    // Any other type, even the unlisted 99, reads the record as NameFileRecAny: the signed Number
    // gives "-7" and B18 appends Text[2].
    for (lsTypeSub type : {lsts_0, lsts_5, lsTypeSub(99)}) {
        rAny.FlagsA = 0;
        rAny.FlagsB = B18;
        EXPECT_EQ(DefNameFileIM(type, &rAny, 0), "-7-три") << type;
        rAny.FlagsB = 0;
        EXPECT_EQ(DefNameFileIM(type, &rAny, 0), "-7") << type;
    }

    // Room for what the caller adds: 255 - reserve characters, none above 255.
    const AnsiString long300(300, 'x');
    rAny.FlagsA = A24;
    rAny.Text[0] = long300.c_str();
    const struct {
        int reserve;
        size_t length;
    } cuts[] = {{0, 255}, {250, 5}, {255, 0}, {256, 0}, {300, 0}, {-10, 265}, {-100, 300}};
    // With A24 the 300-character Text[0] alone is the name, cut to 255 minus reserve: 250 leaves
    // 5, 255 or more leaves nothing, -10 gives 265 and -100 stops at the text's own 300.
    for (const auto& c : cuts)
        EXPECT_EQ(DefNameFileIM(rAny, c.reserve), AnsiString(c.length, 'x')) << c.reserve;
    // A null record pointer gives an empty name.
    EXPECT_EQ(DefNameFileIM(lsts_3, nullptr, 0), "");
}

TEST(DutilfileNames, RecordsAreReadAtTheirPackedOffsets)
{
    // The records' bytes as the package lays them out: numbers at fixed
    // offsets, the texts one pointer each from their first offset on (4
    // bytes apart in the 32-bit release, 8 here).
    const size_t P = sizeof(void*);
    const char* text1 = "one";
    const char* text2 = "two";
    const char* text3 = "three";
    const char* text4 = "four";
    auto pointerAt = [](std::vector<unsigned char>& bytes, size_t at, const char* p) {
        std::memcpy(bytes.data() + at, &p, sizeof p);
    };

    // Filling with 0xEE leaves only the written offsets meaningful: FlagsA at 24, FlagsB at 28,
    // Number at 68, and the two values at 83 and 87, which come out as "1996".
    std::vector<unsigned char> rec3(sizeof(NameFileRec3), 0xEE);
    SetLeU32(rec3.data() + 24, 1u << 25);
    SetLeU32(rec3.data() + 28, 0);
    SetLeU32(rec3.data() + 68, 77);
    SetLeU32(rec3.data() + 83, 20);
    SetLeU32(rec3.data() + 87, uint32_t(-4));
    pointerAt(rec3, 390, text1);
    pointerAt(rec3, 390 + P, text2);
    pointerAt(rec3, 390 + 2 * P, text3);
    // The record must end right after its three text pointers, which start at offset 390.
    EXPECT_EQ(sizeof(NameFileRec3), 390 + 3 * P);
    EXPECT_EQ(DefNameFileIM(lsts_3, rec3.data(), 0), "77_1996-two");
    SetLeU32(rec3.data() + 24, 0);
    SetLeU32(rec3.data() + 28, 1u << 18);
    EXPECT_EQ(DefNameFileIM(lsts_3, rec3.data(), 0), "77_1996-three");

    std::vector<unsigned char> rec8(sizeof(NameFileRec8), 0xEE);
    // FlagsC sits at offset 41 of the eight-text record; 2 picks the pointer at 1862 and 0 the
    // pointer at Text4's offset.
    SetLeU32(rec8.data() + 41, 2);
    pointerAt(rec8, 1862, text1);
    pointerAt(rec8, 1862 + 4 * P, text4);
    EXPECT_EQ(offsetof(NameFileRec8, Text4), 1862 + 4 * P);
    EXPECT_EQ(DefNameFileIM(lsts_8, rec8.data(), 0), "one");
    SetLeU32(rec8.data() + 41, 0);
    EXPECT_EQ(DefNameFileIM(lsts_8, rec8.data(), 0), "four");

    std::vector<unsigned char> recAny(sizeof(NameFileRecAny), 0xEE);
    // The any-type record keeps a signed Number at 0 and its flags at 33 and 37, so B17 appends
    // "one" to "-12" even for lsts_1.
    SetLeU32(recAny.data() + 0, uint32_t(-12));
    SetLeU32(recAny.data() + 33, 0);
    SetLeU32(recAny.data() + 37, 1u << 17);
    pointerAt(recAny, 1862, text1);
    pointerAt(recAny, 1862 + P, text2);
    pointerAt(recAny, 1862 + 2 * P, text3);
    EXPECT_EQ(DefNameFileIM(lsts_1, recAny.data(), 0), "-12-one");
}
