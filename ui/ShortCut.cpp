/*
 * Converts between key-and-shift pairs, packed short cuts and their texts. KeyText and KeyOfText
 * map one key to its name and back. Letters, digits and F1-F12 are computed, and the other keys
 * are looked up in Named. The text functions add the words of Modifiers around that name.
 */
#include "ui/ShortCut.h"

#include "rtl/StrUtils.h"

#include <windows.h>

namespace {

struct KeyName {
    uint16_t Key;
    const char* Name;
};

// Keys with a name of their own; letters, digits and F1-F12 are made below.
constexpr KeyName Named[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},    {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},  {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},      {VK_HOME, "Home"},   {VK_LEFT, "Left"},
    {VK_UP, "Up"},     {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},   {VK_INSERT, "Ins"},  {VK_DELETE, "Del"},
};

AnsiString KeyText(uint16_t key)
{
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return AnsiString(1, char(key));
    if (key >= VK_F1 && key <= VK_F12)
        return "F" + IntToStr(key - VK_F1 + 1);
    for (const KeyName& k : Named)
        if (k.Key == key)
            return k.Name;
    return {};
}

uint16_t KeyOfText(const AnsiString& name)
{
    if (name.size() == 1) {
        // A single letter in either case, or a single digit, is its own key code.
        char c = UpCase1251(name[0]);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
            return uint16_t(c);
    }
    for (uint16_t f = VK_F1; f <= VK_F12; ++f)
        if (SameText(name, KeyText(f)))
            return f;
    for (const KeyName& k : Named)
        if (SameText(name, k.Name))
            return k.Key;
    return 0;
}

struct Modifier {
    const char* Word; // with its "+"
    TShortCut Bit;
};
constexpr Modifier Modifiers[] = {{"Ctrl+", scCtrl}, {"Alt+", scAlt}, {"Shift+", scShift}};

} // namespace

TShortCut ShortCut(uint16_t key, TShiftState shift)
{
    // A key above the low byte cannot sit beside the modifier bits, so it gives no short cut.
    if (key & 0xFF00)
        return scNone;
    TShortCut sc = key;
    if (shift.Contains(ssShift))
        sc |= scShift;
    if (shift.Contains(ssCtrl))
        sc |= scCtrl;
    if (shift.Contains(ssAlt))
        sc |= scAlt;
    return sc;
}

void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift)
{
    // The low byte is the key. For example, 0x4071 gives key 0x71 (F2) with Ctrl.
    key = shortCut & 0xFF;
    shift = {};
    if (shortCut & scShift)
        shift << ssShift;
    if (shortCut & scCtrl)
        shift << ssCtrl;
    if (shortCut & scAlt)
        shift << ssAlt;
}

AnsiString ShortCutToText(TShortCut shortCut)
{
    AnsiString name = KeyText(shortCut & 0xFF);
    if (name.empty())
        return {};
    AnsiString text;
    for (const Modifier& m : Modifiers)
        if (shortCut & m.Bit)
            text += m.Word;
    return text + name;
}

TShortCut TextToShortCut(const AnsiString& text)
{
    TShortCut mods = 0;
    std::string_view rest = text;
    // Passes repeat until one strips nothing. "Shift+Ctrl+A" loses Shift+ in the first pass and
    // Ctrl+ in the second.
    for (bool found = true; found;) {
        found = false;
        for (const Modifier& m : Modifiers) {
            std::string_view word = m.Word;
            // The rest must be longer than the word. So "Ctrl+" alone stays whole as a key name,
            // matches no key and gives scNone.
            if (rest.size() > word.size() && SameText(rest.substr(0, word.size()), word)) {
                mods |= m.Bit;
                rest.remove_prefix(word.size());
                found = true;
            }
        }
    }
    uint16_t key = KeyOfText(AnsiString(rest));
    // A key of 0 means the name matched no key.
    return key ? TShortCut(key | mods) : scNone;
}
