#pragma once
// Languages of the bilingual controls and the language box: the partner of
// one text property of a control (its caption or hint). The control's own
// property always holds the text of the box's current language; the box
// keeps the other language's text aside and swaps the two on a switch.
#include "rtl/AnsiString.h"

#include <functional>

// Counts the other way round from LangIF: elg_Rus is 0.
enum ELang : int { elg_Rus = 0, elg_Ukr = 1, elg_End = 2 };
// Which global language a box follows.
enum ELgKnd : int { elgkd_Interface = 0, elgkd_Document = 1, elgkd_End = 2 };

extern ELang IFaceLang; // language of the user interface
extern ELang IDataLang; // language of documents; nothing writes it

// The interface language that goes with a LangIF value (1 Russian, 0 Ukrainian).
inline ELang LangFromLangIF(int langIF) { return langIF == 1 ? elg_Rus : elg_Ukr; }

class TControl;
class TZLangBox;

// Fired before a box switches to `aLang`: `newValue` points at the text
// about to be shown (the handler may change it), `ignore` cancels the switch.
using TLangEvent = std::function<void(TZLangBox* sender, ELang aLang, AnsiString* newValue, bool& ignore)>;

class TZLangBox {
public:
    // Binds the box to the control's text property of that name ("Caption"
    // or "Hint"); any other name is refused with an Exception. `event` is the
    // address of the control's event field, read each time the event fires.
    TZLangBox(TControl* control, TLangEvent* event, const AnsiString& propName);
    virtual ~TZLangBox() = default;
    TZLangBox(const TZLangBox&) = delete;
    TZLangBox& operator=(const TZLangBox&) = delete;

    ELang Lang() const { return lang_; }
    void WLang(ELang value);
    ELgKnd LangKind() const { return langKind_; }
    void WLangKind(ELgKnd value);

    // Index 0 Russian, 1 Ukrainian (the ELang values), 2 the current language.
    AnsiString RText(int index) const;
    void WText(int index, const AnsiString& text);

    AnsiString LRus() const { return RText(elg_Rus); }
    void SetLRus(const AnsiString& text) { WText(elg_Rus, text); }
    AnsiString LUkr() const { return RText(elg_Ukr); }
    void SetLUkr(const AnsiString& text) { WText(elg_Ukr, text); }
    AnsiString CurText() const { return RText(2); }
    void SetCurText(const AnsiString& text) { WText(2, text); }

    // Storage rules of a form writer: both texts always, LangKind only when
    // it is not the interface, Lang and CurText never.
    bool LangStored(int) const { return true; }
    bool StoredLangKind() const { return langKind_ != elgkd_Interface; }

    // Offers the current text to the event once; the next switch then does
    // not fire the event.
    void Init();

    TControl* Control() const { return control_; }

private:
    AnsiString ReadProp() const;
    void WriteProp(const AnsiString& text);

    TControl* control_;
    ELang lang_;
    ELgKnd langKind_ = elgkd_Interface;
    bool hint_ = false; // the bound property: Hint, else Caption
    AnsiString otherText_;
    TLangEvent* langEvent_;
    bool skipEvent_ = false;
};
