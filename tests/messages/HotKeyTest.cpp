// Hot keys stored as text and their key codes, the short-cut texts of the
// window layer, the list of offered hot keys, and keys pressed through the
// input queue into a real window.
#include "EditWindow.h"
#include "Screenshot.h"
#include "messages/Uhotkey.h"
#include "messages/Ukeycode.h"
#include "rtl/StrUtils.h"
#include "ui/ShortCut.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

// The cases expect 256 for Alt, 512 for Ctrl and 1024 for Shift added to the virtual-key code; for
// example "Alt+Ctrl+F2" gives 256 + 512 + 0x71 = 881.
TEST(HotKey, ATextGivesTheCodeOfItsKeyEvent)
{
    struct Case { const char* text; uint16_t code; };
    const Case cases[] = {
        {"Alt+Ctrl+F2", 256 + 512 + 0x71},
        {"F2", 0x71},
        {"Shift+A", 1024 + 0x41},
        {"Alt+Ctrl+Shift+F5", 256 + 512 + 1024 + 0x74},
        {"Ctrl+Alt+Esc", 512 + 256 + 27},
        {"Ctrl+Shift+X", 512 + 1024 + 'X'},
        {"Shift+0", 1024 + '0'},
        {"Enter", 13}, {"Del", 46}, {"Ins", 45}, {"Esc", 27},
        {"Ctrl+a", 512 + 'A'},      // key names in any case
        {"ctrl+F2", 0x71},          // modifiers only as written
        {"Win+F2", 0x71},           // an unknown modifier counts nothing
        {"Ctrl+Nokey", 512},        // an unknown key counts 0
        {"Alt+Shift+", 256 + 1024}, // no key piece
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetKodKey(c.text), c.code) << c.text;

    // A stored hot key meets the key event that presses it.
    EXPECT_EQ(GetKodKey("Alt+Ctrl+F2"), TransKey(VK_F2, {ssCtrl, ssAlt}));
    // GetKodKey and TransKey must agree on the same key: Shift (1024) plus 'Z' (90) is 1114 on
    // both sides.
    EXPECT_EQ(GetKodKey("Shift+Z"), TransKey('Z', {ssShift}));
}

// TextToShortCut accepts modifiers in any order and case, and ShortCutToText writes them back as
// Ctrl, Alt, Shift. A text it cannot read gives scNone, whose text is empty.
TEST(HotKey, ShortCutTextsGoBothWays)
{
    struct Case { const char* text; TShortCut shortCut; const char* back; };
    const Case cases[] = {
        {"Alt+Ctrl+Esc", TShortCut(scCtrl | scAlt | VK_ESCAPE), "Ctrl+Alt+Esc"},
        {"Alt+Shift+F2", TShortCut(scAlt | scShift | VK_F2), "Alt+Shift+F2"},
        {"shift+CTRL+a", TShortCut(scShift | scCtrl | 'A'), "Ctrl+Shift+A"},
        {"F12", VK_F12, "F12"},
        {"PgDn", VK_NEXT, "PgDn"},
        {"Ctrl+Enter", TShortCut(scCtrl | VK_RETURN), "Ctrl+Enter"},
        {"Ctrl+7", TShortCut(scCtrl | '7'), "Ctrl+7"},
        {"Ctrl+", scNone, ""},
        {"F13", scNone, ""},
        {"", scNone, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToShortCut(c.text), c.shortCut) << c.text;
        EXPECT_EQ(ShortCutToText(c.shortCut), c.back) << c.text;
    }
    uint16_t key = 0;
    TShiftState shift;
    // ShortCutToKey splits a short cut back into its virtual key and its shift state.
    ShortCutToKey(TShortCut(scAlt | scShift | VK_F5), key, shift);
    EXPECT_EQ(key, VK_F5);
    EXPECT_EQ(shift, (TShiftState{ssAlt, ssShift}));
    // The mouse member ssLeft adds nothing to the short cut that ShortCut builds.
    EXPECT_EQ(ShortCut(VK_F5, {ssAlt, ssShift, ssLeft}), TShortCut(scAlt | scShift | VK_F5));
}

