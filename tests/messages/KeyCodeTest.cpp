// Key codes of key events, the key filters of numeric input and the
// conversion of one wide character.
#include "EditWindow.h"
#include "Scopes.h"
#include "messages/Ukeycode.h"

#include <gtest/gtest.h>

// Modifiers add 256 for Alt, 512 for Ctrl and 1024 for Shift; for example 'A' with Ctrl and Shift
// is 65 + 512 + 1024 = 1601. A modifier key pressed alone gives 0, and so does VK_APPS.
TEST(KeyCode, FoldsTheKeyAndItsModifiersIntoOneCode)
{
    struct Case { uint16_t key; TShiftState shift; uint16_t code; };
    const Case cases[] = {
        {'A', {}, 65},
        {'A', {ssCtrl, ssShift}, 1601},
        {VK_F2, {ssAlt}, 369},
        {VK_F1, {ssShift, ssAlt, ssCtrl}, 0x70 + 256 + 512 + 1024},
        {'A', {ssLeft, ssRight, ssMiddle, ssDouble}, 65}, // mouse members count nothing
        {VK_CONTROL, {ssCtrl}, 0},
        {VK_SHIFT, {ssShift}, 0},
        {VK_MENU, {}, 0},
        {VK_APPS, {ssAlt}, 0},
        {VK_DELETE, {ssCtrl}, 46 + 512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransKey(c.key, c.shift), c.code) << c.key;
}

// CheckKeyType returns the key when it is allowed and 0 when it is refused. The decimal type also
// admits the separator that is currently set, unless the rejected list holds it.
TEST(KeyCode, CheckKeyTypeFiltersByTypeThenByTheRejectedList)
{
    struct Case { char key; char type; const char* rejected; char sep; char want; };
    const Case cases[] = {
        {'5', ckt_Digits, "5", ',', '5'},   // digits pass before the list
        {'5', ckt_Any, "5", ',', 0},
        {'a', ckt_Any, "ab", ',', 0},        // the first character counts too
        {'c', ckt_Any, "ab", ',', 'c'},
        {'c', ckt_Any, nullptr, ',', 'c'},
        {'\b', ckt_Digits, "\b", ',', '\b'}, // Backspace always
        {'x', ckt_Digits, nullptr, ',', 0},
        {',', ckt_Digits, nullptr, ',', 0},
        {',', ckt_Decimal, nullptr, ',', ','},
        {',', ckt_Decimal, nullptr, '.', 0},
        {'.', ckt_Decimal, nullptr, '.', '.'},
        {'.', ckt_Decimal, ".", '.', 0},
        {'-', ckt_Decimal, nullptr, ',', 0},
        {'x', 7, "y", ',', 'x'},             // an unknown type acts as type 0
        {'y', 7, "y", ',', 0},
    };
    for (const Case& c : cases) {
        // Each case sets its own separator, and the scope restores the previous one when the
        // iteration ends.
        DecimalSeparatorScope sep(c.sep);
        EXPECT_EQ(CheckKeyType(c.key, c.type, c.rejected), c.want)
            << "key " << c.key << " type " << int(c.type) << " separator " << c.sep;
    }
}

// A minus passes only at caret 0 in a text that has none yet. The separator passes only when the
// text does not hold it already.
TEST(KeyCode, MinusCheckKeyLooksAtTheEditsTextAndCaret)
{
    EditWindow window("minus", 0);
    TEdit& edit = window.edit;
    // A real handle is needed because the caret is placed by a message sent to the control.
    ASSERT_TRUE(edit.HandleAllocated());

    struct Case { const char* text; int caret; char key; char sep; char want; };
    const Case cases[] = {
        {"", 0, '-', ',', '-'},
        {"12", 0, '-', ',', '-'},
        {"12", 1, '-', ',', 0},
        {"-12", 0, '-', ',', 0},
        {"-12", 3, '-', ',', 0},
        {"12", 2, ',', ',', ','},
        {"1,2", 3, ',', ',', 0},
        {"1,2", 3, '.', '.', '.'}, // the separator is the setting's
        {"1.2", 3, '.', '.', 0},
        {"12", 2, '7', ',', '7'},
        {"-12", 0, '\b', ',', '\b'},
        {"12", 2, 'a', ',', 0},
        {"", 0, '+', ',', 0},
    };
    for (const Case& c : cases) {
        DecimalSeparatorScope sep(c.sep);
        edit.SetText(c.text);
        // Equal start and end put the caret at that position with nothing selected.
        SendMessageW(edit.Handle(), EM_SETSEL, WPARAM(c.caret), LPARAM(c.caret));
        EXPECT_EQ(aMinusCheckKey(c.key, &edit), c.want) << c.text << " caret " << c.caret << " key " << c.key;
    }
}

TEST(KeyCode, WideToCharConvertsByCodePage1251)
{
    struct Case { wchar_t in; char out; };
    const Case cases[] = {
        {L'\x0416', '\xC6'}, {L'\0', 0}, {L'A', 'A'}, {L'\x0456', '\xB3'}, {L'\x0491', '\xB4'},
        {L'\x2116', '\xB9'}, {L'\x4E2D', '?'}, // a character 1251 lacks: its default character
    };
    // The failure message prints the code point as a number.
    for (const Case& c : cases)
        EXPECT_EQ(WideToChar(c.in), c.out) << int(c.in);
}
