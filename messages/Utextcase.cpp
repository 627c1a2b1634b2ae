/*
 * Changes case and builds comparison folds for code page 1251 bytes, using fixed byte values
 * instead of the locale. SmallBig runs each byte through UpperOf and then, when asked, through
 * LookAlikeOf. The two fold forms look bytes up in a pair of 256-entry tables built once on first
 * use. CreateTextKey maps bytes through an alphabet order table built on its first call.
 */
#include "messages/Utextcase.h"

#include "rtl/StrUtils.h"

namespace {

using uchar = unsigned char;

// Code page 1251 values of the Ukrainian letters that lie outside the А-Я block.
constexpr uchar kCyrI = 0xB2;        // І
constexpr uchar kCyrSmallI = 0xB3;   // і
constexpr uchar kGheUp = 0xA5;       // Ґ
constexpr uchar kGheUpSmall = 0xB4;  // ґ
constexpr uchar kGhe = 0xC3;         // Г
constexpr uchar kYe = 0xAA;          // Є
constexpr uchar kYeSmall = 0xBA;     // є
constexpr uchar kYi = 0xAF;          // Ї
constexpr uchar kYiSmall = 0xBF;     // ї

// Latin capitals and the Cyrillic capitals they look like.
struct LookAlike {
    char Latin;
    uchar Cyrillic;
};
constexpr LookAlike LookAlikes[] = {{'A', 0xC0}, {'B', 0xC2}, {'C', 0xD1}, {'E', 0xC5}, {'H', 0xCD}, {'I', kCyrI},
                                    {'K', 0xCA}, {'M', 0xCC}, {'O', 0xCE}, {'P', 0xD0}, {'T', 0xD2}, {'X', 0xD5}};

// Capitals in alphabet order; a letter's index here fixes its place in CreateTextKey.
constexpr char kUkrainianAlphabet[] = "АБВГҐДЕЄЖЗИІЇЙКЛМНОПРСТУФХЦЧШЩЬЮЯ";

bool IsLatinCapital(uchar c) { return c >= 'A' && c <= 'Z'; }
bool IsLatinSmall(uchar c) { return c >= 'a' && c <= 'z'; }
// In code page 1251, 0xC0-0xDF is А-Я and 0xE0-0xFF is а-я; Ё, ё and the Ukrainian letters lie
// outside both ranges.
bool IsCyrCapital(uchar c) { return c >= 0xC0 && c <= 0xDF; }
bool IsCyrSmall(uchar c) { return c >= 0xE0; }

uchar Up(uchar c) { return uchar(UpCase1251(char(c))); }
uchar Lo(uchar c) { return uchar(LoCase1251(char(c))); }

// The case step of SmallBig.
uchar UpperOf(uchar c)
{
    if (c == kCyrSmallI)
        return 'I';
    if (IsLatinSmall(c) || IsCyrSmall(c) || c == kYeSmall || c == kYiSmall || c == kGheUpSmall)
        return Up(c);
    return c;
}

// The look-alike step of SmallBig, which takes the Cyrillic І to the Latin I.
uchar LookAlikeOf(uchar c)
{
    if (c == kCyrI)
        return 'I';
    for (const LookAlike& p : LookAlikes)
        if (p.Latin != 'I' && c == uchar(p.Latin))
            return p.Cyrillic;
    return c;
}

// The Ukrainian capitals BigSmall lowers besides А-Я and A-Z.
bool IsOtherUkrCapital(uchar c) { return c == kGheUp || c == kYe || c == kYi; }

struct FoldTables {
    uchar I[256];
    uchar S[256];
    FoldTables()
    {
        for (int b = 0; b < 256; ++b) {
            I[b] = Up(uchar(b));
            S[b] = uchar(b);
        }
        for (const LookAlike& p : LookAlikes) {
            uchar latin = uchar(p.Latin);
            // For example, 'a' and 'A' both become 0xC0 (А) in I, while in S 'a' becomes the small
            // form of А.
            I[latin] = I[latin + 0x20] = p.Cyrillic;
            S[latin] = p.Cyrillic;
            if (p.Latin != 'I')
                S[latin + 0x20] = Lo(p.Cyrillic);
        }
        // Ґ and ґ fold to Г, so either spelling compares equal to Г.
        I[kGheUp] = I[kGheUpSmall] = kGhe;
        S[kGheUp] = kGhe;
        S[kGheUpSmall] = Lo(kGhe);
        for (uchar* t : {I, S}) {
            // In both tables bytes 1 to 31 become zero, except LF and CR.
            for (int b = 1; b < 0x20; ++b)
                if (b != '\n' && b != '\r')
                    t[b] = 0;
            t[0x96] = t[0x97] = t[0xAD] = '-'; // en dash, em dash, soft hyphen
        }
    }
};

const FoldTables& Folds()
{
    // The function-local static builds the tables once, on the first call, and later calls reuse
    // them.
    static const FoldTables tables;
    return tables;
}

AnsiString Fold(const AnsiString& text, const uchar* table)
{
    AnsiString out(text);
    for (char& c : out)
        c = char(table[uchar(c)]);
    return out;
}

struct AlphabetOrder {
    // Place starts all zero, so any byte of 0x80 or more that is not a listed letter keys as 0.
    uchar Place[256] = {};
    AlphabetOrder()
    {
        for (int i = 0; kUkrainianAlphabet[i]; ++i) {
            uchar capital = uchar(kUkrainianAlphabet[i]);
            Place[capital] = uchar(128 + i);
            // A small letter is placed 32 after its capital: А at index 0 gets 128 and а gets 160.
            Place[Lo(capital)] = uchar(160 + i);
        }
    }
};

} // namespace

