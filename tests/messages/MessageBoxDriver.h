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
