#pragma once
// Counted-text record, the number test of a text with a chosen separator,
// and the library's shared character, string and number constants.
#include "rtl/AnsiString.h"
#include "rtl/LittleEndian.h"

#include <cstdint>

// Marks of record files and style prefixes.
inline constexpr char WDelimInt = 0x01;  // start and end of a style prefix
inline constexpr char WDelimExt = 0x02;
inline constexpr char WDelim3 = 0x03;    // lead byte of a packed double
inline constexpr char WDelim4 = 0x04;
inline constexpr char WDelim5 = 0x05;
inline constexpr char WDelim7 = 0x07;
inline constexpr char WDelim27 = 0x27;
inline constexpr char DelimInt = 0x60;
inline constexpr char DelimExt = '*';
inline constexpr char DelimFrg = 0x06;
inline constexpr char DelimRus = '^';
inline constexpr char DelimUkr = '&';
inline constexpr char DelimSubst = 0x27;
inline constexpr char cLFCR[] = "\r\n";
inline constexpr char cPathDelim = '\\';
inline constexpr char cDriveDelim = ':';
inline constexpr const char* constADelim = " -,#.\n";
inline constexpr char cDateDelimiter = '/';
inline constexpr char cTimeDelimiter = ':';
inline constexpr char cParamDelimiter = '#';
// The no-next-address mark of the record files (the data-file layer's record
// prefix and record buffer use this one definition).
inline constexpr uint32_t EmptyAdr = 0xFFFFFFFF;
inline constexpr int SimbolIsZero = 0;
inline constexpr double constIZP = 1.0;
inline constexpr double dblMinRound = 1e-10; // zero threshold of number texts
inline constexpr int32_t dblMaxKZP = -9;
inline constexpr float fltMinRound = 1e-5f;
inline constexpr int32_t fltMaxKZP = -5;
inline constexpr double dblMinBXSMCmpSM = 0.005;

// One-character texts (aLFCR two), built before the program's entry.
extern const AnsiString WADelimInt;
extern const AnsiString WADelimExt;
extern const AnsiString WADelimD3;
extern const AnsiString WADelimRus; // the Russian-half marker 0x04
extern const AnsiString WADelimUkr; // the Ukrainian-half marker 0x05
extern const AnsiString WADelimEndName;
extern const AnsiString Sp1;
extern const AnsiString Sp2;
extern const AnsiString Sp3;
extern const AnsiString Sp7;
extern const AnsiString Sp10;
extern const AnsiString SpRus;
extern const AnsiString SpUkr;
extern const AnsiString SpFrg;
extern const AnsiString aPathDelim;
extern const AnsiString aDriveDelim;
extern const AnsiString aLFCR;
extern const AnsiString aDateDelimiter;
extern const AnsiString aTimeDelimiter;

// A counted text laid over a caller's buffer: a 16-bit little-endian length,
// then that many bytes, no terminator. The buffer holds 2 + length bytes.
class S_Str {
public:
    static constexpr int MaxLen = 0xFFFF;

    S_Str() { SLen(0); }
    uint16_t GLen() const { return uint16_t(LeU16(Rec)); }
    void SLen(uint16_t len) { SetLeU16(Rec, len); }
    char* GptrText() { return reinterpret_cast<char*>(this) + 2; }
    const char* GptrText() const { return reinterpret_cast<const char*>(this) + 2; }
    char* GptrRec() { return reinterpret_cast<char*>(this); }
    int GLenRec() const { return GLen() + 2; }

    // Stores n bytes of text; a count above MaxLen keeps the first MaxLen,
    // a negative count or a null text stores nothing. Returns what it stored.
    int Push(const char* text, int n);
    // Copies the stored bytes into buf (no terminator); returns their count.
    int Pop(char* buf) const;

private:
    unsigned char Rec[2];
};
static_assert(sizeof(S_Str) == 2);

// Flags of IsDgt10.
enum : unsigned long {
    dgf_Empty = 0x00001,
    dgf_BadChar = 0x00002,
    dgf_Sep = 0x00010,
    dgf_LeadPlus = 0x00020,
    dgf_LeadMinus = 0x00040,
    dgf_SecondSep = 0x00080,
    dgf_PlusAfterPlus = 0x00100,
    dgf_MinusAfterMinus = 0x00200,
    dgf_SignAfterSep = 0x00400,
    dgf_InnerPlus = 0x40000,
    dgf_InnerMinus = 0x80000,
    dgf_NotNumber = 0xC0782,
};

// Whether the text, after its leading blanks, is a number with sep as the
// decimal separator: true when no flag of dgf_NotNumber is set. A length of
// 0 is measured. flags (may be null) receives the flags. Leading blanks are
// skipped within the length only: no byte past it is read, and a text of
// blanks alone is no number whatever follows it in memory.
bool IsDgt10(const char* text, int len, char sep, unsigned long* flags);
