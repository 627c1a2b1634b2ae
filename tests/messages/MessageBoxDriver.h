#pragma once
// Reading and answering the library's message box as a person would: the
// buttons on show, the check box, the caption, and the box's own fields
// that hold the text it draws.
#include "Screenshot.h"
#include "WindowDriver.h"
#include "messages/DMessages.h"
#include "ui/CheckBox.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <utility>
#include <vector>

// The push buttons a person sees (on panels too), left to right.
inline std::vector<AnsiString> VisibleButtons(HWND dialog)
{
    std::vector<HWND> all;
    EnumChildWindows(
        dialog,
        [](HWND h, LPARAM p) {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        LPARAM(&all));
    std::vector<std::pair<int, AnsiString>> found;
    for (HWND child : all) {
        wchar_t cls[32] = {};
        GetClassNameW(child, cls, 32);
        const LONG type = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
        if (lstrcmpiW(cls, L"Button") != 0 || !IsWindowVisible(child) || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON))
            continue;
        RECT r;
        GetWindowRect(child, &r);
        wchar_t text[128] = {};
        GetWindowTextW(child, text, 128);
        found.emplace_back(r.left, ToAnsi(text));
    }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<AnsiString> captions;
    for (auto& f : found)
        captions.push_back(f.second);
    return captions;
}

inline AnsiString WindowCaption(HWND hwnd)
{
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return ToAnsi(text);
}

// What a test reads of one box while it is on screen.
struct SeenBox {
    int Kind = -1;
    AnsiString Caption;
    std::vector<AnsiString> Buttons;
    AnsiString Text; // the message as drawn
    bool Centred = true;
    int LineCount = 0;
    bool AskShown = false;
    AnsiString AskCaption;
    RECT Client{};
    RECT Window{};
    int ControlTop = 0;
    TColor Colour = 0;
};

inline SeenBox ReadBox(TForm& form)
{
    auto& box = dynamic_cast<TDMessages&>(form);
    SeenBox seen;
    seen.Kind = box.Kind;
    seen.Caption = WindowCaption(box.Handle());
    seen.Buttons = VisibleButtons(box.Handle());
    seen.Text = box.MsgText;
    seen.Centred = box.bCenter;
    seen.LineCount = box.LineCount;
    seen.AskShown = IsWindowVisible(box.Ask->Handle());
    seen.AskCaption = WindowCaption(box.Ask->Handle());
    GetClientRect(box.Handle(), &seen.Client);
    GetWindowRect(box.Handle(), &seen.Window);
    seen.ControlTop = box.ControlTop->Top();
    seen.Colour = box.Color();
    return seen;
}
