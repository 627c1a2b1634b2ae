#include "datafiles/Zcomp_var.h"

#include "datafiles/Dcfg.h"
#include "datafiles/Dpath.h"
#include "datafiles/Dwfile.h"
#include "datafiles/Rdwr_cfg.h"
#include "datafiles/Usqirver.h"
#include "messages/Ubtype.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "ui/ShowMessage.h"

#include <memory>

AnsiString gRootQIR5;
WFile* Boib = nullptr;
AnsiString Tech;
AnsiString TMP;
AnsiString frpHeader;
AnsiString Capt_tx;
AnsiString QirHeader;
AnsiString QirHelp;
AnsiString QirSps;
AnsiString QirIco;

namespace {

// The lists InitPath made; lists set by someone else are not freed here.
std::unique_ptr<TStringList> ownAliases, ownPaths;

const char* const StopText = ".\n Робота програми припиняється!";

// "@" right after a "#" stands for the root; the written part is trimmed
// and upper-cased.
AnsiString FolderAt(char** cursor, char stop)
{
    AnsiString folder;
    if (**cursor == '@') {
        ++*cursor;
        folder = gRootQIR5;
    }
    return folder + AnsiUpperCase(Trim(LoadSubString(cursor, stop, 0, true)));
}

void LoadAliases(const AnsiString& file, TStringList& aliases, TStringList& paths)
{
    WFile aliasFile(file, zfm_Read);
    // The record buffer keeps a byte behind its capacity for the NUL, so a
    // record of the full length reads as a text too.
    WRec rec;
    for (int n = 0; aliasFile.WRead(&rec); ++n) {
        rec.data[rec.len] = '\0';
        char* p = rec.data;
        aliases.AddObject(AnsiUpperCase(Trim(LoadSubString(&p, '#', 0, true))), n);
        AnsiString folder = FolderAt(&p, '#');
        if (*p)
            folder = WADelimRus + folder + WADelimUkr + FolderAt(&p, '\0');
        paths.Add(folder);
    }
    aliasFile.WClose();
    aliases.Sort();
}

} // namespace

bool InitPath(bool noCheck, bool noReadCfg)
{
    if (!qir_tAlias) {
        ownAliases = std::make_unique<TStringList>();
        qir_tAlias = ownAliases.get();
    }
    if (!qir_tPath) {
        ownPaths = std::make_unique<TStringList>();
        qir_tPath = ownPaths.get();
    }
    const AnsiString exeDir = gRootQIR5 + "\\EXE\\";
    DirCfg = gRootQIR5 + "\\Cfg\\";

    if (!noCheck) {
        if (!FileExists(exeDir + AliasFileName)) {
            ShowMessage("У тецi Exe по маршруту " + exeDir + " відсутній файл alias.qir" + StopText);
            return true;
        }
        AnsiString missing;
        for (const char* name : RequiredCfgFiles)
            if (!FileExists(DirCfg + name))
                missing += AnsiString(" \"") + name + "\",";
        if (!missing.empty()) {
            missing.pop_back();
            ShowMessage("У тецi CFG по маршруту " + DirCfg + " відсутні файли " + missing + StopText);
            return true;
        }
    }
    if (!noReadCfg)
        ReadCfg(DirCfg, nullptr, "");

    SQIRVER version; // a version object resets the program's edition type

    // A second set-up replaces the first one's aliases: the indexes of the
    // new aliases count from 0 and would point into the old folders.
    TStringList aliases, paths;
    LoadAliases(exeDir + AliasFileName, aliases, paths);
    *qir_tAlias = std::move(aliases);
    *qir_tPath = std::move(paths);
    return false;
}

void DeInitPath()
{
    qir_tAlias = nullptr;
    qir_tPath = nullptr;
    ownAliases.reset();
    ownPaths.reset();
}
