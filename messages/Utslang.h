#pragma once
// Language of the library's texts and the selection of one language out of
// a bilingual text (code page 1251): each language's part stands behind a
// marker, 0x04 (or "^") for Russian, 0x05 (or "&") for Ukrainian.
#include "messages/Ubsdw32.h"
#include "rtl/AnsiString.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

enum ELang : int; // controls/UZLangBox.h

// Bilingual string resources of the program: the Russian text at an even
// id, the Ukrainian one at the next odd id; "…" (0x85) marks where an
// argument goes.
extern const AnsiString PlaceholderText;
// The string resource of exactly this id; empty when there is none.
AnsiString ResourceText(int id);
// The text of the even id in the language of LangIF (0 Ukrainian, any
// other value Russian); empty when the resource is missing.
AnsiString LoadLangResource(int id);
// The text with each argument in turn put in place of the first remaining
// placeholder; an argument that finds none is appended after a blank.
AnsiString FillPlaceholders(AnsiString text, std::initializer_list<std::string_view> args);

// 1 Russian, 0 Ukrainian. Also the index of two-element text arrays
// (element 0 Ukrainian, element 1 Russian). The embedding program sets it.
extern int LangIF;
// Further settings of the same coding; nothing in the library reads them.
extern int LangDocCur;
extern int LangDocDef;

// Which part of a bilingual text to take; 0 and 1 as LangIF. Routines take
// any int value cast to it; each says what another value does.
enum TAGELangType : int { tgl_Ukr = 0, tgl_Rus = 1, tgl_All = 2 };

// The three codings of a language meet here, and only through these:
// LangIF, TAGELangType and the configuration byte count Russian as 1,
// ELang counts it as 0.
inline TAGELangType TagLangFromLangIF(int langIF) { return langIF == 0 ? tgl_Ukr : tgl_Rus; }
// The configuration record's language byte: 0 Ukrainian, any other value
// Russian (never the whole bilingual text).
inline TAGELangType TagLangFromCfg(uint8_t cfgLang) { return cfgLang == 0 ? tgl_Ukr : tgl_Rus; }
TAGELangType TagLangFromELang(ELang lang); // elg_Ukr Ukrainian, else Russian
ELang ELangFromTagLang(TAGELangType lang); // tgl_Ukr elg_Ukr, else elg_Rus

// Hidden markers of stored texts and visible markers of typed texts.
inline constexpr char LangRh = 0x04;
inline constexpr char LangUh = 0x05;
inline constexpr char LangRc = '^';
inline constexpr char LangUc = '&';
// 0x04 and 0x05 as texts, built before the program's entry.
extern const AnsiString LangRa;
extern const AnsiString LangUa;

// Part reading: a part runs from behind its marker to the next marker of the
// other language or the end; text before the first marker belongs to
// neither part; a text without markers belongs to both.
//
// Length of the part of text (len 0: up to the zero byte) for lang; *start
// (start may be null) receives its first character, or null for an empty
// text. Any lang other than 0 and 1 gives the whole text.
int GetTextLang(TAGELangType lang, const char* text, int len, const char** start, bool visibleMarkers);
// The same part as a new text, hidden markers.
AnsiString GetTextLang(TAGELangType lang, const char* text, int len);

// Run reading: text outside markers is common and always kept; a marker
// opens a run of its language up to the next marker; a marker of the same
// language right at the end of a run closes it and is dropped.
struct SParmLang {
    TAGELangType Lang;
    const char* Src; // next source character
    int Len;         // source characters left; negative: the start rule applies
    char* Dst;       // next destination character
    int Count;       // characters written; the caller sets 0
    char ChRus;
    char ChUkr;
};
// Copies (or, with skip, passes over) source characters up to the next
// marker or the end; returns the characters copied by this call.
int CopySkipStringLang(SParmLang* p, bool skip);
// Writes the common text and the runs of p->Lang (neither run for a value
// other than 0 and 1), then a zero byte; returns Count. A negative Len
// applies the start rule: a leading Russian marker ends the work at once
// unless Lang is 0, a leading Ukrainian marker when Lang is 0; any other
// leading marker is dropped and opens no run.
int GetStringLang(SParmLang* p);
// dst holds |len| + 1 characters; len 0 gives an empty result.
int GetStringLangC(TAGELangType lang, char* dst, const char* src, int len); // "^", "&"
int GetStringLangH(TAGELangType lang, char* dst, const char* src, int len); // 0x04, 0x05

// parm: low 16 bits the length (0: up to the zero byte), byte 2 the Russian
// marker, byte 3 the Ukrainian marker. Result: low 16 bits the length of
// the part, high 16 bits its offset in text.
S_DW32 OfsStrLang(TAGELangType lang, const char* text, S_DW32 parm);
S_DW32 OfsStrLangC(TAGELangType lang, const char* text, int len);
S_DW32 OfsStrLangH(TAGELangType lang, const char* text, int len);

// One entry of a table of keyed text pairs; the table ends with an entry
// whose Key is the end key named in every lookup.
struct S_LangTxt {
    int Key;
    const char* TextUkr;
    const char* TextRus;

    // Called on the first entry. The text of the entry with key for lang 0
    // or 1, the entry itself for another lang; null when the end key comes
    // first (so the end key itself is never found).
    const void* Find(int key, int endKey, TAGELangType lang) const;
    const S_LangTxt* Find(int key, int endKey) const;
};
