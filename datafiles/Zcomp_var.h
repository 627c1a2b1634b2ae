#pragma once
// The installation's folders and the library's set-up globals.
//
// An installation has a root folder with "EXE" (the programs and the alias
// file "alias.qir") and "Cfg" (configuration and message files). The alias
// file is a simple record file; each record's data, code page 1251, defines
// one alias:
//     ALIAS#[@]path[#[@]path2]
// "@" right after a "#" stands for the root; with two paths the folder is
// WADelimRus + path + WADelimUkr + path2 (Russian, then Ukrainian). Alias and
// written paths are trimmed and upper-cased; the root is put in unchanged.
#include "rtl/AnsiString.h"

class WFile;

extern AnsiString gRootQIR5; // the installation's root, without a closing "\"
extern WFile* Boib;          // the open message file "boib.qir"; null when none is
extern AnsiString Tech;
extern AnsiString TMP;
extern AnsiString frpHeader;
extern AnsiString Capt_tx;
extern AnsiString QirHeader;
extern AnsiString QirHelp;
extern AnsiString QirSps;
extern AnsiString QirIco;

// The files the configuration folder must hold, in the order they are tested.
inline constexpr const char* RequiredCfgFiles[] = {"cfg.qir", "boib.qir", "klsstd.qir", "klsuse.qir"};
inline constexpr const char* AliasFileName = "alias.qir";

// Sets DirCfg to root + "\Cfg\", checks the mandatory files (unless noCheck),
// reads the configuration file into Cfg (unless noReadCfg) and loads the
// alias file of root + "\EXE\" into the alias lists, replacing what they
// held. True when a message said that files are missing and the program is
// to stop. A failure to read leaves the lists as they were.
bool InitPath(bool noCheck, bool noReadCfg);
// Frees the alias lists.
void DeInitPath();
