/*
 * Tells whether a relative name reaches an existing entry through a short alias, walking its parts
 * folder by folder from the package folder. Each folder is listed once and kept in a map from
 * upper-cased long and short names to long names.
 */
#include "updater/engine/uShortAlias.h"

#include "rtl/DirectoryWalk.h"
#include "rtl/StrUtils.h"
#include "updater/engine/Uroutines.h"

#include <utility>
#include <vector>

ShortAliasCheck::ShortAliasCheck(const AnsiString& folder) : folder_(WithTrailingBackslash(folder)) {}

const ShortAliasCheck::Entries& ShortAliasCheck::Listing(const AnsiString& dir)
{
    // A folder asked for again, in any case, returns the cached listing unlisted.
    auto [it, added] = listings_.try_emplace(AnsiUpperCase(dir));
    if (!added)
        return it->second;
    std::vector<std::pair<AnsiString, AnsiString>> aliases; // short name, long name
    for (const DirEntry& entry : DirectoryWalk(dir + "*")) {
        it->second.emplace(AnsiUpperCase(entry.Name), entry.Name);
        if (!entry.ShortName.empty())
            aliases.emplace_back(AnsiUpperCase(entry.ShortName), entry.Name);
    }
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
        // The part matched but its long name differs beyond case, so the part was an alias, as
        // "PROGRA~1" reaching "Program Files".
        if (!SameText(found->second, part))
            return true;
        if (to == AnsiString::npos)
            return false;
        // The next listing uses the long name, so its cache key matches later walks.
        dir += found->second + "\\";
        from = to + 1;
    }
}
