#pragma once
// Lays one text of the formatted-text mark-up out into lines of a given
// width: reads it character by character, carries out its commands as they
// come (Uxfmtcmd.h), measures every character in the font its attributes
// select, groups characters of equal attributes into fragments, breaks lines
// by one of five rules and aligns each line. It draws nothing.
//
//     TxParser parser;
//     TxGdiMeasurer measurer(dc);
//     parser.Init(measurer, nullptr, &env);   // null table: p_x_FntDta
//     bool stopped = parser.Parse(text, width, efbr_WordWrap);
//     TxLines lines = parser.RLines();
//
// Init comes before every Parse. Parse returns true when a letter that is
// no command, a bad argument or a malformed fraction stopped it; what was
// laid out before stays, closed. Offsets of the fragments count from the
// text's first character; only the first 65535 characters are laid out.
#include "controls/Uxfmtdata.h"
#include "controls/Uxfmtlines.h"
#include "controls/Uxfmtmeasure.h"
#include "rtl/AnsiString.h"

#include <cstdint>
#include <utility>

// What happens when a character does not fit; any other value wraps by
// characters.
enum eFmtBreakRules : uint8_t {
    efbr_CharWrap = 0, // it begins the next line
    efbr_WordWrap = 1, // the line is cut back to its last space and goes on after it
    efbr_WordCut = 2,  // cut back to the last space and end (without one: as efbr_CharCut)
    efbr_CharCut = 3,  // the layout ends before it
    efbr_Ellipsis = 4, // an ellipsis at the right edge, and the layout ends
};

class TxParser {
public:
    TxParser() = default;
    TxParser(const TxParser&) = delete;
    TxParser& operator=(const TxParser&) = delete;

    void Init(TxMeasurer& canvas, TxS_FntClrData* fonts, const TxDefEnv* env);
    bool Parse(const AnsiString& text, int width, eFmtBreakRules rule);
    // The lines laid out; the caller owns them from now on.
    TxLines RLines();

    // Brings the measuring font in line with CurDecor; true when the font changed.
    bool ApplyDecor();
    // True when the two attribute words need the same font.
    bool DecorMatch(TxDecor a, TxDecor b) const;
    // Shifts the current line's fragments for its alignment.
    void DoHAlign();

    // The mark-up's commands (Uxfmtcmd.cpp) and fractions (Uxfmtfraction.cpp).
    // A text position points into the text, which ends in a zero; each steps
    // over what it read and returns true for an error.
    bool RecognizeCmd(const char*& pos);
    bool SelectColor(const char*& pos);
    bool RecognizeFraction(const char*& pos);

    TxDecor CurDecor = 0;

private:
    struct Part {
        uint16_t Start = 0; // offset in the text
        uint16_t Length = 0;
        TxDecor Decor = 0;
    };
    struct PartLines {
        int Width = 0;    // of the widest line
        bool Fits = true; // on one line
    };
    bool ScanFractionPart(const char*& pos, Part& part);
    void MakeFraction(const Part& num, const Part& den);
    PartLines MkFractionLines(const Part& part);
    void CloseFractionLine(uint16_t start, int chars, int pen, int lastC);

    void Measure(TxDecor decor, bool atInit);
    void ExplicitBreak(const char*& pos);
    bool PlaceCharacter(const char*& pos, eFmtBreakRules rule);
    void NewLineAfterWrap(const char*& pos);
    void CloseCurrentFragment(bool force, bool last);
    void ForgetSpaces();
    TxLine& Line() { return Maker.CurLine(); }
    int Advance(unsigned char c) const { return Metrics.Widths[c]; }
    int BearingA(unsigned char c) const { return Metrics.Abc[c].abcA; }
    int BearingC(unsigned char c) const { return Metrics.Abc[c].abcC; }
    uint16_t OffsetOf(const char* pos) const { return uint16_t(pos - Text); }

    TxFontMeasures Metrics;
    int LineHeight = 0; // text height of the applied font plus the superscript allowance
    int PenX = 0;
    int MaxWidth = 0;
    int RightBearing = 0; // of the last character placed on the line
    TxDefEnv Env;
    TxDecor AppliedDecor = 0;
    const char* Text = nullptr;
    TxS_FntClrData* FontData = nullptr;
    TxMeasurer* Canvas = nullptr;
    TxLinesMaker Maker;

    // The last space of the current line, for the cut-back.
    int SpaceCount = 0;
    int SavedX = 0;           // pen before it
    uint16_t SpaceOffset = 0; // its offset
    unsigned SpaceFrag = 0;   // the line's fragment count at it
    TxDecor SpaceDecor = 0;   // the attributes in force at it
    int SpaceBearing = 0;     // right bearing of the character before it, in its own font
    // The current line was begun by a wrap and holds nothing yet: its first
    // character is placed whether it fits or not, and a "#" here breaks no
    // second time (the wrap at the blanks before it ended the line already;
    // an empty line there would come and go with the width).
    bool WrapPending = false;
    bool InFraction = false;
    bool Overflow = false; // a line could take no more fragments
    AnsiString Own;        // the text being laid out, cut to what offsets can reach
};
