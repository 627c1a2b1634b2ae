// Case of Russian and Ukrainian texts by the library's fixed rules, folded
// comparison forms, Ukrainian sort keys and the fixed replacements.
#include "messages/Utextcase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

AnsiString Up(AnsiString s, bool lookAlike)
{
    SmallBig(s, lookAlike);
    return s;
}

AnsiString UpBuffer(AnsiString s, bool lookAlike)
{
    SmallBig(s.data(), int(s.size()), lookAlike);
    return s;
}

AnsiString Low(AnsiString s)
{
    BigSmall(s);
    return s;
}

AnsiString LowZ(AnsiString s)
{
    BigSmall(s.data());
    return s;
}

} // namespace

TEST(TextCase, UpperCaseFollowsTheLibrarysOwnRules)
{
    struct Case { const char* in; bool lookAlike; const char* string; const char* buffer; };
    const Case cases[] = {
        // ё and the letters of other alphabets stay; і meets the Latin I.
        {"жёлтый", false, "ЖёЛТЫЙ", "ЖёЛТЫЙ"},
        {"її є ґанок", false, "ЇЇ Є ҐАНОК", "ЇЇ Є ҐАНОК"},
        {"місто", false, "М" "I" "СТО", "М" "I" "СТО"}, // a Latin I
        {"ђ ў ј ѕ", false, "ђ ў ј ѕ", "ђ ў ј ѕ"},
        {"cat", false, "CAT", "CAT"},
        // The look-alike step: Latin capitals become Cyrillic, І the Latin I;
        // only the string form takes Ґ to Г.
        {"cat", true, "\xD1\xC0\xD2", "\xD1\xC0\xD2"},
        {"ґ", true, "Г", "Ґ"},
        {"Ґ", true, "Г", "Ґ"},
        {"\xB2\xB3i", true, "III", "III"},
        {"bdfz", true, "\xC2" "DFZ", "\xC2" "DFZ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Up(c.in, c.lookAlike), c.string) << c.in << " " << c.lookAlike;
        EXPECT_EQ(UpBuffer(c.in, c.lookAlike), c.buffer) << c.in << " " << c.lookAlike;
    }
    // The Latin capitals come out as the exact Cyrillic bytes.
    EXPECT_EQ(Up("CAT", true), "\xD1\xC0\xD2");
}

TEST(TextCase, UpperCaseOfNothingChangesNothing)
{
    AnsiString empty;
    SmallBig(empty, true);
    EXPECT_EQ(empty, "");
    char buf[] = "abc";
    SmallBig(buf, 0, true);
    SmallBig(buf, -5, true);
    EXPECT_STREQ(buf, "abc");
    // Only the counted bytes change; no terminator is needed.
    char part[3] = {'a', 'b', 'c'};
    SmallBig(part, 2, false);
    EXPECT_EQ(std::string(part, 3), "ABc");
}

TEST(TextCase, LowerCaseFormsDifferOnlyInTheirI)
{
    struct Case { const char* in; const char* string; const char* zero; };
    const Case cases[] = {
        {"\xB2НША МОВА", "iнша мова", "\xB2нша мова"},
        {"\xB2\xB3", "ii", "\xB2\xB3"},
        {"LIST", "list", "list"},
        {"ҐЄЇ", "ґєї", "ґєї"},
        {"ЁЖ", "Ёж", "Ёж"},
        {"Ђ1-", "Ђ1-", "Ђ1-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Low(c.in), c.string) << c.in;
        EXPECT_EQ(LowZ(c.in), c.zero) << c.in;
    }
}

TEST(TextCase, FoldedFormsMakeLookAlikesDashesAndControlsEqual)
{
    // Case-insensitive: case, Latin look-alikes, Ґ/Г, dashes and control
    // characters other than line breaks fold together; the length stays.
    EXPECT_EQ(ConvTextForCmpI("С" "o" "к\x96" "Ґ"), ConvTextForCmpI("CO" "К-г"));
    EXPECT_EQ(ConvTextForCmpI("a\x97" "b\xAD"), ConvTextForCmpI("А-в-"));
    AnsiString tab = ConvTextForCmpI("b\tr\r\n");
    EXPECT_EQ(tab, AnsiString("\xC2\0R\r\n", 5));
    EXPECT_EQ(ConvTextForCmpI("\xB3i"), "\xB2\xB2");
    EXPECT_EQ(ConvTextForCmpI("ё ў ј ѕ ѓ ђ љ њ ќ ћ џ є ї"), "Ё Ў Ј Ѕ Ѓ Ђ Љ Њ Ќ Ћ Џ Є Ї");
    EXPECT_EQ(ConvTextForCmpI("dfgjlnqrsuvwyz"), "DFGJLNQRSUVWYZ");

    // Case-sensitive: look-alikes fold within their case; the Latin small i
    // is not a look-alike, the capital I is.
    EXPECT_EQ(ConvTextForCmpS("abcehkmoptx"), "\xE0\xE2\xF1\xE5\xED\xEA\xEC\xEE\xF0\xF2\xF5");
    EXPECT_EQ(ConvTextForCmpS("ABCEHIKMOPTX"), "\xC0\xC2\xD1\xC5\xCD\xB2\xCA\xCC\xCE\xD0\xD2\xD5");
    EXPECT_EQ(ConvTextForCmpS("iI"), "i\xB2");
    EXPECT_EQ(ConvTextForCmpS("Ґґ\x96\x01"), AnsiString("Гг-\0", 4));
    EXPECT_NE(ConvTextForCmpS("сок"), ConvTextForCmpS("СОК"));
    EXPECT_EQ(ConvTextForCmpS("жd"), "жd");
}

TEST(TextCase, SortKeysFollowTheUkrainianAlphabet)
{
    auto key = [](const AnsiString& s) {
        AnsiString k(s.size(), '?');
        CreateTextKey(s.data(), k.data(), int(s.size()));
        return k;
    };
    const AnsiString places = key("АҐЄІЇЙЩЬЮЯаґєіїйщьюяЫъ7");
    const unsigned char want[] = {128, 132, 135, 139, 140, 141, 157, 158, 159, 160, 160,
                                  164, 167, 171, 172, 173, 189, 190, 191, 192, 0, 0, '7'};
    ASSERT_EQ(places.size(), sizeof want);
    for (size_t i = 0; i < sizeof want; ++i)
        EXPECT_EQ((unsigned char)places[i], want[i]) << i;

    // Words sort in Ukrainian order by their keys, unlike by their bytes
    // (Ґ, Є, І, Ї lie outside А-Я in the code page).
    std::vector<AnsiString> words = {"Їжак", "Ґава", "Жук", "Гора", "Єва", "Іра", "Дім", "Ива", "Йод"};
    std::sort(words.begin(), words.end(), [&](const AnsiString& a, const AnsiString& b) {
        AnsiString ka = key(a), kb = key(b);
        return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end(),
                                            [](char x, char y) { return (unsigned char)x < (unsigned char)y; });
    });
    const std::vector<AnsiString> ordered = {"Гора", "Ґава", "Дім", "Єва", "Жук", "Ива", "Іра", "Їжак", "Йод"};
    EXPECT_EQ(words, ordered);
}

TEST(TextCase, ReplacementsAreCaseExactAndAnEmptyOldPartChangesNothing)
{
    struct Case { const char* text; const char* from; const char* to; const char* want; };
    const Case cases[] = {
        {"aXaxa", "a", "bb", "bbXbbxbb"},
        {"aaaa", "aa", "a", "aa"}, // left to right, without overlap
        {"Сок сок", "сок", "чай", "Сок чай"},
        {"abc", "", "x", "abc"},   // no endless replacement
        {"", "a", "b", ""},
        {"a.b.", ".", "", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeSmbInText(c.text, c.from, c.to), c.want) << c.text << " / " << c.from;

    EXPECT_EQ(ReorgText("a*b`c#d e"), "a_b'c d e");
    EXPECT_EQ(ReorgText("**##"), "__  ");
    EXPECT_EQ(SpecReorgText("p. o, k"), "\xD0\xCE\xCA");
    EXPECT_EQ(SpecReorgText("м. Київ, вул. 1"), "МКИЇВВУЛ1");
}
