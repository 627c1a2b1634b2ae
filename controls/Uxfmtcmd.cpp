/*
 * Commands of the formatted-text parser. RecognizeCmd reads one command letter and its argument at
 * pos. It updates the current decoration CurDecor, the current line's alignment or x offset, or
 * Maker's vertical alignment. Handlers return true when the text is not a valid command and false
 * once one is applied. Colours resolve to slots of the font's colour table, by two-letter code, by
 * name or by exact RGB value; a 'D' argument takes the value from Env.
 */
#include "controls/Uxfmtcmd.h"

#include "controls/Uxfmtparser.h"

#include <algorithm>
#include <climits>
#include <cstring>

// One-character strings, one for each of the three marker characters.
const AnsiString FmtCmdChars[3] = {AnsiString(1, char(FmtRunStart)), AnsiString(1, char(FmtRunEnd)),
                                   AnsiString(1, char(FmtOneCmd))};

namespace {

// Codes for the 'a' command: two letters each, and the scan keeps the last match, so codes must
// stay unique.
struct ColorCode {
    char Code[3];
    exclrtbl32 Slot;
};
const ColorCode ColorCodes[] = {
    {"AQ", xclt_Aqua},        {"BK", xclt_Black},       {"BL", xclt_Blue},
    {"BT", xclt_BtnText},     {"CT", xclt_CaptionText}, {"FC", xclt_Fuchsia},
    {"GN", xclt_Green},       {"GR", xclt_Gray},        {"GT", xclt_GrayText},
    {"HT", xclt_HighlightText}, {"IC", xclt_InactiveCaptionText}, {"IT", xclt_InfoText},
    {"LM", xclt_Lime},        {"MG", xclt_MoneyGreen},  {"MT", xclt_MenuText},
    {"NV", xclt_Navy},        {"OR", xclt_Orange},      {"OV", xclt_Olive},
    {"PP", xclt_Purple},      {"RD", xclt_Red},         {"SB", xclt_SkyBlue},
    {"SL", xclt_Silver},      {"TL", xclt_Teal},        {"U0", xclt_User0},
    {"U1", xclt_User1},       {"U2", xclt_User2},       {"U3", xclt_User3},
    {"U4", xclt_User4},       {"U5", xclt_User5},       {"WH", xclt_White},
    {"WT", xclt_WindowText},  {"YL", xclt_Yellow},
};

struct ColorName {
    const char* Name;
    exclrtbl32 Slot;
};
// In order of comparison: a name that begins another comes after it.
const ColorName ColorNames[] = {
    {"Aqua", xclt_Aqua},
    {"Black", xclt_Black}, {"Blue", xclt_Blue}, {"Btn", xclt_BtnText},
    {"Caption", xclt_CaptionText},
    {"Fuchsia", xclt_Fuchsia},
    {"GrayText", xclt_GrayText}, {"Gray", xclt_Gray}, {"Green", xclt_Green},
    {"Highlight", xclt_HighlightText},
    {"InactiveCaption", xclt_InactiveCaptionText}, {"Info", xclt_InfoText},
    {"Lime", xclt_Lime},
    {"Menu", xclt_MenuText}, {"MoneyGreen", xclt_MoneyGreen},
    {"Navy", xclt_Navy},
    {"Olive", xclt_Olive}, {"Orange", xclt_Orange},
    {"Purple", xclt_Purple},
    {"Red", xclt_Red},
    {"Silver", xclt_Silver}, {"SkyBlue", xclt_SkyBlue},
    {"Teal", xclt_Teal},
    {"White", xclt_White}, {"Window", xclt_WindowText},
    {"Yellow", xclt_Yellow},
};

// Either case is accepted; anything else, including the terminating zero, gives -1, which stops
// the 'x' loop at the text's end.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The argument of F and h: 0-3, or D for the environment's.
bool SlotArgument(const char*& pos, unsigned fromEnv, unsigned& value)
{
    // Reads exactly one character, so values above 3 cannot be written; pos moves only on success.
    const char c = *pos;
    if (c >= '0' && c <= '3')
        value = unsigned(c - '0');
    else if (c == 'D')
        value = fromEnv;
    else
        return false;
    ++pos;
    return true;
}

// Example: 'B' on Italic gives BoldItalic and 'b' on BoldItalic gives Italic. From any other style
// the result is the single style or Normal.
eFontStyle NewStyle(char command, unsigned style)
{
    switch (command) {
    case 'I': return style == efs_Bold ? efs_BoldItalic : efs_Italic;
    case 'i': return style == efs_BoldItalic ? efs_Bold : efs_Normal;
    case 'B': return style == efs_Italic ? efs_BoldItalic : efs_Bold;
    default: return style == efs_BoldItalic ? efs_Italic : efs_Normal; // 'b'
    }
}

} // namespace

