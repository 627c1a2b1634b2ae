#include "controls/Uxfmtparser.h"

#include "controls/Uxfmtcmd.h"
#include "rtl/Exception.h"

#include <algorithm>
#include <cstring>

namespace {

// Offsets are 16 bits and 0xFFFF marks a fragment without text.
constexpr size_t MaxLaidOut = FragNoText;
// X and the line offsets are signed 16 bits.
constexpr int MaxLayoutWidth = 0x7FFF;

} // namespace

void TxParser::Measure(TxDecor decor, bool atInit)
{
    const int size = FontData->SizeOf(decor);
    int points = size;
    int allowance = 0;
    switch (xdScript.Of(decor)) {
    case efsc_Upscript:
        points = size * 2 / 3;
        allowance = size / 3;
        break;
    case efsc_Downscript:
        points = size * 2 / 3 + (size <= 10 ? 1 : 0);
        allowance = atInit ? (size - points) + (size + 3) / 6 : 0;
        break;
    default:
        break;
    }
    // Size and style both, every time: two slots may share one set of
    // style bits and still differ in what their fonts were left with.
    Canvas->MeasureFont(FontData->FontOf(decor, points, false), Metrics);
    LineHeight = allowance + Metrics.Height;
}

void TxParser::Init(TxMeasurer& canvas, TxS_FntClrData* fonts, const TxDefEnv* env)
{
    Env = env ? *env : TxDefEnv{};
    Canvas = &canvas;
    Maker.StartLines();
    Maker.BreakFlag = false;
    Maker.VAlign = Env.VAlign;
    FontData = fonts ? fonts : p_x_FntDta;
    if (!FontData->MatchedValid)
        FontData->FillMatchedNames();
    Measure(Env.Decor, true);
    CurDecor = AppliedDecor = Env.Decor;
    Maker.CurFrag().Decor = Env.Decor;
    Line().Height = uint16_t(LineHeight);
    Line().Descent = int16_t(Metrics.Descent);
    Line().SetHAlign(Env.HAlign);
    PenX = 0;
    RightBearing = 0;
}

TxLines TxParser::RLines() { return std::move(static_cast<TxLines&>(Maker)); }

bool TxParser::DecorMatch(TxDecor a, TxDecor b) const
{
    const unsigned fa = xdFontNum.Of(a), fb = xdFontNum.Of(b);
    if ((a & 0xFF) == (b & 0xFF) && fa == fb)
        return true;
    if (FontData->Matched[fa][fb] && FontData->Sizes[fa][xdRelSize.Of(a)] == FontData->Sizes[fb][xdRelSize.Of(b)]) {
        // Style, underline, strike-out and script must agree.
        return (a & 0x3F) == (b & 0x3F);
    }
    return false;
}

bool TxParser::ApplyDecor()
{
    bool changed = false;
    if (!DecorMatch(AppliedDecor, CurDecor)) {
        Measure(CurDecor, false);
        changed = true;
    }
    AppliedDecor = CurDecor;
    Maker.CurFrag().Decor = CurDecor;
    TxLine& line = Line();
    line.Height = uint16_t(std::max<int>(line.Height, LineHeight));
    line.Descent = int16_t(std::max<int>(line.Descent, Metrics.Descent));
    return changed;
}

void TxParser::DoHAlign()
{
    TxLine& line = Line();
    const int free = MaxWidth + RightBearing - PenX;
    int shift = 0;
    if (line.HAlign() == eha_Center)
        shift = free / 2;
    else if (line.HAlign() == eha_Right)
        shift = free;
    if (shift == 0)
        return;
    for (unsigned i = 0; i < line.FragCount(); ++i)
        if (line.Frags[i].Start != FragNoText)
            line.Frags[i].X = int16_t(std::clamp(line.Frags[i].X + shift, -0x8000, 0x7FFF));
}

void TxParser::CloseCurrentFragment(bool force, bool last)
{
    if (!Maker.CloseFragment(force, last))
        Overflow = true;
}

void TxParser::ForgetSpaces()
{
    SpaceCount = 0;
    SpaceOffset = 0;
    SavedX = 0;
    SpaceFrag = 0;
}

void TxParser::ExplicitBreak(const char*& pos)
{
    const bool afterLine = Maker.Count != 0;
    if (WrapPending && Line().FragCount() == 0 && Maker.CurFrag().Length == 0) {
        // The wrap just before broke this line already.
        WrapPending = false;
    } else {
        CloseCurrentFragment(false, true);
        DoHAlign();
        PenX = 0;
        RightBearing = 0;
        Maker.CloseLine(true, false);
        ApplyDecor();
        Line().SetHAlign(Env.HAlign);
    }
    Maker.BreakFlag = afterLine;
    ++pos;
    ForgetSpaces();
}

void TxParser::NewLineAfterWrap(const char*& pos)
{
    CloseCurrentFragment(false, true);
    DoHAlign();
    Maker.CloseLine(Maker.BreakFlag, false);
    ApplyDecor();
    Line().SetHAlign(Env.HAlign);
    ForgetSpaces();
    Maker.BreakFlag = false;
    // Blanks that led the new line go; its first character is placed by
    // the main loop, so that a command there is read as a command.
    if ((unsigned char)*pos < 0x21) {
        while (*pos >= 0x01 && *pos <= 0x20)
            ++pos;
        PenX = 0;
        SavedX = 0;
    }
    WrapPending = true;
}

