#pragma once
// Drives the dialogs the calling thread shows (the common file dialogs and
// the message boxes over them) from a thread of its own, as a person would:
// each step waits for an enabled dialog of that caption, acts on it
// through its own messages (typing into the name box, pressing a button)
// and waits until that dialog is closed or covered by the next one. A
// dialog still open when the steps are over is cancelled after 3 s.
#include "WindowDriver.h"
#include "rtl/AnsiString.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include <windows.h>

class DialogScript {
public:
    using Action = std::function<void(HWND dialog)>;
    struct Step {
        AnsiString Caption;
        Action Act;
    };
    explicit DialogScript(std::vector<Step> steps);
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // How many steps found their dialog (the rest timed out or never came).
    int StepsDone() const { return done_; }
    // Dialogs still open after the steps, cancelled by the script.
    int Unexpected() const { return unexpected_; }

private:
    void Run();

    const DWORD thread_;
    std::vector<Step> steps_;
    std::atomic<int> done_{0};
    std::atomic<int> unexpected_{0};
    std::atomic<bool> stop_{false};
    std::thread runner_;
};

// What the driver does in a file dialog (window: the dialog itself).
void TypeFileName(HWND dialog, const AnsiString& text);
// Posted, as a click: the press may open a modal box of its own.
void PressOk(HWND dialog);
void PressCancel(HWND dialog);
// The folder the dialog shows.
AnsiString DialogFolder(HWND dialog);
// Types the folder into the name box and presses OK, then waits until the
// dialog shows it; false when it never did.
bool GoToFolder(HWND dialog, const AnsiString& folder);
// The names in the dialog's file list, in its order.
std::vector<AnsiString> ListedNames(HWND dialog);
// Presses a message box's button by its identifier (IDOK, IDYES, IDNO).
void AnswerBox(HWND box, int id);
