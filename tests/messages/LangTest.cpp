// Picking one language out of a bilingual text, and the language codings.
#include "controls/UZLangBox.h"
#include "messages/Utslang.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// R and U stand for the hidden markers in the case texts.
AnsiString H(const char* s)
{
    // Every 'R' and 'U' becomes the hidden Russian or Ukrainian marker, so the case texts stay
    // readable. Any capital R or U in a text would be replaced too, which is why the texts use
    // lower case.
    AnsiString out(s);
    for (char& c : out)
        c = c == 'R' ? LangRh : c == 'U' ? LangUh : c;
    return out;
}

AnsiString Part(TAGELangType lang, const AnsiString& text, bool visible)
{
    const char* start = nullptr;
    int n = GetTextLang(lang, text.data(), int(text.size()), &start, visible);
    // A count of 0 gives an empty string whatever start was set to.
    return n ? AnsiString(start, size_t(n)) : AnsiString();
}

} // namespace

TEST(Lang, CodingsMeetOnlyThroughTheHelpers)
{
    EXPECT_EQ(LangIF, 1);
    // TagLangFromLangIF maps 1 to Russian and 0 to Ukrainian. TagLangFromCfg maps only 0 to
    // Ukrainian and every other value tested, up to 255, to Russian.
    EXPECT_EQ(TagLangFromLangIF(1), tgl_Rus);
    EXPECT_EQ(TagLangFromLangIF(0), tgl_Ukr);
    EXPECT_EQ(TagLangFromCfg(0), tgl_Ukr);
    EXPECT_EQ(TagLangFromCfg(1), tgl_Rus);
    EXPECT_EQ(TagLangFromCfg(2), tgl_Rus);
    EXPECT_EQ(TagLangFromCfg(255), tgl_Rus);
    EXPECT_EQ(TagLangFromELang(elg_Rus), tgl_Rus);
    EXPECT_EQ(TagLangFromELang(elg_Ukr), tgl_Ukr);
    EXPECT_EQ(ELangFromTagLang(tgl_Rus), elg_Rus);
    EXPECT_EQ(ELangFromTagLang(tgl_Ukr), elg_Ukr);
    EXPECT_EQ(LangRa, "\x04");
    EXPECT_EQ(LangUa, "\x05");
}

TEST(Lang, GetTextLangPartReading)
{
    struct Case { const char* text; AnsiString rus, ukr; };
    const Case cases[] = {
        {"RruUua", "ru", "ua"},        // both markers
        {"abcRruUua", "ru", "ua"},     // a prefix belongs to neither part
        {"UuaRru", "ru", "ua"},        // the other order
        {"RUua", "", "ua"},            // empty Russian part
        {"Rru", "ru", ""},             // one marker
        {"Uua", "", "ua"},
        {"$", "$", "$"},               // no marker: the whole text for both
        {"R", "", ""},
    };
    for (const Case& c : cases) {
        AnsiString text = H(c.text);
        EXPECT_EQ(Part(tgl_Rus, text, false), c.rus) << c.text;
        EXPECT_EQ(Part(tgl_Ukr, text, false), c.ukr) << c.text;
        // tgl_All and an unknown language such as 7 both return the whole text, markers included.
        EXPECT_EQ(Part(tgl_All, text, false), text) << c.text;
        EXPECT_EQ(Part(TAGELangType(7), text, false), text) << c.text;
        // The string-returning form must give the same part as the pointer-and-count form.
        EXPECT_EQ(GetTextLang(tgl_Rus, text.data(), int(text.size())), c.rus) << c.text;
        EXPECT_EQ(GetTextLang(tgl_Ukr, text.data(), int(text.size())), c.ukr) << c.text;
    }
    // With visible set, '^' marks the Russian part and '&' the Ukrainian part.
    EXPECT_EQ(Part(tgl_Rus, "x^ru&ua", true), "ru");
    EXPECT_EQ(Part(tgl_Ukr, "x^ru&ua", true), "ua");
    EXPECT_EQ(Part(tgl_Rus, H("RruUua"), true), H("RruUua")); // hidden markers are not the visible ones
    EXPECT_EQ(GetTextLang(tgl_Ukr, H("RruUua").c_str(), 0), "ua"); // len 0 measures
}

