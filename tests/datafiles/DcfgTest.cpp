/*
 * Pins the configuration record down to the byte. s_Cfg's setters write little-endian fields into
 * Block. WriteCfg stores Block and then each text in an existing file named by a folder, a plain
 * path or a logical name. ReadCfg loads them back into a given s_Cfg or, given null, into the
 * global Cfg. The last three tests cover the Rdwr_cfg readers, which take a char** and move it
 * past what they consume.
 */
#include "datafiles/Dcfg.h"

#include "../support/AliasLists.h"
#include "../support/Scopes.h"
#include "../support/DataFileBytes.h"
#include "../support/TempFolder.h"
#include "datafiles/Rdwr_cfg.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Offset i holds i*7+3, wrapped past 255, so any 256 neighbouring bytes differ and a shifted or
// dropped byte shows: offset 0 holds 3, offset 1 holds 10, and offset 37 holds 262, which wraps to
// 6.
AnsiString SampleBlock()
{
    AnsiString block(s_Cfg::BlockSize, '\0');
    for (int i = 0; i < s_Cfg::BlockSize; ++i)
        block[size_t(i)] = char(i * 7 + 3);
    return block;
}


} // namespace

TEST(Dcfg, NamedFieldsSitAtTheirOffsetsLittleEndian)
{
    s_Cfg cfg;
    // 0x30088400 lands least significant byte first: Block[0] 0x00, Block[1] 0x84, Block[2] 0x08,
    // Block[3] 0x30.
    cfg.SetOptions(0x30088400);
    // Counter 4 is four bytes wide at offset 177, so 0x01020304 puts 0x04 at 177 and 0x01 at 180;
    // counter i starts at 161 + 4*i, as ClearUserData below also shows.
    cfg.SetUserCounter(4, 0x01020304);
    cfg.SetValue183(24);
    // 316 is 0x013C: two bytes, 0x3C at offset 224 and 1 at offset 225.
    cfg.SetValue224(316);
    // Lang is the single byte at offset 19, one of the two bytes every read clears.
    cfg.SetLang(1);
    // Nine bytes copy the terminating NUL as well, so VersionText ends after the eight characters.
    std::memcpy(cfg.Version(), "5-3.10.3", 9);
    EXPECT_EQ(cfg.Block[0], 0x00);
    EXPECT_EQ(cfg.Block[1], 0x84);
    EXPECT_EQ(cfg.Block[3], 0x30);
    EXPECT_EQ(cfg.Block[177], 0x04);
    EXPECT_EQ(cfg.Block[180], 0x01);
    EXPECT_EQ(cfg.Block[183], 24);
    EXPECT_EQ(cfg.Block[224], 316 & 0xFF);
    EXPECT_EQ(cfg.Block[225], 1);
    EXPECT_EQ(cfg.Block[19], 1);
    EXPECT_EQ(cfg.VersionText(), "5-3.10.3");
    EXPECT_EQ(cfg.Block[38], '3');
}

TEST(Dcfg, WrittenRecordReadsBackByteForByte)
{
    TempFolder dir;
    CfgScope keep;
    AnsiString file = dir / "cfg.qir";
    // The file must exist first, because the writer creates nothing.
    WriteBytes(file, "old");
    AnsiString block = SampleBlock();
    std::memcpy(Cfg.Block, block.data(), block.size());
    // Each text carries Cyrillic bytes and an embedded NUL, so the round trip must keep bytes past
    // a NUL and outside ASCII; text 9 is then left empty to cover a zero length at the record's
    // end.
    for (int i = 0; i < s_Cfg::TextCount; ++i)
        Cfg.Texts[i] = "текст " + std::to_string(i) + AnsiString(1, '\0') + "x";
    Cfg.Texts[9] = "";
    WriteCfg(file);
    AnsiString expected =
        CfgFileBytes(block, {Cfg.Texts[0], Cfg.Texts[1], Cfg.Texts[2], Cfg.Texts[3], Cfg.Texts[4], Cfg.Texts[5],
                             Cfg.Texts[6], Cfg.Texts[7], Cfg.Texts[8], ""});
    EXPECT_EQ(ReadBytes(file), expected);

    s_Cfg back;
    ReadCfg("", &back, file);
    block[18] = block[19] = 0; // cleared by every read
    EXPECT_EQ(AnsiString(reinterpret_cast<char*>(back.Block), s_Cfg::BlockSize), block);
    for (int i = 0; i < s_Cfg::TextCount; ++i)
        EXPECT_EQ(back.Texts[i], Cfg.Texts[i]) << i;
}

