#include "updater/uTexts.h"

#include "messages/Utslang.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "updater/uMain.h"

#include <iterator>
#include <windows.h>

std::function<AnsiString()> ApplicationTitle = DefaultApplicationTitle;

AnsiString DefaultApplicationTitle()
{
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
    if (unsigned(kind) >= std::size(captions))
        return "UnKnown";
    const Caption& c = captions[kind];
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
    return {};
}

// Splits a text into its lines for LogText.
static TStringList TextLines;

void LogText(int id, uint16_t flags)
{
    TextLines.SetText(LoadLangStr(id));
    for (int i = 0; i < TextLines.Count(); ++i) {
        AnsiString line = Trim(TextLines[i]);
        if (!line.empty())
            FLog->AddLogLine(line, flags);
    }
}
