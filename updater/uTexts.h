#pragma once
// The updater's bilingual texts: string resources 1000-1173 and the texts
// of its own refusals and failures from 1200 on, the Russian text at the
// even id and the Ukrainian one at the next odd id. Callers pass the even
// id; "…" in a text marks where an argument goes.
#include "messages/Utslang.h" // PlaceholderText
#include "rtl/AnsiString.h"
#include "ui/MsgDlgTypes.h"

#include <cstdint>
#include <functional>
#include <string_view>

// The text of the id in the language of LangIF (0 Ukrainian, any other value
// Russian); empty when the resource is missing.
AnsiString LoadLangStr(int id);

// The text with each argument in turn put in place of the first remaining
// placeholder; an argument that finds none is appended after a blank.
AnsiString FormatText1(int id, std::string_view a1);
AnsiString FormatText2(int id, std::string_view a1, std::string_view a2);
AnsiString FormatText3(int id, std::string_view a1, std::string_view a2, std::string_view a3);

// Captions and titles of the message dialogs; Russian only when LangIF is 1.
AnsiString ButtonCaption(TMsgDlgBtn kind);
AnsiString DialogTitle(TMsgDlgType type);

// The title of a custom dialog: the application's title. The application
// object installs its own; until then it is the program file's name
// without extension.
extern std::function<AnsiString()> ApplicationTitle;
AnsiString DefaultApplicationTitle();

// Sets LangIF and IFaceLang from the user's interface language and returns
// the log line that names the system language.
AnsiString DetectUiLanguage();
// Sets both language globals from LangIF's coding (1 Russian, 0 Ukrainian).
void SetInterfaceLanguage(int langIF);