// One character of text. False when the layout ends here.
bool TxParser::PlaceCharacter(const char*& pos, eFmtBreakRules rule)
{
    const unsigned char ch = (unsigned char)*pos;
    TxLine& line = Line();
    if (ch == ' ') {
        SavedX = PenX;
        ++SpaceCount;
        SpaceOffset = OffsetOf(pos);
        SpaceFrag = line.FragCount();
        SpaceDecor = CurDecor;
        SpaceBearing = RightBearing;
    }
    TxFragment& frag = Maker.CurFrag();
    const bool lineEmpty = frag.Length == 0 && line.FragCount() == 0;
    if (frag.Length == 0) {
        if (line.FragCount() == 0) {
            line.XOffset = 0;
            PenX = -BearingA(ch);
        }
        frag.X = int16_t(PenX);
        frag.Start = OffsetOf(pos);
    }
    // The first character of a wrapped line stands there even when it is
    // wider than the whole width: the layout cannot come back to it.
    if ((WrapPending && lineEmpty) || PenX + Advance(ch) - BearingC(ch) <= MaxWidth) {
        ++frag.Length;
        PenX += Advance(ch);
        // Only a character that stands on the line decides where its ink
        // ends: one that did not fit, or a font changed since, must not.
        RightBearing = BearingC(ch);
        ++pos;
        WrapPending = false;
        return true;
    }

    const bool toSpace = SpaceCount != 0 && ch != ' ';
    switch (rule) {
    case efbr_WordWrap:
    case efbr_WordCut:
        if (toSpace) {
            // Back to the last space: the later fragments go, and the text
            // after the space is read again, in the attributes of then.
            if (SpaceFrag < line.FragCount())
                line.SetFragCount(SpaceFrag);
            TxFragment& open = Maker.CurFrag();
            PenX = SavedX;
            open.Length = uint16_t(SpaceOffset - open.Start);
            pos = Text + SpaceOffset;
            RightBearing = SpaceBearing;
            CurDecor = SpaceDecor;
            SpaceOffset = 0;
            if (rule == efbr_WordCut)
                return false;
            ++pos;
            NewLineAfterWrap(pos);
            return true;
        }
        if (rule == efbr_WordCut)
            return false;
        break;
    case efbr_CharCut:
        return false;
    case efbr_Ellipsis: {
        CloseCurrentFragment(false, false);
        TxFragment& dots = Maker.CurFrag();
        const ABC& dot = Metrics.Abc[(unsigned char)'.'];
        dots.Start = FragNoText;
        dots.Length = 3;
        dots.Decor = CurDecor;
        dots.X = int16_t(MaxWidth - 3 * (dot.abcA + int(dot.abcB) + dot.abcC));
        return false;
    }
    default:
        break;
    }
    NewLineAfterWrap(pos);
    return true;
}

bool TxParser::Parse(const AnsiString& text, int width, eFmtBreakRules rule)
{
    if (!Maker.LineOpen())
        throw Exception("TxParser: Parse without Init");
    // Offsets must fit their 16 bits: a longer text is laid out up to there.
    const size_t inUse = std::min(text.size(), std::strlen(text.c_str()));
    Own.assign(text, 0, std::min(inUse, MaxLaidOut));
    const bool clipped = inUse > MaxLaidOut;
    Text = Own.c_str();
    MaxWidth = std::clamp(width, 0, MaxLayoutWidth);
    Maker.BreakFlag = false;
    ForgetSpaces();
    WrapPending = false;
    InFraction = false;
    Overflow = false;
    bool error = false;
    bool run = false;

    const char* pos = Text;
    while (*pos && !error && !Overflow) {
        const unsigned char ch = (unsigned char)*pos;
        if (run) {
            if (ch == '#') {
                ExplicitBreak(pos);
            } else if (ch == 'f') {
                error = RecognizeFraction(pos);
            } else if (ch == FmtRunEnd) {
                CloseCurrentFragment(false, false);
                ApplyDecor();
                ++pos;
                run = false;
            } else {
                error = RecognizeCmd(pos);
            }
            continue;
        }
        if (ch == '#') {
            ExplicitBreak(pos);
        } else if (ch == FmtRunStart) {
            ++pos;
            run = true;
        } else if (ch == FmtOneCmd) {
            ++pos;
            if (*pos == 'f') {
                error = RecognizeFraction(pos);
            } else if (*pos == '#') {
                ExplicitBreak(pos); // as in a command run
            } else if (*pos == 0) {
                error = true; // the command letter is missing
            } else {
                CloseCurrentFragment(false, false);
                error = RecognizeCmd(pos);
                if (!error)
                    ApplyDecor();
            }
        } else if (ch < 0x20) {
            // Control characters take no room and split the fragment.
            CloseCurrentFragment(false, false);
            ApplyDecor();
            while (*pos >= 0x01 && *pos < 0x20)
                ++pos;
        } else if (!PlaceCharacter(pos, rule)) {
            break;
        }
    }
    if (clipped && *pos == 0)
        error = true;

    CloseCurrentFragment(false, true);
    DoHAlign();
    Maker.CloseLine(Maker.BreakFlag, true);
    InFraction = false;
    return error || Overflow;
}