TEST(Lang, GetTextLangCountsAndEmptyTexts)
{
    // Start is set to a non-null value first, so the test proves an empty text sets it to nullptr.
    const char* start = reinterpret_cast<const char*>(1);
    EXPECT_EQ(GetTextLang(tgl_Rus, "", 0, &start, false), 0);
    EXPECT_EQ(start, nullptr);
    // Only the counted characters: the markers behind them are not seen.
    AnsiString text = H("abRruUua");
    // Two characters cover only "ab", where no marker is seen, so the whole counted text is
    // returned from its start.
    EXPECT_EQ(GetTextLang(tgl_Rus, text.data(), 2, &start, false), 2);
    EXPECT_EQ(start, text.data());
    // Five characters reach "abRru": the part after the R marker is "ru", and the U marker lies
    // beyond the count.
    EXPECT_EQ(GetTextLang(tgl_Rus, text.data(), 5, &start, false), 2);
    EXPECT_EQ(AnsiString(start, 2), "ru");
    // A zero byte inside the length does not stop the search.
    AnsiString z("a\0R" "ru", 5);
    z[2] = LangRh;
    EXPECT_EQ(GetTextLang(tgl_Rus, z.data(), 5), "ru");
}

// Trace of "a^b^c&d&e" for Russian: 'a' belongs to both languages, the first '^' opens a Russian
// run holding 'b', the second closes it, so 'c' is common. The '&' pair encloses 'd', which is
// dropped, and 'e' follows, giving "abce". tgl_All drops both runs.
TEST(Lang, GetStringLangRunReading)
{
    struct Case { const char* src; int len; TAGELangType lang; const char* want; };
    const Case cases[] = {
        {"a^b^c&d&e", 9, tgl_Rus, "abce"},
        {"a^b^c&d&e", 9, tgl_Ukr, "acde"},
        {"a^b^c&d&e", 9, tgl_All, "ace"},
        {"a^b^c&d&e", 9, TAGELangType(5), "ace"},
        // The start rule: a leading marker with a negative length.
        {"^ru&ua", -6, tgl_Rus, ""},
        {"^ru&ua", -6, tgl_Ukr, "ruua"},
        {"&ua^ru", -6, tgl_Ukr, ""},
        {"&ua^ru", -6, tgl_Rus, "uaru"},
        {"^ru&ua", -6, tgl_All, ""},
        {"&ua^ru", -6, tgl_All, "ua"},
        {"x^ru&ua", -7, tgl_Rus, "xru"},
        // Without the start rule the leading marker opens a run.
        {"^ru&ua", 6, tgl_Rus, "ru"},
        {"^ru&ua", 6, tgl_Ukr, "ua"},
        {"plain", 5, tgl_Rus, "plain"},
        {"abc", 2, tgl_Rus, "ab"},
        {"abc", 0, tgl_Rus, ""}, // no length is measured here
    };
    for (const Case& c : cases) {
        char dst[32];
        // Filling the buffer with '#' makes EXPECT_STREQ prove that a terminating zero was
        // written.
        std::fill(std::begin(dst), std::end(dst), '#');
        int n = GetStringLangC(c.lang, dst, c.src, c.len);
        EXPECT_STREQ(dst, c.want) << c.src << " lang " << c.lang;
        // The return value is the number of characters written, without the terminator.
        EXPECT_EQ(n, int(strlen(c.want))) << c.src << " lang " << c.lang;
        AnsiString hidden(c.src);
        // The same text with hidden markers must give the same count and text through
        // GetStringLangH.
        for (char& ch : hidden)
            ch = ch == '^' ? LangRh : ch == '&' ? LangUh : ch;
        std::fill(std::begin(dst), std::end(dst), '#');
        EXPECT_EQ(GetStringLangH(c.lang, dst, hidden.c_str(), c.len), n) << c.src;
        EXPECT_STREQ(dst, c.want) << c.src;
    }
}

