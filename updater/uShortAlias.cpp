/*
 * Tells whether a backslash-separated path under a folder reaches an existing entry through a
 * short name instead of its long name. Each directory is listed once and cached under its
 * upper-cased path. The listing maps the upper-cased long and short names of its entries to the
 * long name, which IsShortAlias compares with each path part.
 */
#include "updater/uShortAlias.h"

#include "rtl/StrUtils.h"
#include "updater/Uroutines.h"

#include <utility>
#include <vector>
#include <windows.h>

ShortAliasCheck::ShortAliasCheck(const AnsiString& folder) : folder_(WithTrailingBackslash(folder)) {}

const ShortAliasCheck::Entries& ShortAliasCheck::Listing(const AnsiString& dir)
{
    // A directory listed before, even one that could not be opened and so stays empty, is returned
    // from the cache without a new search.
    auto [it, added] = listings_.try_emplace(AnsiUpperCase(dir));
    if (!added)
        return it->second;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(ToWide(dir + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return it->second;
    std::vector<std::pair<AnsiString, AnsiString>> aliases; // short name, long name
    do {
        const AnsiString name = ToAnsi(data.cFileName);
        if (name == "." || name == "..")
            continue;
        it->second.emplace(AnsiUpperCase(name), name);
        if (data.cAlternateFileName[0])
            aliases.emplace_back(AnsiUpperCase(ToAnsi(data.cAlternateFileName)), name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // A long name is found as itself, whatever short name another entry has.
    for (auto& [alias, name] : aliases)
        it->second.emplace(std::move(alias), std::move(name));
    return it->second;
}

bool ShortAliasCheck::IsShortAlias(const AnsiString& name)
{
    AnsiString dir = folder_;
    for (size_t from = 0;;) {
        const size_t to = name.find('\\', from);
        const AnsiString part = name.substr(from, to == AnsiString::npos ? AnsiString::npos : to - from);
        const Entries& entries = Listing(dir);
        const auto found = entries.find(AnsiUpperCase(part));
        if (found == entries.end())
            return false; // the rest is new
        // Names match case-insensitively, so any difference means the part matched a short name: a
        // part LONGNA~1 found as LongName gives true.
        if (!SameText(found->second, part))
            return true;
        if (to == AnsiString::npos)
            return false;
        // Descends by the long name on disk, so the next directory's cache key matches however the
        // path spelled it.
        dir += found->second + "\\";
        from = to + 1;
    }
}
