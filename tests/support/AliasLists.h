#pragma once
// The alias lists as the installation's set-up leaves them, for one test:
// folders in the given order, aliases upper-cased and sorted, each with the
// index of its folder. The lists are taken away again when the test ends.
#include "datafiles/Dpath.h"
#include "rtl/StrUtils.h"

#include <initializer_list>
#include <utility>

class AliasLists {
public:
    explicit AliasLists(std::initializer_list<std::pair<AnsiString, AnsiString>> entries)
    {
        for (const auto& [alias, folder] : entries) {
            paths_.Add(folder);
            aliases_.AddObject(AnsiUpperCase(alias), paths_.Count() - 1);
        }
        aliases_.Sort();
        qir_tAlias = &aliases_;
        qir_tPath = &paths_;
    }
    ~AliasLists()
    {
        qir_tAlias = nullptr;
        qir_tPath = nullptr;
    }
    AliasLists(const AliasLists&) = delete;
    AliasLists& operator=(const AliasLists&) = delete;

private:
    TStringList aliases_, paths_;
};
