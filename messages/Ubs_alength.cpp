/*
 * Scans counted texts up to a delimiter, also stopping at a zero byte. The result is either the
 * length before the delimiter or its 1-based position.
 */
#include "messages/Ubs_alength.h"

#include <cstring>

int fstLenDelimiter(const char* text, int len, char d1, char d2)
{
    if (!text || len < 0)
        return 0;
    if (len == 0)
        len = int(strlen(text));
    int i = 0;
    while (i < len && text[i] != '\0' && text[i] != d1 && text[i] != d2)
        ++i;
    return i;
}

int fstLenDelimiter(const char* text, int len, const char* delims)
{
    if (!text || !delims || len < 0)
        return 0;
    if (len == 0)
        len = int(strlen(text));
    for (int i = 0; i < len && text[i] != '\0'; ++i)
        if (strchr(delims, text[i]))
            return i + 1;
    return 0;
}