TEST(HotKey, TheOfferedListHoldsNinetyEightDistinctKeysSorted)
{
    std::unique_ptr<TStringList> list = CreateListAllHotKey();
    ASSERT_EQ(list->Count(), 98);
    std::set<uint16_t> codes;
    for (int i = 0; i < list->Count(); ++i) {
        const AnsiString& name = (*list)[i];
        uint16_t code = GetKodKey(name);
        // A nonzero low byte means the entry names a real key and not only modifiers.
        EXPECT_NE(code & 0xFF, 0) << name;
        codes.insert(code);
        if (i > 0) {
            // Upper-cased neighbours are compared, so the order ignores case, and EXPECT_LE lets
            // equal neighbours pass.
            EXPECT_LE(AnsiUpperCase((*list)[i - 1]), AnsiUpperCase(name));
        }
    }
    // 98 distinct codes for 98 entries means no two names press the same key.
    EXPECT_EQ(codes.size(), 98u);
    EXPECT_GE(list->IndexOf("Ctrl+Alt+Esc"), 0);
    // The list spells this combination Ctrl+Alt, so the reversed spelling is not in it.
    EXPECT_LT(list->IndexOf("Alt+Ctrl+Esc"), 0);
    EXPECT_GE(list->IndexOf("Ctrl+Alt+F2"), 0);
    EXPECT_GE(list->IndexOf("Alt+Shift+F9"), 0);
    EXPECT_GE(list->IndexOf("Shift+Z"), 0);
    for (const char* absent : {"F1", "F10", "F11", "F12", "Shift+F1"})
        EXPECT_LT(list->IndexOf(absent), 0) << absent;
}

namespace {

// Keeps the count and size of one recorded call, with the key and flags of its first INPUT.
struct SentEvent {
    UINT count;
    int size;
    WORD key;
    DWORD flags;
};
std::vector<SentEvent> Sent;
UINT Accepted = 0; // how many calls the stand-in takes before it refuses

// Has the signature of SendInput and records only inputs[0] of each call. It returns 0 once
// Accepted is used up; otherwise it takes one from Accepted and returns count, as if every event
// had been inserted.
UINT WINAPI RecordInput(UINT count, LPINPUT inputs, int size)
{
    Sent.push_back({count, size, inputs[0].ki.wVk, inputs[0].ki.dwFlags});
    if (Accepted == 0)
        return 0;
    --Accepted;
    return count;
}

// While the scope lives, PressKeySendInput points at RecordInput, with an empty history and the
// given number of calls to accept. The destructor points it back at SendInput, so later tests send
// real input.
struct SendInputScope {
    explicit SendInputScope(UINT accepted)
    {
        Sent.clear();
        Accepted = accepted;
        PressKeySendInput = RecordInput;
    }
    ~SendInputScope() { PressKeySendInput = SendInput; }
};

} // namespace

TEST(PressKey, SendsKeyDownThenKeyUpWithTheRealSizeOfInput)
{
    // Two accepted calls are enough for a key-down and a key-up.
    SendInputScope scope(2);
    EXPECT_TRUE(PressKeyEx(VK_F5));
    ASSERT_EQ(Sent.size(), 2u);
    EXPECT_EQ(Sent[0].count, 1u);
    EXPECT_EQ(Sent[0].size, int(sizeof(INPUT)));
    EXPECT_EQ(Sent[0].key, VK_F5);
    EXPECT_EQ(Sent[0].flags, 0u);
    EXPECT_EQ(Sent[1].size, int(sizeof(INPUT)));
    EXPECT_EQ(Sent[1].key, VK_F5);
    EXPECT_EQ(Sent[1].flags, DWORD(KEYEVENTF_KEYUP));
}

TEST(PressKey, ARefusedEventIsReported)
{
    {
        // No call is accepted, so the key-down is refused, PressKeyEx returns false, and it makes
        // no second call.
        SendInputScope scope(0);
        EXPECT_FALSE(PressKeyEx('A'));
        EXPECT_EQ(Sent.size(), 1u); // no key-up for a key that never went down
    }
    {
        // The key-down is accepted and the key-up refused; PressKeyEx still reports false.
        SendInputScope scope(1);
        EXPECT_FALSE(PressKeyEx('A'));
        EXPECT_EQ(Sent.size(), 2u);
    }
}

TEST(PressKey, KeysReachTheFocusedFieldOfAWindow)
{
    EditWindow window("Keys", 1);
    TForm& form = window.form;
    TEdit& edit = window.edit;
    form.Show();
    // SendInput goes to the window that has the keyboard focus, so the form is brought to the
    // front and the edit must hold focus before any key is pressed.
    SetForegroundWindow(form.Handle());
    edit.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit.Handle(); }, 3000));

    // No Shift is held, so letters arrive in lower case; Backspace removes the 'r', which leaves
    // "qi5".
    for (uint16_t key : {uint16_t('Q'), uint16_t('I'), uint16_t('R'), uint16_t(VK_BACK), uint16_t('5')})
        ASSERT_TRUE(PressKeyEx(key)) << key;
    EXPECT_TRUE(PumpUntil([&] { return edit.Text() == "qi5"; }, 3000)) << edit.Text();
    SaveScreenshot(CaptureWindow(form.Handle()), "PressKeyEx");
}
