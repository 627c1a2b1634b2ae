/*
 * Translates hot-key text into the TransKey code scheme, builds the package's list of offered hot
 * keys, and synthesises a key press. GetKodKey and CreateListAllHotKey both go through the
 * framework's short-cut text conversion, so the list's spelling and the parser agree. PressKeyEx
 * sends its key-down and key-up through a replaceable function pointer.
 */
#include "messages/Uhotkey.h"

#include "messages/Ukeycode.h"
#include "ui/ShortCut.h"

TSendInput PressKeySendInput = SendInput;

uint16_t GetKodKey(const AnsiString& text)
{
    uint16_t code = 0;
    size_t start = 0;
    for (;;) {
        // Each piece that ends in "+" is a modifier word, and unknown words add nothing. For
        // example, "Alt+Ctrl+F2" gives 256 + 512 + 113 = 881.
        size_t plus = text.find('+', start);
        if (plus == AnsiString::npos)
            break;
        AnsiString word = text.substr(start, plus - start);
        if (word == "Alt")
            code += kkAlt;
        else if (word == "Ctrl")
            code += kkCtrl;
        else if (word == "Shift")
            code += kkShift;
        start = plus + 1;
    }
    // The last piece goes through short-cut text to its virtual key. A trailing "+" leaves no last
    // piece, so "Ctrl+" gives 512.
    if (start < text.size()) {
        uint16_t key;
        TShiftState ignored;
        ShortCutToKey(TextToShortCut(text.substr(start)), key, ignored);
        code += key;
    }
    return code;
}

std::unique_ptr<TStringList> CreateListAllHotKey()
{
    auto list = std::make_unique<TStringList>();
    for (const char* name : {"Esc", "Del", "Alt+Ctrl+Esc", "Enter", "Ins"})
        list->Add(name);
    // F2 to F9 in seven modifier combinations make 56 entries, so with the 5 named keys,
    // Ctrl+Shift+X and 36 Shift entries the list has 98.
    for (char f = '2'; f <= '9'; ++f)
        for (const char* mods : {"", "Alt+", "Ctrl+", "Shift+", "Alt+Ctrl+", "Alt+Shift+", "Ctrl+Shift+"})
            list->Add(AnsiString(mods) + 'F' + f);
    list->Add("Ctrl+Shift+X");
    for (char c = '0'; c <= '9'; ++c)
        list->Add(AnsiString("Shift+") + c);
    for (char c = 'A'; c <= 'Z'; ++c)
        list->Add(AnsiString("Shift+") + c);
    // Converting each entry to a short cut and back rewrites it in the framework's own modifier
    // order before sorting.
    for (int i = 0; i < list->Count(); ++i)
        list->SetString(i, ShortCutToText(TextToShortCut((*list)[i])));
    list->Sort();
    return list;
}

bool PressKeyEx(uint16_t key)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    if (PressKeySendInput(1, &input, sizeof(INPUT)) != 1)
        return false;
    // The same event, now marked as a release, completes the press.
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    return PressKeySendInput(1, &input, sizeof(INPUT)) == 1;
}
