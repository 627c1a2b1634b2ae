/*
 * Picks one language out of bilingual 8-bit texts and loads the program's language-dependent
 * string resources. Three readers share one marker convention: GetTextLang finds one contiguous
 * part by pointer and length, GetStringLang copies the common text plus one language's runs into a
 * buffer, and OfsStrLang reports a part as a length and an offset packed in an S_DW32. The C and H
 * wrappers differ only in the marker pair they pass, visible or hidden. LoadLangResource reads
 * LangIF on every call.
 */
#include "messages/Utslang.h"

#include "controls/UZLangBox.h"
#include "messages/Ubs_afind.h"

#include <cstring>
#include <windows.h>

const AnsiString PlaceholderText = "…";

AnsiString ResourceText(int id)
{
    // Resource ids are 16-bit; a larger id would otherwise be cut to its low bits by the UINT
    // cast, so it is refused first.
    if (id < 0 || id > 0xFFFF)
        return {};
    // With a zero buffer size the system hands out the resource's own
    // read-only text and its length, so no text is ever cut short.
    const wchar_t* text = nullptr;
    int n = LoadStringW(GetModuleHandleW(nullptr), UINT(id), reinterpret_cast<LPWSTR>(&text), 0);
    if (n <= 0 || !text)
        return {};
    // The resource text is UTF-16 and is taken by the returned length, not by a terminator, before
    // conversion to 8-bit.
    return ToAnsi(std::wstring_view(text, size_t(n)));
}

// LangIF 0 adds one to reach the Ukrainian text at the odd id: id 100 gives 100 in Russian and 101
// in Ukrainian.
AnsiString LoadLangResource(int id) { return ResourceText(LangIF != 0 ? id : id + 1); }

// Each pass searches from the start of the text built so far, so a placeholder inside an earlier
// argument is taken by the next one; "A … B" with x and y gives "A x B y".
AnsiString FillPlaceholders(AnsiString text, std::initializer_list<std::string_view> args)
{
    for (std::string_view arg : args) {
        size_t pos = text.find(PlaceholderText);
        if (pos == AnsiString::npos) {
            text += ' ';
            text += arg;
        } else {
            text.replace(pos, PlaceholderText.size(), arg);
        }
    }
    return text;
}

int LangIF = 1;
int LangDocCur = 1;
int LangDocDef = 1;

const AnsiString LangRa(1, LangRh);
const AnsiString LangUa(1, LangUh);

TAGELangType TagLangFromELang(ELang lang) { return lang == elg_Ukr ? tgl_Ukr : tgl_Rus; }
ELang ELangFromTagLang(TAGELangType lang) { return lang == tgl_Ukr ? elg_Ukr : elg_Rus; }

namespace {

const char EmptyText[] = "";

// The result is used below as a 1-based position with 0 for none, so text + Pos points just behind
// the marker.
int Pos(const char* text, int len, char c)
{
    return fstIsSimbol(reinterpret_cast<const unsigned char*>(text), len, static_cast<unsigned char>(c));
}

} // namespace

int GetTextLang(TAGELangType lang, const char* text, int len, const char** start, bool visibleMarkers)
{
    if (start)
        *start = nullptr;
    if (!text || len < 0)
        return 0;
    if (len == 0)
        len = int(strlen(text));
    if (len == 0)
        return 0;

    // Markers are looked up only for a single-language request; with neither marker present, the
    // text counts as common and the request widens to the whole text.
    int posR = 0, posU = 0;
    if (lang != tgl_All) {
        posR = Pos(text, len, visibleMarkers ? LangRc : LangRh);
        posU = Pos(text, len, visibleMarkers ? LangUc : LangUh);
        if (posR == 0 && posU == 0)
            lang = tgl_All;
    }
    // Example with hidden markers, 0x04 "AB" 0x05 "CD" (len 6): posR 1 and posU 4; Ukrainian gives
    // start text+4 and n 6-4 = 2 ("CD"), Russian gives text+1 and n 4-1-1 = 2 ("AB").
    const char* first = text;
    int n = len;
    if (lang == tgl_Ukr) {
        if (posU == 0) {
            first = EmptyText;
            n = 0;
        } else {
            first = text + posU;
            n = posU < posR ? posR - posU - 1 : len - posU;
        }
    } else if (lang == tgl_Rus) {
        // A Russian marker followed directly by the Ukrainian one gives an empty Russian part, and
        // the start then points at a static empty text.
        if (posR == 0 || posR + 1 == posU) {
            first = EmptyText;
            n = 0;
        } else {
            first = text + posR;
            n = posR < posU ? posU - posR - 1 : len - posR;
        }
    }
    if (start)
        *start = first;
    return n;
}

AnsiString GetTextLang(TAGELangType lang, const char* text, int len)
{
    const char* start = nullptr;
    int n = GetTextLang(lang, text, len, &start, false);
    if (n <= 0 || !start)
        return {};
    return AnsiString(start, size_t(n));
}

int CopySkipStringLang(SParmLang* p, bool skip)
{
    int count = 0;
    // Stops on either marker without consuming it, so the caller decides whether the marker opens
    // or closes a run.
    while (p->Len != 0 && *p->Src != p->ChUkr && *p->Src != p->ChRus) {
        if (!skip) {
            *p->Dst++ = *p->Src;
            ++count;
        }
        ++p->Src;
        --p->Len;
    }
    return count;
}

