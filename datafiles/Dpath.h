#pragma once
// Logical file names: an alias, "#" and a rest, such as "CFG#cfg.qir". The
// alias stands for a folder of the installation; the alias lists are made
// and filled when the installation's folders are set up.
#include "rtl/AnsiString.h"
#include "rtl/StringList.h"

// One entry per alias, upper-cased and sorted; the object slot holds the
// index of the alias's folder in qir_tPath. Null until the set-up runs.
extern TStringList* qir_tAlias;
// The folders in the order of the alias file. A folder is one path, or
// WADelimRus + Russian path + WADelimUkr + Ukrainian path, returned as stored.
extern TStringList* qir_tPath;
extern AnsiString RootQir;

// The physical name for a logical or plain name. A name is taken for a
// logical one only when the text before its first "#" could be an alias
// (it holds no "\", "/" or ":"); every other name, a path in a folder such
// as D:\QIR#2 among them, comes back unchanged.
// Raises message 6 when alias and rest are both empty, 7 for an unknown alias
// (every alias is unknown until the alias lists are loaded).
AnsiString GetRealName(const AnsiString& name);

// The folder of an alias, ending in a backslash unless it is empty.
// Raises message 7 when the alias is unknown or there are no alias lists.
AnsiString GetAliasPath(const AnsiString& alias);
