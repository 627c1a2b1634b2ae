/*
 * Linear byte searches over counted buffers, each returning a 1-based position or 0 for not found.
 */
#include "messages/Ubs_afind.h"

#include "rtl/LittleEndian.h"

#include <cstdint>
#include <cstring>

int fstIsSimbol(const unsigned char* text, int len, unsigned char c)
{
    if (!text || len == 0)
        return 0;
    if (len > 0) {
        for (int i = 0; i < len; ++i)
            if (text[i] == c)
                return i + 1;
        return 0;
    }
    // For a negative len, i runs from -len down to 1 and tests text[i - 1]. So len -5 checks bytes
    // 4 down to 0 and returns the last match's 1-based position.
    for (int i = -len; i > 0; --i)
        if (text[i - 1] == c)
            return i;
    return 0;
}

int fstDWFind(const unsigned char* array, int size, unsigned long value)
{
    if (!array || size < 4)
        return 0;
    for (int i = 0; i < size / 4; ++i) {
        // Only the low 32 bits of value are compared. The 1 to 3 bytes past the last whole entry
        // are ignored.
        if (LeU32(array + 4 * i) == uint32_t(value))
            return i + 1;
    }
    return 0;
}

int fstFindSubstr(const char* text, const char* sub, int textLen, int subLen)
{
    if (!text || !sub || textLen < 0 || subLen < 0)
        return 0;
    if (textLen == 0)
        textLen = int(strlen(text));
    if (subLen == 0)
        subLen = int(strlen(sub));
    if (textLen == 0 || subLen == 0 || subLen > textLen)
        return 0;
    for (int i = 0; i + subLen <= textLen; ++i)
        if (text[i] == sub[0] && memcmp(text + i, sub, size_t(subLen)) == 0)
            return i + 1;
    return 0;
}

int fstFindDelimiter(const char* text, int len, const char* delims, int* pos)
{
    if (!text || len < 0)
        return 0;
    if (len == 0)
        len = int(strlen(text));
    if (len == 0)
        return 0;
    if (pos)
        *pos = 0;
    int i = 0;
    for (; i < len && text[i] != '\0'; ++i)
        if (delims && strchr(delims, text[i])) {
            if (pos)
                *pos = i + 1;
            break;
        }
    return i;
}
