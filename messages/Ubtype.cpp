/*
 * Defines the shared one-character string constants, the S_Str counted-text record and the IsDgt10
 * number test. S_Str has no storage beyond its length word: its text is addressed just past this,
 * so it may only be laid over a buffer of at least 2 + length bytes. IsDgt10 scans the whole
 * counted length once and collects every irregularity as a flag instead of stopping at the first.
 * It then decides by masking those flags with dgf_NotNumber.
 */
#include "messages/Ubtype.h"

#include <cstring>

const AnsiString WADelimInt(1, '\x01');
const AnsiString WADelimExt(1, '\x02');
const AnsiString WADelimD3(1, '\x03');
const AnsiString WADelimRus(1, '\x04');
const AnsiString WADelimUkr(1, '\x05');
const AnsiString WADelimEndName(1, '+');
const AnsiString Sp1(1, '\x01');
const AnsiString Sp2(1, '\x02');
const AnsiString Sp3(1, '\x03');
const AnsiString Sp7(1, '\x07');
const AnsiString Sp10(1, '\n');
const AnsiString SpRus(1, '\x04');
const AnsiString SpUkr(1, '\x05');
const AnsiString SpFrg(1, '\x06');
const AnsiString aPathDelim(1, '\\');
const AnsiString aDriveDelim(1, ':');
const AnsiString aLFCR("\r\n");
const AnsiString aDateDelimiter(1, '/');
const AnsiString aTimeDelimiter(1, ':');

int S_Str::Push(const char* text, int n)
{
    if (!text || n < 0)
        n = 0;
    if (n > MaxLen)
        n = MaxLen; // the length word cannot count more
    SLen(uint16_t(n));
    // A zero count skips memcpy, so a null text is never read.
    if (n)
        memcpy(GptrText(), text, size_t(n));
    return n;
}

int S_Str::Pop(char* buf) const
{
    int n = GLen();
    // buf must hold GLen() bytes; a null buf only reports the count.
    if (n && buf)
        memcpy(buf, GptrText(), size_t(n));
    return n;
}

bool IsDgt10(const char* text, int len, char sep, unsigned long* flags)
{
    unsigned long f = 0;
    if (flags)
        *flags = 0;
    if (!text || len < 0)
        return false;
    if (len == 0)
        len = int(strlen(text));
    if (len == 0)
        return false;
    // Blanks are skipped only within the counted length: the bytes behind
    // it are not the caller's text (a field of blanks may run into others).
    while (len > 0 && *text == ' ') {
        ++text;
        --len;
    }
    // A zero byte right after the blanks also ends the text, so "  " followed by a terminator is
    // reported as empty.
    if (len == 0 || *text == '\0') {
        if (flags)
            *flags = dgf_Empty;
        return false;
    }
    const char lead = text[0];
    bool sepSeen = false;
    for (int i = 0; i < len; ++i) {
        char c = text[i];
        if (c == '+' || c == '-') {
            bool plus = c == '+';
            // Only the first character after the blanks may carry a sign without penalty.
            if (i == 0) {
                f |= plus ? dgf_LeadPlus : dgf_LeadMinus;
                continue;
            }
            f |= plus ? dgf_InnerPlus : dgf_InnerMinus;
            // "-5-3" sets LeadMinus, InnerMinus and MinusAfterMinus; all of these except LeadMinus
            // lie in dgf_NotNumber.
            if (lead == c)
                f |= plus ? dgf_PlusAfterPlus : dgf_MinusAfterMinus;
            if (sepSeen)
                f |= dgf_SignAfterSep;
        } else if (c == sep) {
            f |= dgf_Sep;
            if (sepSeen)
                f |= dgf_SecondSep;
            sepSeen = true;
        } else if (c < '0' || c > '9') {
            f |= dgf_BadChar;
        }
    }
    if (flags)
        *flags = f;
    // A single separator and a leading sign are allowed: "-12,5" with sep ',' sets only LeadMinus
    // and Sep, and it passes.
    return (f & dgf_NotNumber) == 0;
}