TEST(Lang, CopySkipStringLangStopsAtAMarkerOrTheCount)
{
    char dst[8] = {};
    SParmLang p{tgl_Rus, "ab^c", 4, dst, 0, '^', '&'};
    // Copying stops at '^' after two characters: Len falls from 4 to 2, Src points at the marker
    // and Dst has moved on by 2.
    EXPECT_EQ(CopySkipStringLang(&p, false), 2);
    EXPECT_EQ(p.Len, 2);
    EXPECT_EQ(*p.Src, '^');
    EXPECT_EQ(p.Dst, dst + 2);
    SParmLang q{tgl_Rus, "abc", 2, dst, 0, '^', '&'};
    // With true the two counted characters are consumed without being written: the result and Len
    // are 0, and Dst does not move.
    EXPECT_EQ(CopySkipStringLang(&q, true), 0);
    EXPECT_EQ(q.Len, 0);
    EXPECT_EQ(q.Dst, dst);
}

TEST(Lang, OfsStrLangCases)
{
    struct Case { const char* text; int len; bool visible; TAGELangType lang; int ofs, length; };
    const Case cases[] = {
        {"UuaRru", 6, false, tgl_Rus, 4, 2},
        {"UuaRru", 6, false, tgl_Ukr, 1, 2},
        {"RruUua", 6, false, tgl_Rus, 1, 2},
        {"RruUua", 0, false, tgl_Ukr, 4, 2},
        {"Rru", 3, false, tgl_Rus, 1, 2},
        {"Rru", 3, false, tgl_Ukr, 0, 0},
        {"pre^ru&ua", 9, true, tgl_Rus, 4, 5},
        {"pre^ru&ua", 9, true, tgl_Ukr, 7, 2},
        {"pre^ru&ua", 9, true, tgl_All, 3, 0},
        {"^ru&ua", 6, true, tgl_All, 0, 0},
        {"$", 1, false, tgl_Rus, 0, 1},
        {"$", 1, false, tgl_Ukr, 0, 1},
        {"$", 0, false, tgl_All, 0, 1},
        {"", 0, false, tgl_Rus, 0, 0},
    };
    for (const Case& c : cases) {
        AnsiString text = H(c.text);
        // The result holds the offset of the part in its high half and its length in the low half;
        // for "UuaRru" in Russian that is offset 4 after the R marker, length 2.
        S_DW32 r = c.visible ? OfsStrLangC(c.lang, text.c_str(), c.len) : OfsStrLangH(c.lang, text.c_str(), c.len);
        EXPECT_EQ(r.GHi(), c.ofs) << c.text << " lang " << c.lang;
        EXPECT_EQ(r.GLo(), c.length) << c.text << " lang " << c.lang;
    }
    S_DW32 parm;
    // The low half carries the length 4, and bytes 2 and 3 carry the two marker characters.
    parm.SLo(4);
    parm.SB2('[');
    parm.SB3(']');
    // '[' and ']' act as the markers here, so the Ukrainian part of "[r]u" is the single 'u' at
    // offset 3.
    S_DW32 r = OfsStrLang(tgl_Ukr, "[r]u", parm);
    EXPECT_EQ(r.GHi(), 3);
    EXPECT_EQ(r.GLo(), 1);
}

TEST(Lang, S_LangTxtFind)
{
    const S_LangTxt table[] = {
        {1, "один-у", "один-р"},
        {2, "два-у", "два-р"},
        {-1, nullptr, nullptr},
        {3, "за-концом", "за-концом"},
    };
    // The search starts at the first entry and ends at the entry whose key is the second argument.
    // With a language Find yields that language's text; without one, or with tgl_All, it yields
    // the entry itself.
    EXPECT_STREQ(static_cast<const char*>(table[0].Find(2, -1, tgl_Ukr)), "два-у");
    EXPECT_STREQ(static_cast<const char*>(table[0].Find(2, -1, tgl_Rus)), "два-р");
    EXPECT_EQ(table[0].Find(2, -1, tgl_All), &table[1]);
    EXPECT_EQ(table[0].Find(2, -1), &table[1]);
    EXPECT_EQ(table[0].Find(3, -1), nullptr); // behind the end entry
    EXPECT_EQ(table[0].Find(3, -1, tgl_Rus), nullptr);
    // Key 2 is the end key here, so the search stops at the entry that holds it.
    EXPECT_EQ(table[0].Find(2, 2), nullptr); // the end key is never found
    EXPECT_EQ(table[0].Find(1, 2), &table[0]);
}
