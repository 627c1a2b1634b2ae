#include "datafiles/Dpath.h"

#include "messages/Zmsg.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

TStringList* qir_tAlias = nullptr;
TStringList* qir_tPath = nullptr;
AnsiString RootQir;

namespace {

// A plain path may itself hold "#" (a folder named QIR#2); its part before
// the "#" then holds a folder or drive separator, which no alias does.
bool CouldBeAlias(std::string_view text) { return text.find_first_of("\\/:") == std::string_view::npos; }

// Binary search of the sorted alias list, in the order its Sort leaves it.
int FindAlias(const TStringList& list, const AnsiString& upper)
{
    int lo = 0, hi = list.Count() - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        AnsiString key = AnsiUpperCase(list[mid]);
        if (key == upper)
            return mid;
        if (key < upper)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

} // namespace

AnsiString GetRealName(const AnsiString& name)
{
    size_t hash = name.find('#');
    if (hash == AnsiString::npos)
        return name;
    std::string_view before(name.data(), hash);
    if (!CouldBeAlias(before))
        return name;
    AnsiString alias = Trim(AnsiUpperCase(before));
    AnsiString rest = Trim(std::string_view(name).substr(hash + 1));
    if (alias.empty() && rest.empty())
        SetError(name, 6);
    if (rest.empty())
        return alias;
    return GetAliasPath(alias) + rest;
}

AnsiString GetAliasPath(const AnsiString& alias)
{
    AnsiString upper = AnsiUpperCase(alias);
    if (!qir_tAlias || !qir_tPath)
        SetError(upper, 7);
    int found = FindAlias(*qir_tAlias, upper);
    intptr_t index = found < 0 ? -1 : qir_tAlias->Objects(found);
    if (index < 0 || index >= qir_tPath->Count())
        SetError(upper, 7);
    return WithBackslash((*qir_tPath)[int(index)]);
}
