#pragma once
// Process-wide settings a test changes for a while and puts back at the end
// of a scope: the interface languages, the current folder, the decimal
// separator and the clock.
#include "controls/UZLangBox.h"
#include "messages/Utslang.h"
#include "rtl/DateTime.h"
#include "rtl/FileUtils.h"
#include "rtl/FormatSettings.h"

// IFaceLang alone: the language the bilingual controls take at creation.
struct IFaceScope {
    ELang saved = IFaceLang;
    explicit IFaceScope(ELang lang) { IFaceLang = lang; }
    ~IFaceScope() { IFaceLang = saved; }
};

// LangIF alone: the language of the messages and protocol lines.
struct LangIFScope {
    int saved = LangIF;
    explicit LangIFScope(int lang) { LangIF = lang; }
    ~LangIFScope() { LangIF = saved; }
};

// Both, as the program sets them: IFaceLang follows LangIF.
struct LangScope {
    LangIFScope messages;
    IFaceScope controls;
    explicit LangScope(int langIF) : messages(langIF), controls(LangFromLangIF(langIF)) {}
};

struct CurrentDirScope {
    AnsiString saved = GetCurrentDir();
    CurrentDirScope() = default;
    explicit CurrentDirScope(const AnsiString& dir) { SetCurrentDir(dir); }
    ~CurrentDirScope() { SetCurrentDir(saved); }
};

struct DecimalSeparatorScope {
    char saved = DecimalSeparator();
    explicit DecimalSeparatorScope(char separator) { SetDecimalSeparator(separator); }
    ~DecimalSeparatorScope() { SetDecimalSeparator(saved); }
};

// The clock stands at a fixed moment until the scope ends.
struct ClockScope {
    explicit ClockScope(TDateTime now) { SetClock([now] { return now; }); }
    ~ClockScope() { SetClock({}); }
};
