/*
 * Checks and builds file names for logs and data files. CheckNameFile looks only at the name
 * before its first point and tests it against a tail of the refused-character list. CreatNameLog
 * derives a log path in the LOG alias folder from a source name, optionally made unique by
 * CreatUnikalNameLog, which probes the disk for a free suffix. CreatNameFile composes a name from
 * an alias, a number and endings.
 */
#include "messages/Unamefile.h"

#include "datafiles/Dpath.h"
#include "datafiles/NameFileChars.h"
#include "messages/Zmsg.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <string_view>
#include <windows.h>

bool CheckNameFile(const AnsiString& name, const AnsiString& /*unused*/, int allowed)
{
    AnsiString part = ExtractFileName(name);
    const size_t point = part.find('.');
    // Only the part before the first point is checked: "a.b?c.txt" checks just "a".
    if (point != AnsiString::npos)
        part.resize(point);
    // A count outside the list allows all of it or none, never reads past it.
    const int skip = std::clamp(allowed, 0, CheckNameFileCount);
    // With allowed 3, the first three listed characters are permitted and the rest are refused.
    const std::string_view refused(CheckNameFileChars + skip, size_t(CheckNameFileCount - skip));
    for (char c : part) {
        if (refused.find(c) != std::string_view::npos) {
            // Only the first refused character is reported, and true means an error message was
            // shown.
            OutErr(part + "|" + AnsiString(1, c), MsgBadNameChar);
            return true;
        }
    }
    return false;
}

AnsiString ReorgFileName(const AnsiString& text) { return NameFileText(text); }

void CreatNameLog(const AnsiString& source, AnsiString& result, const AnsiString& tail, bool unique)
{
    const AnsiString real = GetRealName(source);
    const AnsiString ext = ExtractFileExt(real);
    AnsiString name = ExtractFileName(real);
    if (!ext.empty()) {
        // The first occurrence of the extension text, point included, is changed, so "x.log"
        // becomes "x_log".
        const size_t at = name.find(ext);
        if (at != AnsiString::npos)
            name[at] = '_';
    }
    AnsiString path = GetAliasPath("LOG") + name;
    if (!tail.empty())
        path += "_" + tail;
    // A unique name gets its .txt extension from CreatUnikalNameLog; otherwise the extension is
    // appended here.
    path = unique ? CreatUnikalNameLog(path, "txt") : path + ".txt";
    result = GetRealName(path);
}

AnsiString CreatUnikalNameLog(const AnsiString& stem, const AnsiString& ext)
{
    AnsiString path = stem;
    // Candidates run stem.ext, stem_1.ext, stem_2.ext and so on, until GetFileAttributesW fails
    // for one; any failure of that call, not only a missing file, ends the search.
    for (int64_t n = 1;; ++n) {
        const AnsiString candidate = path + "." + ext;
        if (GetFileAttributesW(ToWide(candidate).c_str()) == INVALID_FILE_ATTRIBUTES)
            return candidate;
        path = stem + "_" + IntToStr(n);
    }
}

void CreatNameFile(const AnsiString& alias, uint32_t number, const AnsiString& suffix, const AnsiString& ending1,
                   const AnsiString& ending2, AnsiString& result, char selector, const AnsiString& prefix)
{
    // number is shown as a signed 32-bit value, so values above 2147483647 appear negative. For
    // example, alias "D", prefix "P", number 7 and suffix "x" give "D#P7_x" followed by the chosen
    // ending.
    AnsiString name = alias + "#" + prefix + IntToStr(int32_t(number));
    if (!suffix.empty())
        name += "_" + suffix;
    // Any non-zero selector picks ending2.
    name += selector != 0 ? ending2 : ending1;
    result = name;
}
