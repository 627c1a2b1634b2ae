/*
 * Finds and reads the child windows of a dialog, presses its buttons and keys by posting messages,
 * and pumps this thread's messages while waiting. ReadDialog gathers the caption, static texts,
 * icon and default button into a SeenDialog. DialogAnswerer hooks Application->OnModalShown, so
 * each modal form shown is read, recorded and handed to the next queued answer, or cancelled when
 * none is left. Clicks and keys are posted, not sent, so a modal loop can handle them after the
 * call has returned.
 */
#include "WindowDriver.h"

#include "Screenshot.h"
#include "rtl/StrUtils.h"
#include "ui/Application.h"

#include <algorithm>
#include <cstring>

AnsiString WindowClass(HWND hwnd)
{
    wchar_t name[64] = {};
    // Class names longer than 63 characters are cut off.
    GetClassNameW(hwnd, name, 64);
    return ToAnsi(name);
}

namespace {

AnsiString TextOf(HWND hwnd)
{
    int n = GetWindowTextLengthW(hwnd);
    // One extra character is kept for the terminator that GetWindowTextW writes, and dropped
    // afterwards.
    std::wstring text(size_t(n) + 1, L'\0');
    GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(size_t(n));
    return ToAnsi(text);
}

} // namespace

std::vector<HWND> ChildWindows(HWND parent)
{
    std::vector<HWND> list;
    // EnumChildWindows visits descendants at every depth, not only direct children.
    EnumChildWindows(
        parent,
        [](HWND h, LPARAM p) {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        LPARAM(&list));
    return list;
}


std::vector<AnsiString> VisibleButtons(HWND dialog)
{
    std::vector<std::pair<int, AnsiString>> found;
    for (HWND child : ChildWindows(dialog)) {
        // BS_TYPEMASK leaves out check boxes, radio buttons and group boxes, which share the
        // Button class.
        const LONG type = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
        if (!SameText(WindowClass(child), "Button") || !IsWindowVisible(child) ||
            (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON))
            continue;
        RECT r;
        GetWindowRect(child, &r);
        found.emplace_back(r.left, TextOf(child));
    }
    // Sorting by left screen edge makes the captions read left to right.
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<AnsiString> captions;
    for (auto& f : found)
        captions.push_back(f.second);
    return captions;
}

AnsiString WindowCaption(HWND hwnd) { return TextOf(hwnd); }

TForm& TestForm(TComponent& owner, const AnsiString& caption, int slot, int clientWidth, int clientHeight)
{
    const POINT spot = QuietScreenSpot(slot);
    return TComponent::Make<TForm>(owner, {.Caption = caption, .Left = spot.x, .Top = spot.y, .ClientWidth = clientWidth,
                                           .ClientHeight = clientHeight, .BorderStyle = bsDialog});
}

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs)
{
    DWORD start = GetTickCount();
    while (!pred()) {
        // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap.
        if (int(GetTickCount() - start) > timeoutMs)
            return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                continue; // a test's program "ends" without ending the test
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(1);
    }
    return true;
}

void PumpFor(int ms)
{
    DWORD start = GetTickCount();
    PumpUntil([&] { return int(GetTickCount() - start) >= ms; }, ms + 1000);
}

SeenDialog ReadDialog(HWND dialog)
{
    SeenDialog seen;
    seen.Caption = TextOf(dialog);
    GetClientRect(dialog, &seen.ClientRect);
    std::vector<std::pair<int, AnsiString>> buttons;
    for (HWND child : ChildWindows(dialog)) {
        AnsiString cls = WindowClass(child);
        if (SameText(cls, "Button")) {
            RECT r;
            GetWindowRect(child, &r);
            buttons.emplace_back(r.left, TextOf(child));
            if (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
                seen.DefaultButton = TextOf(child);
        } else if (SameText(cls, "Static")) {
            // Icon statics set HasIcon and add nothing to the text.
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                seen.HasIcon = true;
                continue;
            }
            if (!seen.Text.empty())
                seen.Text += "\n";
            seen.Text += TextOf(child);
            GetWindowRect(child, &seen.TextRect);
            // TextRect ends up as the last text static's rectangle, mapped into the dialog's
            // client coordinates.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&seen.TextRect), 2);
        }
    }
    std::sort(buttons.begin(), buttons.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& b : buttons)
        seen.Buttons.push_back(b.second);
    return seen;
}

HWND FindButton(HWND dialog, const AnsiString& caption)
{
    for (HWND child : ChildWindows(dialog))
        if (SameText(WindowClass(child), "Button") && TextOf(child) == caption)
            return child;
    return nullptr;
}

bool ClickButton(HWND dialog, const AnsiString& caption)
{
    HWND button = FindButton(dialog, caption);
    if (!button)
        return false;
    // The call returns once the click is posted; true means the button was found, not that the
    // click was handled.
    PostMessageW(button, BM_CLICK, 0, 0);
    return true;
}

void PressKey(HWND dialog, WORD vk)
{
    // GetFocus sees only this thread's focus; when that is outside the dialog, the keys go to the
    // dialog itself.
    HWND target = GetFocus();
    if (!target || GetAncestor(target, GA_ROOT) != dialog)
        target = dialog;
    PostMessageW(target, WM_KEYDOWN, vk, 1);
    // This lParam marks a release: repeat count 1, key previously down, transition up.
    PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
}

void HoldModifiers(const BYTE state[256], TShiftState mods, BYTE held[256])
{
    memcpy(held, state, 256);
    if (mods.Contains(ssCtrl))
        held[VK_CONTROL] = 0x80;
    if (mods.Contains(ssShift))
        held[VK_SHIFT] = 0x80;
    if (mods.Contains(ssAlt))
        held[VK_MENU] = 0x80;
}

void PressKeyHeld(HWND target, WORD vk, TShiftState mods)
{
    BYTE state[256], held[256];
    GetKeyboardState(state);
    HoldModifiers(state, mods, held);
    SetKeyboardState(held);
    PostMessageW(target, WM_KEYDOWN, vk, 1);
    PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
    // Keys posted to this thread's windows are handled during this pump while the faked modifiers
    // are in place; restoring the state earlier would let them see the real one.
    PumpFor(60);
    SetKeyboardState(state);
}

DialogAnswerer::DialogAnswerer()
{
    Application->OnModalShown = [this](TForm& form) {
        SeenDialog seen = ReadDialog(form.Handle());
        Seen.push_back(seen);
        // With no answer queued, the dialog is counted in Unexpected and closed with mrCancel.
        if (answers_.empty()) {
            ++Unexpected;
            form.ModalResult = mrCancel;
            return;
        }
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        answer(form, seen);
    };
}

// Only one answerer can be active at a time: the constructor replaces any earlier hook and the
// destructor clears it.
DialogAnswerer::~DialogAnswerer() { Application->OnModalShown = nullptr; }

DialogAnswerer& DialogAnswerer::Then(Answer answer)
{
    answers_.push_back(std::move(answer));
    return *this;
}

DialogAnswerer& DialogAnswerer::ThenClick(const AnsiString& caption)
{
    return Then([caption](TForm& form, const SeenDialog&) { ClickButton(form.Handle(), caption); });
}

DialogAnswerer& DialogAnswerer::ThenKey(WORD vk)
{
    return Then([vk](TForm& form, const SeenDialog&) { PressKey(form.Handle(), vk); });
}