int GetStringLang(SParmLang* p)
{
    // The start rule runs once: Len is made positive, so the loop below treats the rest in the
    // normal way.
    if (p->Len < 0) {
        p->Len = -p->Len;
        char c = *p->Src;
        if (c == p->ChRus || c == p->ChUkr) {
            bool own = c == p->ChRus ? p->Lang != tgl_Ukr : p->Lang == tgl_Ukr;
            if (own) {
                *p->Dst = '\0';
                return p->Count;
            }
            ++p->Src; // passed over: what follows counts as common text
            --p->Len;
        }
    }
    // Example, Lang Russian on "x" 0x04 "AB" 0x05 "CD" 0x05 "y": x is common; the Russian run
    // copies AB and stops at 0x05, which is not its closing marker; the Ukrainian run skips CD and
    // drops its closing 0x05; y is common; the result is "xABy" with Count 4.
    while (p->Len != 0) {
        char c = *p->Src;
        if (c == p->ChRus || c == p->ChUkr) {
            bool keep = c == p->ChRus ? p->Lang == tgl_Rus : p->Lang == tgl_Ukr;
            ++p->Src;
            --p->Len;
            // Count accumulates over the whole call on one SParmLang, which is why the caller must
            // start it at 0.
            p->Count += CopySkipStringLang(p, !keep);
            if (p->Len != 0 && *p->Src == c) { // the run's closing marker
                ++p->Src;
                --p->Len;
            }
        } else {
            *p->Dst++ = c;
            ++p->Src;
            ++p->Count;
            --p->Len;
        }
    }
    *p->Dst = '\0';
    return p->Count;
}

namespace {

int StringLang(TAGELangType lang, char* dst, const char* src, int len, char chRus, char chUkr)
{
    if (!dst)
        return 0;
    if (!src) {
        *dst = '\0';
        return 0;
    }
    // Field order follows SParmLang: Lang, Src, Len, Dst, Count 0, then the Russian and the
    // Ukrainian markers.
    SParmLang p{lang, src, len, dst, 0, chRus, chUkr};
    return GetStringLang(&p);
}

} // namespace

int GetStringLangC(TAGELangType lang, char* dst, const char* src, int len)
{
    return StringLang(lang, dst, src, len, LangRc, LangUc);
}

int GetStringLangH(TAGELangType lang, char* dst, const char* src, int len)
{
    return StringLang(lang, dst, src, len, LangRh, LangUh);
}

namespace {

S_DW32 Part(int length, int offset)
{
    S_DW32 r;
    r.SLo(uint16_t(length));
    r.SHi(uint32_t(offset));
    return r;
}

// Index (0-based) of the first c in text[from, len), or -1.
int IndexFrom(const char* text, int from, int len, char c)
{
    for (int i = from; i < len; ++i)
        if (text[i] == c)
            return i;
    return -1;
}

} // namespace

S_DW32 OfsStrLang(TAGELangType lang, const char* text, S_DW32 parm)
{
    if (!text)
        return Part(0, 0);
    int len = parm.GLo();
    // Length 0 means measure up to the zero byte; the cap keeps the length inside the 16 bits of
    // the result.
    if (len == 0) {
        size_t measured = strlen(text);
        len = measured > 0xFFFF ? 0xFFFF : int(measured); // what the result can express
    }
    if (len == 0)
        return Part(0, 0);
    const char mR = char(parm.GB2());
    const char mU = char(parm.GB3());
    int iR = IndexFrom(text, 0, len, mR);
    int iU = IndexFrom(text, 0, len, mU);
    if (iR < 0 && iU < 0)
        return Part(len, 0);

    if (lang == tgl_Rus || lang == tgl_Ukr) {
        const char own = lang == tgl_Rus ? mR : mU;
        const char other = lang == tgl_Rus ? mU : mR;
        // A text that opens with its own marker gives a part from offset 1 up to just before the
        // other marker; for 0x04 "AB" 0x05 "CD" in Russian, j is 3, giving length 2 at offset 1.
        if (text[0] == own) {
            int j = IndexFrom(text, 1, len, other);
            return Part(j < 0 ? len - 1 : j - 1, 1);
        }
        // Otherwise the part starts behind the first own marker after position 0 and runs to the
        // end, whatever follows; for Ukrainian in the example above, i is 3, giving length 6-3-1 =
        // 2 at offset 4.
        int i = IndexFrom(text, 1, len, own);
        if (i < 0)
            return Part(0, 0);
        return Part(len - i - 1, i + 1);
    }
    // Any other lang gets an empty part whose offset is the position of the earlier marker.
    int first = iR < 0 ? iU : iU < 0 ? iR : (iR < iU ? iR : iU);
    return Part(0, first);
}

namespace {

S_DW32 Packed(int len, char mR, char mU)
{
    S_DW32 parm;
    parm.SLo(uint16_t(len)); // longer lengths are taken modulo 65536
    parm.SB2(static_cast<unsigned char>(mR));
    parm.SB3(static_cast<unsigned char>(mU));
    return parm;
}

} // namespace

S_DW32 OfsStrLangC(TAGELangType lang, const char* text, int len)
{
    return OfsStrLang(lang, text, Packed(len, LangRc, LangUc));
}

S_DW32 OfsStrLangH(TAGELangType lang, const char* text, int len)
{
    return OfsStrLang(lang, text, Packed(len, LangRh, LangUh));
}

const void* S_LangTxt::Find(int key, int endKey, TAGELangType lang) const
{
    const S_LangTxt* e = Find(key, endKey);
    if (!e)
        return nullptr;
    if (lang == tgl_Ukr)
        return e->TextUkr;
    if (lang == tgl_Rus)
        return e->TextRus;
    return e;
}

const S_LangTxt* S_LangTxt::Find(int key, int endKey) const
{
    // Linear scan from this entry; the table must end with an entry whose Key equals endKey,
    // because nothing else stops the scan.
    for (const S_LangTxt* e = this; e->Key != endKey; ++e)
        if (e->Key == key)
            return e;
    return nullptr;
}
