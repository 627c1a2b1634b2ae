#pragma once
// Version texts of the package, [G[L]-]E.V.U[.B]: generation digit, an
// optional edition-type letter, "-", then edition, version, upgrade and an
// optional build, each a decimal number kept in one byte (low 8 bits).
// Examples: 5-3.10.3, 5У-3.10.3, 3.10.3.
#include "rtl/AnsiString.h"

#include <cstdint>

// The program's own version; LoadVerCfg may replace the numbers.
extern const char* QIRVER;        // "5-3.10.3"
extern AnsiString ClearQIRVER;    // "3.10.3": edition, version, upgrade
extern uint8_t cNumQIR;           // generation
extern uint8_t cTypeQIR;          // edition type
extern uint8_t cNumEdit;
extern uint8_t cNumVer;
extern uint8_t cNumUpgr;
extern uint8_t cNumBuild;
extern AnsiString Beta;           // suffix of the title text
extern const char* IBDVer;        // "6.0"
extern uint8_t NumEditIBD;        // 6

// Version bits of a comparison: what the compared text is against the
// reference (the program's version unless another is given).
enum : int {
    verEqual = 0x01,      // generation, edition, version, upgrade and build equal
    verOlder = 0x02,      // lower generation, edition or version
    verLowUpgr = 0x04,
    verLowBuild = 0x08,
    verOtherType = 0x10,  // the edition type differs
    verNewer = 0x20,      // higher generation, edition, version or upgrade
    verHighBuild = 0x40,
    verOldEdit = 0x200,   // edition below 2
    verSameEdit = 0x400,  // generation and edition equal
};

// Edition types.
enum : uint8_t { vtNone = 0, vtLetter = 1, vtU = 2 };
inline constexpr char VerLetterU = char(0xD3); // Cyrillic "У" of code page 1251

class SQIRVER {
public:
    // Numbers 0, no text; also sets cTypeQIR to 0.
    SQIRVER();

    // Parses text into the members; every parse starts from generation 3,
    // type none and the rest 0, except that an empty text keeps the edition.
    void ParserVersion(const char* text);
    // The parsed members against the program's version.
    int Compare();
    // Parses text, then Compare.
    int CompareVersion(const char* text);
    // text against reference by the rules of Compare.
    int CompareVersion(const char* text, const char* reference);
    // Generation, edition and version equal, and with withUpgrade the upgrade.
    bool CompareVersion(const char* text, const AnsiString& reference, bool withUpgrade);
    // 1 when a is newer, -1 when older, 0 when generation, version, upgrade
    // and build are equal (edition and type are not compared).
    int CompareTwoVersion(const char* a, const char* b);
    // Makes the text the program's version (QIRVER stays).
    void LoadVerCfg(const char* text);
    // "E.V.U" of the text.
    AnsiString GetClearVer(const char* text);

    uint8_t Gen = 0;
    uint8_t Type = 0;
    uint8_t Edit = 0;
    uint8_t Ver = 0;
    uint8_t Upgr = 0;
    uint8_t Build = 0;
    // The reference's numbers in the comparisons of two texts.
    uint8_t RefType = 0, RefGen = 0, RefEdit = 0, RefVer = 0, RefUpgr = 0, RefBuild = 0;
    AnsiString Text; // the text parsed last

private:
    void KeepAsReference();
    int CompareWith(uint8_t type, uint8_t gen, uint8_t edit, uint8_t ver, uint8_t upgr, uint8_t build) const;
};

// The program's title: "Програмний комплекс " when full, then
// "QIR - 5 (" + ClearQIRVER + ") " + Beta.
AnsiString GetHeader(bool full);
