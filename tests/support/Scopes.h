#pragma once
// Process-wide settings a test changes for a while and puts back at the end
// of a scope: the interface languages, the current folder, the decimal
// separator and the application's main form.
#include "controls/UZLangBox.h"
#include "messages/Utslang.h"
#include "rtl/FileUtils.h"
#include "rtl/FormatSettings.h"
#include "ui/Application.h"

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

// The application's main form; declare the scope after the form, so that
// the form is no longer the main form when it is destroyed (which would end
// the program's message loop).
struct MainFormScope {
    TForm* saved = Application->MainForm;
    explicit MainFormScope(TForm* form) { Application->MainForm = form; }
    ~MainFormScope() { Application->MainForm = saved; }
};