// Checks the first FntClrColors entries; the first equal entry wins, -1 if none.
int FindColorIndex(const COLORREF* colors, COLORREF color)
{
    for (int i = 0; i < FntClrColors; ++i)
        if (colors[i] == color)
            return i;
    return -1;
}

// The sum saturates at INT_MAX + 1, so long long cannot overflow, and the result is clamped:
// "99999999999" gives INT_MAX and "-99999999999" gives INT_MIN. With no digit after the sign, pos
// is left alone and 0 is returned.
int ParseSignedNumber(const char*& pos)
{
    const char* p = pos;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (*p < '0' || *p > '9')
        return 0;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<long long>(value * 10 + (*p - '0'), 1LL + INT_MAX);
    pos = p;
    if (negative)
        return int(std::max<long long>(-value, INT_MIN));
    return int(std::min<long long>(value, INT_MAX));
}

// Starts at index 1 because callers have already compared the first letter, and pos moves by
// length only on a full match. It is a prefix match: "Grayish" matches "Gray" and leaves "ish".
bool MatchColorName(const char*& pos, const char* name, int length)
{
    for (int i = 1; i < length; ++i)
        if (pos[i] != name[i])
            return false; // the text's end, a zero, differs from every letter
    pos += length;
    return true;
}

// 'D' takes the environment's colour; 'U' needs "User" and a digit 0 to 5, giving xclt_User0 plus
// the digit; other letters try the names in table order. With no match it returns true and leaves
// pos on the argument.
bool TxParser::SelectColor(const char*& pos)
{
    const char first = *pos;
    if (first == 0)
        return true;
    int slot = -1;
    if (first == 'D') {
        slot = int(xdColor.Of(Env.Decor));
        ++pos;
    } else if (first == 'U') {
        const char* p = pos;
        if (MatchColorName(p, "User", 4) && *p >= '0' && *p <= '5') {
            slot = xclt_User0 + (*p - '0');
            pos = p + 1;
        }
    } else {
        for (const ColorName& c : ColorNames)
            if (c.Name[0] == first && MatchColorName(pos, c.Name, int(std::strlen(c.Name)))) {
                slot = c.Slot;
                break;
            }
    }
    if (slot < 0)
        return true;
    CurDecor = xdColor.With(CurDecor, unsigned(slot));
    return false;
}

