// Fractions of the mark-up: "f" numerator "#" denominator "#", laid out as
// a block of lines of its own, both parts right-aligned at the layout width
// with the bar between them; an empty part is a dash centred on the bar.
#include "controls/Uxfmtparser.h"

#include <algorithm>

namespace {

bool IsPartCharacter(char c) { return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.'; }

} // namespace

// Digits and "+,-." belong to the part; any other character is a command,
// after which the part starts anew. Steps over the closing "#".
bool TxParser::ScanFractionPart(const char*& pos, Part& part)
{
    const char* start = pos;
    for (;;) {
        const char c = *pos;
        if (c == 0)
            return true;
        if (c == '#') {
            part = {OffsetOf(start), uint16_t(pos - start), CurDecor};
            ++pos;
            return false;
        }
        if (IsPartCharacter(c)) {
            ++pos;
            continue;
        }
        if (RecognizeCmd(pos))
            return true;
        start = pos;
    }
}

bool TxParser::RecognizeFraction(const char*& pos)
{
    ++pos; // "f"
    CloseCurrentFragment(false, true);
    Maker.CloseLine(Maker.BreakFlag, false);
    ApplyDecor();
    Line().SetHAlign(Env.HAlign);
    WrapPending = false;

    const TxDecor base = CurDecor;
    const eHAlign align = Line().HAlign();
    const TxDecor fraction = TxDecor(xdScript.With(base, efsc_None) | 0x8000);
    Part num, den;
    InFraction = true;
    CurDecor = fraction;
    bool error = ScanFractionPart(pos, num);
    if (!error) {
        CurDecor = fraction;
        error = ScanFractionPart(pos, den);
    }
    InFraction = false;
    if (error)
        return true;

    CurDecor = base;
    MakeFraction(num, den);
    CurDecor = base;
    ApplyDecor();
    Line().SetHAlign(align);
    // What follows begins a line of its own: no cut-back can reach behind
    // the fraction, and the line is not one begun by "#".
    ForgetSpaces();
    Maker.BreakFlag = false;
    return false;
}

void TxParser::CloseFractionLine(uint16_t start, int chars, int pen, int lastC)
{
    TxLine& line = Line();
    TxFragment& frag = Maker.CurFrag();
    line.SetHAlign(eha_Right);
    line.Height = uint16_t(std::max<int>(line.Height, LineHeight));
    line.XOffset = 0;
    frag.Start = start;
    frag.Length = uint16_t(chars);
    // Right-aligned: the last character's ink ends at the width.
    frag.X = int16_t(std::clamp(MaxWidth - pen + lastC, -0x8000, 0x7FFF));
}

TxParser::PartLines TxParser::MkFractionLines(const Part& part)
{
    CurDecor = part.Decor;
    ApplyDecor();
    PartLines result;
    const unsigned char dash = '-';
    if (part.Length == 0) {
        result.Width = Advance(dash) - BearingA(dash) - BearingC(dash);
        TxLine& line = Line();
        TxFragment& frag = Maker.CurFrag();
        line.SetHAlign(eha_Right);
        frag.X = int16_t(-BearingA(dash));
        frag.Start = 0;
        frag.Length = 0;
        line.Height = uint16_t(std::max<int>(line.Height, LineHeight));
    } else {
        int pen = 0;
        int firstA = 0;
        int chars = 0;
        uint16_t lineStart = part.Start;
        unsigned char last = 0;
        for (int i = part.Start; i < part.Start + part.Length; ++i) {
            const unsigned char ch = (unsigned char)Text[i];
            if (chars == 0)
                firstA = BearingA(ch);
            const bool fits = pen + Advance(ch) - firstA - BearingC(ch) <= MaxWidth;
            if (!fits)
                result.Fits = false;
            // A character that does not fit opens the next line; the first
            // of a line stays on it, however wide, and only once.
            if (!fits && chars > 0) {
                result.Width = std::max(result.Width, pen - BearingC(last) - firstA);
                CloseFractionLine(lineStart, chars, pen, BearingC(last));
                CloseCurrentFragment(true, true);
                Maker.CloseLine(true, false);
                ApplyDecor();
                Line().SetHAlign(Env.HAlign);
                pen = 0;
                chars = 0;
                lineStart = uint16_t(i);
                firstA = BearingA(ch);
            }
            pen += Advance(ch);
            ++chars;
            last = ch;
        }
        result.Width = std::max(result.Width, pen - BearingC(last) - firstA);
        CloseFractionLine(lineStart, chars, pen, BearingC(last));
    }
    Line().XOffset = 0;
    CloseCurrentFragment(true, true);
    Maker.CloseLine(true, false);
    Line().SetHAlign(Env.HAlign);
    ApplyDecor();
    return result;
}

void TxParser::MakeFraction(const Part& num, const Part& den)
{
    const TxDecor barDecor = TxDecor(xdScript.With(CurDecor, efsc_None) | 0x8000);
    const uint32_t numLine = Maker.Count;
    const PartLines wNum = MkFractionLines(num);

    CurDecor = barDecor;
    ApplyDecor();
    const uint32_t barLine = Maker.Count;
    TxFragment& bar = Maker.CurFrag();
    bar.Decor = barDecor;
    bar.Start = FragNoText;
    bar.Length = 0;
    Line().Descent = int16_t(Metrics.Descent / 2);
    Line().XOffset = 0;
    CloseCurrentFragment(true, true);
    Maker.CloseLine(true, false);
    ApplyDecor();
    Line().SetHAlign(Env.HAlign);

    const uint32_t denLine = Maker.Count;
    const PartLines wDen = MkFractionLines(den);

    const int dash = Advance('-');
    int length = std::max(wNum.Width, wDen.Width);
    if (num.Length == 0 && den.Length == 0)
        length *= 3; // three dashes' ink, nothing around it
    else if (wNum.Width != MaxWidth && wDen.Width != MaxWidth)
        length += 2 * dash;
    length = std::clamp(length, 0, MaxWidth);
    TxFragment& barFrag = Maker.Lines[barLine].Frags[0];
    barFrag.X = int16_t(MaxWidth - length);
    barFrag.Length = uint16_t(length);

    const bool oneLine = wNum.Fits && wDen.Fits;
    const std::pair<const Part*, std::pair<uint32_t, int>> parts[] = {{&num, {numLine, wNum.Width}},
                                                                      {&den, {denLine, wDen.Width}}};
    for (const auto& [part, where] : parts) {
        TxFragment& first = Maker.Lines[where.first].Frags[0];
        if (part->Length == 0)
            first.X = int16_t(MaxWidth - (length + where.second) / 2);
        else if (oneLine && first.X > dash)
            first.X = int16_t(first.X - dash);
    }
}