TEST(Dcfg, TextsOfFullLengthFitTheWriterAndTheReader)
{
    TempFolder dir;
    CfgScope keep;
    AnsiString file = dir / "cfg.qir";
    WriteBytes(file, "");
    for (int i = 0; i < s_Cfg::TextCount; ++i)
        Cfg.Texts[i] = AnsiString(s_Cfg::MaxTextLen, char('a' + i));
    WriteCfg(file);
    EXPECT_EQ(FileSizeOf(file), int64_t(MaxCfgFileSize));
    s_Cfg back;
    ReadCfg("", &back, file);
    for (int i = 0; i < s_Cfg::TextCount; ++i)
        EXPECT_EQ(back.Texts[i], Cfg.Texts[i]) << i;

    Cfg.Texts[3] += "!";
    // One character over the limit makes the writer raise message number 0, and the file keeps its
    // length.
    auto e = Raised([&] { WriteCfg(file); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->HelpContext, 0);
    EXPECT_EQ(FileSizeOf(file), int64_t(MaxCfgFileSize));
}

TEST(Dcfg, ReaderFillsWhatAShortOrCutFileLacksWithZeros)
{
    TempFolder dir;
    AnsiString file = dir / "cfg.qir";
    s_Cfg cfg;

    WriteBytes(file, CfgFileBytes(SampleBlock(), {}));
    cfg.Texts[4] = "before";
    // The file holds only the block, so every text comes back empty, text 4's "before" included: a
    // read replaces all texts rather than keeping old ones.
    ReadCfg("", &cfg, file);
    for (const AnsiString& t : cfg.Texts)
        EXPECT_EQ(t, "");

    AnsiString block(s_Cfg::BlockSize, '\0');
    block[18] = block[19] = 1;
    // Text 2 claims 500 bytes, but only "cut" follows it; texts 3 to 9 lie past the end of the
    // file.
    WriteBytes(file, CfgFileBytes(block, {"a", "bc"}) + LeBytes(500, 2) + "cut");
    ReadCfg("", &cfg, file);
    // Bytes 18 and 19 were 1 in the file; the read still clears them.
    EXPECT_EQ(cfg.Byte18(), 0);
    EXPECT_EQ(cfg.Lang(), 0);
    EXPECT_EQ(cfg.Texts[0], "a");
    EXPECT_EQ(cfg.Texts[1], "bc");
    // The text's length is taken as it stands: its bytes, then zeros.
    EXPECT_EQ(cfg.Texts[2], "cut" + AnsiString(497, '\0'));
    EXPECT_EQ(cfg.Texts[3], "");

    // A file shorter than the block fills Block's first bytes and leaves the rest zero.
    WriteBytes(file, "\x05\x06");
    ReadCfg("", &cfg, file);
    EXPECT_EQ(cfg.Block[0], 5);
    EXPECT_EQ(cfg.Block[1], 6);
    EXPECT_EQ(cfg.Block[2], 0);

    // Bytes behind text 9 are ignored.
    WriteBytes(file, CfgFileBytes("", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "extra"}));
    ReadCfg("", &cfg, file);
    EXPECT_EQ(cfg.Texts[9], "9");
}

TEST(Dcfg, ReaderFindsTheFileByFolderPathOrLogicalName)
{
    TempFolder dir;
    CfgScope keep;
    CreateDir(dir / "QIR#2");
    // The folder's name holds "#" after a backslash, so paths inside it stay plain paths.
    AnsiString folder = dir / "QIR#2\\";
    WriteBytes(folder + "cfg.qir", CfgFileBytes("\x11", {"by folder"}));

    s_Cfg cfg;
    // Given a folder, the reader opens cfg.qir inside it and does not use the third argument.
    ReadCfg(folder, &cfg, "ignored");
    EXPECT_EQ(cfg.Texts[0], "by folder");
    ReadCfg("", nullptr, folder + "cfg.qir");
    EXPECT_EQ(Cfg.Texts[0], "by folder");
    EXPECT_EQ(Cfg.Block[0], 0x11);

    // The writer goes through the same resolution: a plain path with "#".
    Cfg.Texts[8] = "D:\\Нова";
    WriteCfg(folder + "cfg.qir");
    ReadCfg(folder, &cfg, "");
    EXPECT_EQ(cfg.Texts[8], "D:\\Нова");

    AliasLists lists{{"CFG", folder}};
    cfg.Texts[0].clear();
    // With neither a folder nor a name, the reader finds the file through the logical name CFG in
    // the alias lists.
    ReadCfg("", &cfg, "");
    EXPECT_EQ(cfg.Texts[0], "by folder");
}

