#include "controls/UZLangBox.h"

ELang IFaceLang = elg_Ukr;
ELang IDataLang = elg_Ukr;
