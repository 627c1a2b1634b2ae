#pragma once
// Constants of the library shared by the record files, the messages and the
// package's programs.
//
// EmptyAdr, the "no next address" mark of a record prefix (the chain goes on
// with the record that lies physically behind), has one definition, among
// the library's shared constants.
#include "messages/Ubtype.h"
#include "rtl/AnsiString.h"

#include <cstdint>

static_assert(EmptyAdr == 0xFFFFFFFFu);

// Delimiter and style codes of the package's texts, built before the
// program's entry (code page 1251 bytes).
extern const AnsiString WADelimIndNsi;      // 0xB9, the number sign
extern const AnsiString SpLeft;             // 0xCB: left alignment
extern const AnsiString SpRight;            // 0xCF: right alignment
extern const AnsiString SpCentr;            // 0xD6: centred
extern const AnsiString SpItal;             // 0xCA: italic
extern const AnsiString SpBold;             // 0xC6: bold
extern const AnsiString SpUnder;            // 0xD7: underline
extern const AnsiString SpStrk;             // "Z": strike-out
extern const AnsiString SpFull;             // "F": full justification
extern const AnsiString SpColor;            // 0xC4: colour
extern const AnsiString SpSize;             // "S": font size
extern const AnsiString ABorderVarText;     // 0x04 around variable text
extern const AnsiString LeftBorderVarText;  // 0x04 "["
extern const AnsiString RightBorderVarText; // "]" 0x04
extern const AnsiString ABorderPopr;        // 0x03 around corrections
extern const AnsiString LeftBorderPopr;     // 0x03 "["
extern const AnsiString RightBorderPopr;    // "]" 0x03

inline constexpr uint32_t RgnColor = 0xFF0000;
inline constexpr uint32_t CurColor = 0xFF0000;
inline constexpr double MinRound = 1e-10; // a value below it in magnitude counts as zero
inline constexpr double MinBXSMCmpSM = 0.005;
inline constexpr double NprMatDefault = 10.0;
inline constexpr double NprZtrDefault = 12.0;
// Decimals of the number formatters; negative: at most that many, trailing
// zeros cut.
inline constexpr int rndNPR = -4;
inline constexpr int rndItgLsTrud = -5;
inline constexpr int rndRsh = -9;
inline constexpr int rndKol = -9;
inline constexpr int rndRshOneTrud = 4;
inline constexpr int rndRshOneTrudMmx = -9;
inline constexpr int rndCP = -9;
inline constexpr int rndKfNK = -9;
inline constexpr int rndExpr = -5;
inline constexpr int rndItgCena = 5;
inline constexpr double CitBaseLen = 30.0;
inline constexpr double VilBaseLen = 80.0;
// A default form rectangle.
inline constexpr int fLeft = 130;
inline constexpr int fTop = 110;
inline constexpr int fWidth = 655;
inline constexpr int fHeight = 420;
inline constexpr char WDelimIndNsi = char(0xB9);
// The size of the end record of every record chain.
inline constexpr int LenEof = 8;
inline constexpr char BorderVarText = 0x04;
inline constexpr char BorderPopr = 0x03;
inline constexpr int LenSKey = 78; // one report line, to which CutString cuts its results
inline constexpr int TopOfs = 4;   // offsets of a form placed at an anchor point
inline constexpr int LeftOfs = 4;
inline constexpr int NumBnDR = 4;
inline constexpr int NumBnUPV = 5;
inline constexpr int NumBnUPVRoad = 6;
inline constexpr double dPKTV = 15.0;
inline constexpr double d1541 = 20.0;
inline constexpr double d1621 = 7.0;
inline constexpr double dPrcRisk = 1.5;
inline constexpr const char* SmForKVR = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr uint8_t BaseColor[8] = {};
inline constexpr uint8_t NrmAdmDefault[8] = {};