TEST(Dcfg, MissingFilesRaiseMessageOneAndNothingIsCreated)
{
    TempFolder dir;
    s_Cfg cfg;
    cfg.SetLang(1);
    // Message number 1 carries the full path the reader tried: the folder joined with cfg.qir.
    auto e = Raised([&] { ReadCfg(dir.Path(), &cfg, ""); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->HelpContext, 1);
    EXPECT_EQ(e->Message, dir / "cfg.qir");
    EXPECT_EQ(cfg.Lang(), 1); // untouched by a failed read

    e = Raised([&] { WriteCfg(dir / "cfg.qir"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->HelpContext, 1);
    EXPECT_FALSE(FileExists(dir / "cfg.qir"));
}

TEST(Dcfg, WriterLeavesTheRestOfALongerFile)
{
    TempFolder dir;
    CfgScope keep;
    AnsiString file = dir / "cfg.qir";
    AnsiString old(3000, 'z');
    WriteBytes(file, old);
    // A default s_Cfg writes 1512 bytes, all zero, and the 1488 bytes behind them keep their old
    // 'z'.
    Cfg = s_Cfg();
    WriteCfg(file);
    AnsiString bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 3000u);
    EXPECT_EQ(bytes.substr(0, 1512), AnsiString(1512, '\0'));
    EXPECT_EQ(bytes.substr(1512), old.substr(1512));
}

TEST(Dcfg, ClearUserDataEmptiesTextsZeroToSevenAndSetsTheCounters)
{
    s_Cfg cfg;
    AnsiString block = SampleBlock();
    std::memcpy(cfg.Block, block.data(), block.size());
    for (AnsiString& t : cfg.Texts)
        t = "set";
    cfg.ClearUserData();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cfg.Texts[i], "") << i;
    EXPECT_EQ(cfg.Texts[8], "set");
    EXPECT_EQ(cfg.Texts[9], "set");
    for (int i = 0; i < s_Cfg::BlockSize; ++i) {
        // Only offsets 161 to 180 change. They hold five four-byte counters, each set to 1 low
        // byte first, so 161, 165, 169, 173 and 177 hold 1 and the rest of that range holds 0;
        // every other byte keeps SampleBlock's value.
        uint8_t expected = i >= 161 && i < 181 ? ((i - 161) % 4 == 0 ? 1 : 0) : uint8_t(block[size_t(i)]);
        EXPECT_EQ(cfg.Block[i], expected) << i;
    }
}

TEST(Rdwr_cfg, FixedWidthReadersAreLittleEndian)
{
    // 1 + 2 + 4 + 4 + 4 + 8 = 23 bytes. 0x3FC00000 and 0x400C000000000000 are 1.5 and 3.5 in IEEE
    // 754 single and double precision.
    AnsiString bytes = AnsiString("\xFE", 1) + LeBytes(0xBEEF, 2) + LeBytes(0x89ABCDEF, 4) + LeBytes(0xFFFFFFFE, 4) +
                       LeBytes(0x3FC00000, 4) + LeBytes(0x400C000000000000ULL, 8);
    char* p = bytes.data();
    EXPECT_EQ(LoadByte(&p), 0xFE);
    EXPECT_EQ(LoadWord(&p), 0xBEEF);
    EXPECT_EQ(LoadDword(&p), 0x89ABCDEFu);
    // LoadInt reads the same four bytes as LoadDword but signed, so 0xFFFFFFFE comes back as -2.
    EXPECT_EQ(LoadInt(&p), -2);
    EXPECT_EQ(LoadFloat(&p), 1.5f);
    EXPECT_EQ(LoadDouble(&p), 3.5);
    EXPECT_EQ(p, bytes.data() + bytes.size());
}

TEST(Rdwr_cfg, TextReadersTakeTheirLengthAndStayInTheirBuffer)
{
    // Each text has a two-byte length before it: 3 then "abc", 0 with no bytes, and 9 with only
    // "xy" behind it.
    AnsiString bytes = LeBytes(3, 2) + "abc" + LeBytes(0, 2) + LeBytes(9, 2) + "xy";
    char* p = bytes.data();
    EXPECT_EQ(LoadText(&p), "abc");
    EXPECT_EQ(p, bytes.data() + 5);
    AnsiString empty = "?";
    LoadText(&p, &empty);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(p, bytes.data() + 7);
    const char* end = bytes.data() + bytes.size();
    // Given the buffer's end, a length that reaches past it yields only the bytes that are there
    // and stops the cursor at the end. ReadCfg instead pads a cut text with zeros.
    EXPECT_EQ(LoadText(&p, end), "xy");
    EXPECT_EQ(p, end);
    EXPECT_EQ(LoadText(&p, end), "");
    EXPECT_EQ(p, end);
    AnsiString one = "\x01";
    p = one.data();
    // A single byte is not even a whole length field, so the result is empty and the cursor still
    // moves to the end.
    EXPECT_EQ(LoadText(&p, one.data() + 1), "");
    EXPECT_EQ(p, one.data() + 1);
}

TEST(Rdwr_cfg, SubStringsStopAtNulOrEitherStopCharacter)
{
    const struct {
        const char* text;
        char stop1, stop2;
        bool skip;
        const char* result;
        size_t moved;
    } cases[] = {
        {"CFG#path", '#', 0, true, "CFG", 4},   {"CFG#path", '#', 0, false, "CFG", 3},
        {"a,b;c", ';', ',', true, "a", 1},      {"plain", '#', 0, true, "plain", 5},
        {"#x", '#', 0, true, "", 1},            {"", '#', 0, true, "", 0},
    };
    // skip decides whether the cursor also steps over the stop character, which the result never
    // includes; the end of the text stops the scan without moving past it.
    for (const auto& c : cases) {
        AnsiString text = c.text;
        char* p = text.data();
        EXPECT_EQ(LoadSubString(&p, c.stop1, c.stop2, c.skip), c.result) << c.text;
        EXPECT_EQ(size_t(p - text.data()), c.moved) << c.text;
    }
}

TEST(Rdwr_cfg, NumberReadersTakeSignDigitsAndOneSeparator)
{
    const struct {
        const char* text;
        int value;
        size_t moved;
    } ints[] = {
        {"-42x", -42, 3}, {"17", 17, 2}, {"+5", 0, 0}, {"-", 0, 1}, {"abc", 0, 0},
        {"2147483647", 2147483647, 10}, {"-2147483648", int(-2147483648LL), 11},
        {"99999999999999999999999999999999", 2147483647, 29},
    };
    // Only '-' counts as a sign: "+5" reads nothing, while a lone "-" is consumed and gives 0.
    // Past the int range the value holds at 2147483647, and the cursor stops after 29 of the 32
    // digits.
    for (const auto& c : ints) {
        AnsiString text = c.text;
        char* p = text.data();
        EXPECT_EQ(LoadIntNumeric(&p), c.value) << c.text;
        EXPECT_EQ(size_t(p - text.data()), c.moved) << c.text;
    }

    const struct {
        const char* text;
        double value;
        size_t moved;
        int decimals;
    } doubles[] = {
        {"12,50", 12.5, 5, 2},  {"-,5", -0.5, 3, 1},   {"1,2,3", 1.2, 3, 1},
        {"+7", 7, 2, -1},       {"x", 0, 0, -1},       {"3.5", 3, 1, -1},
        {"1234567890123456789012345678901", 1234567890123456789012345678.0, 28, -1},
    };
    // The separator is the second argument, so in "3.5" the dot ends the number at 3. decimals
    // counts the digits after the separator and stays -1 without one. A second separator ends the
    // number, '+' is a sign here, and digits beyond 28 are left unread.
    for (const auto& c : doubles) {
        AnsiString text = c.text;
        char* p = text.data();
        int decimals = -1;
        EXPECT_DOUBLE_EQ(LoadDoubleNumeric(&p, ',', &decimals), c.value) << c.text;
        EXPECT_EQ(size_t(p - text.data()), c.moved) << c.text;
        EXPECT_EQ(decimals, c.decimals) << c.text;
    }

    AnsiString text = "-123,4";
    char* p = text.data();
    int count = 10;
    // This overload takes no separator and stops at the comma: count rises from 10 to 13 while the
    // cursor moves four characters.
    EXPECT_EQ(LoadDoubleNumeric(&p, count), -123.0);
    EXPECT_EQ(count, 13);
    EXPECT_EQ(*p, ',');
}
