/*
 * Checks TStringList: the bytes it saves, loading them back, a stable case-blind sort and a
 * case-blind IndexOf.
 */
#include "TempFolder.h"
#include "rtl/StringList.h"

#include <gtest/gtest.h>

#include <vector>

TEST(StringList, SavesCodePage1251WithCrLfAndNoSignature)
{
    TempFolder dir;
    TStringList list;
    list.Add("Протокол");
    list.AddObject("", 7);
    list.Add(AnsiString("a\0b", 3));
    ASSERT_TRUE(list.SaveToFile(dir / "l.txt"));
    // The 17 bytes are eight 1251 bytes for the word, CRLF, an empty line with CRLF, then 'a',
    // NUL, 'b' and CRLF. The NUL is written as it stands and no signature comes first.
    EXPECT_EQ(ReadBytes(dir / "l.txt"), AnsiString("\xCF\xF0\xEE\xF2\xEE\xEA\xEE\xEB\r\n\r\na\0b\r\n", 17));
    TStringList back;
    ASSERT_TRUE(back.LoadFromFile(dir / "l.txt"));
    EXPECT_EQ(back.Count(), 3);
    EXPECT_EQ(back[0], "Протокол");
    // A missing folder makes SaveToFile return false rather than throw.
    EXPECT_FALSE(list.SaveToFile(dir / "missing\\l.txt"));
}

TEST(StringList, SortsAndFindsIgnoringCyrillicCase)
{
    TStringList list;
    list.AddObject("бета", 2);
    list.AddObject("Альфа", 1);
    list.AddObject("АЛЬФА", 3);
    list.Sort();
    // The two spellings of the same word compare equal, and the sort keeps them in insertion
    // order.
    EXPECT_EQ(list.Objects(0), 1); // equal texts keep their order
    EXPECT_EQ(list.Objects(1), 3);
    EXPECT_EQ(list.IndexOf("БЕТА"), 2);
    EXPECT_EQ(list.IndexOf("гамма"), -1);
}

// Upper-cased texts in the order of their bytes: a text before its longer
// twins, Latin before "_", Cyrillic after both.
TEST(StringList, SortsUpperCasedTextsByTheirBytes)
{
    TStringList list;
    for (const char* text : {"я", "abc", "_", "ё", "z", "AB", "Ab"})
        list.Add(text);
    list.Sort();
    std::vector<AnsiString> got;
    for (int i = 0; i < list.Count(); ++i)
        got.push_back(list[i]);
    // "AB" and "Ab" upper-case alike and keep their order. "_" (0x5F) follows 'Z' (0x5A), and the
    // 1251 Cyrillic bytes lie above 0x80.
    EXPECT_EQ(got, (std::vector<AnsiString>{"AB", "Ab", "abc", "z", "_", "ё", "я"}));
}