bool TxParser::RecognizeCmd(const char*& pos)
{
    const char command = *pos;
    if (command == 0)
        return true;
    // Consumed before dispatch, so a rejected argument still leaves pos past the letter.
    ++pos;
    TxLine& line = Line();
    switch (command) {
    case 'D':
        // Inside a fraction the part stays a part (and unscripted).
        CurDecor = InFraction ? TxDecor(xdScript.With(Env.Decor, efsc_None) | 0x8000) : Env.Decor;
        // 'D' also resets the line's alignment to the environment's.
        line.SetHAlign(Env.HAlign);
        break;
    // Restores only the environment's style; the other fields of CurDecor stay.
    case 'Y': CurDecor = xdStyle.With(CurDecor, xdStyle.Of(Env.Decor)); break;
    case 'N': CurDecor = xdStyle.With(CurDecor, efs_Normal); break;
    case 'I':
    case 'i':
    case 'B':
    case 'b': CurDecor = xdStyle.With(CurDecor, NewStyle(command, xdStyle.Of(CurDecor))); break;
    case 'P': CurDecor = xdStyle.With(CurDecor, efs_BoldItalic); break;
    case 'U': CurDecor = xdUnderline.With(CurDecor, ebit_On); break;
    case 'u': CurDecor = xdUnderline.With(CurDecor, ebit_Off); break;
    case 'S': CurDecor = xdStrikeout.With(CurDecor, ebit_On); break;
    case 's': CurDecor = xdStrikeout.With(CurDecor, ebit_Off); break;
    case '=': CurDecor = xdScript.With(CurDecor, efsc_None); break;
    case '^': CurDecor = xdScript.With(CurDecor, efsc_Upscript); break;
    case '_': CurDecor = xdScript.With(CurDecor, efsc_Downscript); break;
    case '*': CurDecor = xdScript.With(CurDecor, xdScript.Of(Env.Decor)); break;
    case 'L': line.SetHAlign(eha_Left); break;
    case 'C': line.SetHAlign(eha_Center); break;
    case 'R': line.SetHAlign(eha_Right); break;
    case 'J': line.SetHAlign(eha_Justify); break;
    case 'Z': line.SetHAlign(Env.HAlign); break;
    // Goes to Maker, not the line: T gives 2, C gives 1, B gives 0. Any other letter fails and
    // leaves pos on it.
    case 'V': {
        switch (*pos) {
        case 'T': Maker.VAlign = 2; break;
        case 'C': Maker.VAlign = 1; break;
        case 'B': Maker.VAlign = 0; break;
        case 'D': Maker.VAlign = Env.VAlign; break;
        default: return true;
        }
        ++pos;
        break;
    }
    case 'F':
    case 'h': {
        // 'F' sets the font number and 'h' the relative size, both through the same one-character
        // argument.
        const TxDecorField& field = command == 'F' ? xdFontNum : xdRelSize;
        unsigned value = 0;
        if (!SlotArgument(pos, field.Of(Env.Decor), value))
            return true;
        CurDecor = field.With(CurDecor, value);
        break;
    }
    case 'x': {
        unsigned value = 0;
        // Needs exactly six hex digits, most significant first; "x0000FF" gives 0xFF, red as a
        // COLORREF. The value must match a colour-table entry, because decorations hold slots, not
        // colours.
        for (int i = 0; i < 6; ++i) {
            const int digit = HexDigit(pos[i]);
            if (digit < 0)
                return true;
            value = value * 16 + unsigned(digit);
        }
        const int slot = FindColorIndex(FontData->Colors, COLORREF(value));
        if (slot < 0)
            return true;
        pos += 6;
        CurDecor = xdColor.With(CurDecor, unsigned(slot));
        break;
    }
    case 'a': {
        // Both characters are checked for the terminator before comparing, so the text's end is
        // never read past.
        if (pos[0] == 0 || pos[1] == 0)
            return true;
        const ColorCode* found = nullptr;
        for (const ColorCode& c : ColorCodes)
            if (c.Code[0] == pos[0] && c.Code[1] == pos[1])
                found = &c;
        if (!found)
            return true;
        pos += 2;
        CurDecor = xdColor.With(CurDecor, found->Slot);
        break;
    }
    case 'c': return SelectColor(pos);
    case 'O': {
        // '0' and 'D' are handled before the number because a parsed zero counts as failure; other
        // values are clamped, so "O40000" stores 32767.
        if (*pos == '0') {
            line.XOffset = 0;
            ++pos;
        } else if (*pos == 'D') {
            line.XOffset = Env.XOffset;
            ++pos;
        } else {
            const int offset = ParseSignedNumber(pos);
            if (offset == 0)
                return true;
            line.XOffset = int16_t(std::clamp(offset, -0x8000, 0x7FFF));
        }
        break;
    }
    // Unknown letters fail with pos already past them.
    default: return true;
    }
    return false;
}