void SmallBig(char* buf, int count, bool lookAlike)
{
    // A null buffer, or a count of 0 or less, ends the loop before any byte changes.
    for (int i = 0; buf && i < count; ++i) {
        uchar c = UpperOf(uchar(buf[i]));
        buf[i] = char(lookAlike ? LookAlikeOf(c) : c);
    }
}

void SmallBig(AnsiString& text, bool lookAlike)
{
    SmallBig(text.data(), int(text.size()), lookAlike);
    if (lookAlike)
        for (char& c : text)
            if (uchar(c) == kGheUp)
                c = char(kGhe);
}

void BigSmall(AnsiString& text)
{
    for (char& ch : text) {
        uchar c = uchar(ch);
        // I, І and і all land on the Latin i, so "Іван" becomes "iван" with a Latin first letter.
        if (c == 'I' || c == kCyrI || c == kCyrSmallI)
            ch = 'i';
        else if (IsLatinCapital(c) || IsCyrCapital(c) || IsOtherUkrCapital(c))
            ch = char(Lo(c));
    }
}

void BigSmall(char* text)
{
    // Stops at the terminating zero byte; a null pointer changes nothing.
    for (char* p = text; p && *p; ++p) {
        uchar c = uchar(*p);
        if (IsLatinCapital(c) || IsCyrCapital(c) || IsOtherUkrCapital(c))
            *p = char(Lo(c));
    }
}

AnsiString ConvTextForCmpI(const AnsiString& text) { return Fold(text, Folds().I); }
AnsiString ConvTextForCmpS(const AnsiString& text) { return Fold(text, Folds().S); }

void CreateTextKey(const char* src, char* key, int count)
{
    static const AlphabetOrder order;
    for (int i = 0; i < count; ++i) {
        uchar c = uchar(src[i]);
        // For example, Б (index 1) keys as 129 and б as 161, while ASCII bytes keep their values
        // and so sort before every letter.
        key[i] = char(c < 0x80 ? c : order.Place[c]);
    }
}

AnsiString ChangeSmbInText(const AnsiString& text, const AnsiString& oldPart, const AnsiString& newPart)
{
    return StringReplaceAll(text, oldPart, newPart);
}

AnsiString ReorgText(const AnsiString& text)
{
    return ChangeSmbInText(ChangeSmbInText(ChangeSmbInText(text, "*", "_"), "`", "'"), "#", " ");
}

AnsiString SpecReorgText(const AnsiString& text)
{
    AnsiString out = text;
    SmallBig(out, true);
    for (const char* gone : {" ", ".", ","})
        out = ChangeSmbInText(out, gone, "");
    return out;
}
