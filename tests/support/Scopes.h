#pragma once
// Process-wide settings a test changes for a while and puts back at the end
// of a scope: the interface languages, the current folder, the decimal
// separator, the scale factor, the application's main form, the clock and
// a private font.
#include "controls/UZLangBox.h"
#include "datafiles/Dcfg.h"
#include "messages/Utscale.h"
#include "messages/Utslang.h"
#include "rtl/DateTime.h"
#include "rtl/FileUtils.h"
#include "rtl/FormatSettings.h"
#include "ui/Application.h"

// The global configuration record, as it was.
class CfgScope {
public:
    CfgScope() : saved_(Cfg) {}
    ~CfgScope() { Cfg = saved_; }

private:
    s_Cfg saved_;
};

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

// The scale factor and the screen figures of xScaleSys, as a test sets them.
struct ScaleScope {
    int m = xScaleSys::Scale_M, d = xScaleSys::Scale_D, cur = xScaleSys::CurPPI, fit = xScaleSys::FitPPI;
    bool canScale = xScaleSys::bUserCanScale, on = xScaleSys::bScaleSystemOn;
    int px1 = xScaleSys::BC_px1, px2 = xScaleSys::BC_px2, fsb = xScaleSys::ZtbFSBWidth;
    int monW = xScaleSys::ActiveMonW, monH = xScaleSys::ActiveMonH;
    ScaleScope() = default;
    ScaleScope(int scaleM, int scaleD)
    {
        xScaleSys::Scale_M = scaleM;
        xScaleSys::Scale_D = scaleD;
    }
    ~ScaleScope()
    {
        xScaleSys::Scale_M = m;
        xScaleSys::Scale_D = d;
        xScaleSys::CurPPI = cur;
        xScaleSys::FitPPI = fit;
        xScaleSys::bUserCanScale = canScale;
        xScaleSys::bScaleSystemOn = on;
        xScaleSys::BC_px1 = px1;
        xScaleSys::BC_px2 = px2;
        xScaleSys::ZtbFSBWidth = fsb;
        xScaleSys::ActiveMonW = monW;
        xScaleSys::ActiveMonH = monH;
    }
};

// The application's main form; declare the scope after the form, so that
// the form is no longer the main form when it is destroyed (which would end
// the program's message loop).
struct MainFormScope {
    TForm* saved = Application->MainForm;
    explicit MainFormScope(TForm* form) { Application->MainForm = form; }
    ~MainFormScope() { Application->MainForm = saved; }
};

// The clock stands at a fixed moment until the scope ends.
struct ClockScope {
    explicit ClockScope(TDateTime now) { SetClock([now] { return now; }); }
    ~ClockScope() { SetClock({}); }
};

// A font file registered for this process only while the scope lives;
// `path` is a host path, reached through Wine's drive Z:.
struct PrivateFontScope {
    WideString file;
    int added;
    explicit PrivateFontScope(const AnsiString& path) : file(ToWide("Z:" + path))
    {
        for (wchar_t& c : file)
            if (c == L'/')
                c = L'\\';
        added = AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr);
    }
    ~PrivateFontScope()
    {
        if (added)
            RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr);
    }
};

// A seam (a global a test stands in for) replaced for a scope and put back
// as it was at the end: SeamScope ask(SFileAsk, [](const AnsiString&, int) { return true; });
template <class T>
struct SeamScope {
    T& seam;
    T saved;
    SeamScope(T& s, T replacement) : seam(s), saved(s) { seam = replacement; }
    ~SeamScope() { seam = saved; }
    SeamScope(const SeamScope&) = delete;
    SeamScope& operator=(const SeamScope&) = delete;
};
