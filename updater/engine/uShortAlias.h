#pragma once
// Whether an item's name reaches an existing file or folder of the package
// through a short (8.3) alias of another, long name. A short alias names a
// file a second time, past the check for repeated names, and the backup and
// its replay would take the two names for two files.
#include "rtl/AnsiString.h"

#include <map>

class ShortAliasCheck {
public:
    // folder: the package folder, with or without its trailing "\".
    explicit ShortAliasCheck(const AnsiString& folder);

    // name: relative to the folder, its parts separated by "\" (a name the
    // item-name check has passed). False as soon as a part does not exist:
    // the rest of the name is new.
    bool IsShortAlias(const AnsiString& name);

private:
    // A folder's entries, by their upper-cased long and short names, to their
    // long names; each folder is listed once.
    using Entries = std::map<AnsiString, AnsiString>;
    const Entries& Listing(const AnsiString& dir);

    AnsiString folder_;
    std::map<AnsiString, Entries> listings_; // by the folder's upper-cased path
};
