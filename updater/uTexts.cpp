/*
 * Holds the updater's language-dependent texts. Button captions and dialog titles are picked in
 * Russian or Ukrainian according to LangIF, and numbered language strings are loaded with their
 * placeholders filled. The user's interface language is detected and sets both language globals.
 */
#include "updater/uTexts.h"

#include "controls/UZLangBox.h"
#include "messages/Utslang.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <iterator>
#include <windows.h>

// Replaceable; the mtCustom dialog title calls it, and falls back to the default when it is empty.
std::function<AnsiString()> ApplicationTitle = DefaultApplicationTitle;

AnsiString DefaultApplicationTitle()
{
    // The running module's file name without its folder or extension.
    return ChangeFileExt(ExtractFileName(ModuleFileName()), "");
}

AnsiString LoadLangStr(int id) { return LoadLangResource(id); }

AnsiString FormatText1(int id, std::string_view a1) { return FillPlaceholders(LoadLangStr(id), {a1}); }

AnsiString FormatText2(int id, std::string_view a1, std::string_view a2)
{
    return FillPlaceholders(LoadLangStr(id), {a1, a2});
}

AnsiString FormatText3(int id, std::string_view a1, std::string_view a2, std::string_view a3)
{
    return FillPlaceholders(LoadLangStr(id), {a1, a2, a3});
}

AnsiString ButtonCaption(TMsgDlgBtn kind)
{
    struct Caption { const char* rus; const char* ukr; };
    static const Caption captions[] = {
        {"Да", "Так"},
        {"Нет", "Ні"},
        {"OK", "OK"},
        {"Отмена", "Скасувати"},
        {"Abort", "Abort"},
        {"Повторить", "Повторити"},
        {"Игнорировать", "Ігнорувати"},
        {"Все", "Все"},
        {"Нет для всех", "Нет для всех"},
        {"Да для всех", "Да для всех"},
        {"Справка", "Справка"},
    };
    // A kind outside the table gives a placeholder caption instead of an index past the table's
    // end.
    if (unsigned(kind) >= std::size(captions))
        return "UnKnown";
    const Caption& c = captions[kind];
    // LangIF 1 picks the first column; every other value picks the second.
    return LangIF == 1 ? c.rus : c.ukr;
}

AnsiString DialogTitle(TMsgDlgType type)
{
    bool rus = LangIF == 1;
    switch (type) {
    case mtWarning: return rus ? "Внимание!" : "Увага!";
    case mtError: return rus ? "Ошибка!" : "Помилка!";
    case mtInformation: return rus ? "Информация" : "Інформація";
    case mtConfirmation: return rus ? "Запрос" : "Запит";
    case mtCustom: return ApplicationTitle ? ApplicationTitle() : DefaultApplicationTitle();
    }
    // A type not listed above gets an empty title.
    return {};
}

void SetInterfaceLanguage(int langIF)
{
    LangIF = langIF;
    IFaceLang = LangFromLangIF(langIF);
}

AnsiString DetectUiLanguage()
{
    LCID lcid = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    wchar_t code[16] = {};
    wchar_t name[260] = {};
    GetLocaleInfoW(lcid, LOCALE_ILANGUAGE, code, 16);
    GetLocaleInfoW(lcid, LOCALE_SNATIVELANGNAME, name, 260);
    // LOCALE_ILANGUAGE gives the language id as hex digits; 0x419 (Russian) sets LangIF 1, and any
    // other language sets 0.
    long id = wcstol(code, nullptr, 16);
    SetInterfaceLanguage(id == 0x419 ? 1 : 0);
    return FormatText1(1000, ToAnsi(name));
}
