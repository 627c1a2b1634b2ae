#pragma once
// Languages of the bilingual controls.

// Counts the other way round from LangIF: elg_Rus is 0.
enum ELang : int { elg_Rus = 0, elg_Ukr = 1, elg_End = 2 };

extern ELang IFaceLang; // language of the user interface
extern ELang IDataLang; // language of documents; nothing writes it

// The interface language that goes with a LangIF value (1 Russian, 0 Ukrainian).
inline ELang LangFromLangIF(int langIF) { return langIF == 1 ? elg_Rus : elg_Ukr; }
