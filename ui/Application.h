#pragma once
// The application object: the forms it owns, the message loop, message
// processing inside long work, termination and the standard exception report.
#include "rtl/AnsiString.h"
#include "ui/Component.h"

#include <exception>
#include <functional>
#include <windows.h>

class TForm;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize();
    // The first form made becomes the main form; closing it ends the program.
    template <class T, class... Args>
    T& CreateForm(Args&&... args)
    {
        T& form = TComponent::Make<T>(*this, std::forward<Args>(args)...);
        if (!MainForm)
            MainForm = &form;
        return form;
    }
    void Run();
    void ProcessMessages();
    // Pumps the queue unless it was pumped less than intervalMs ago: for
    // loops that report every small step of their work.
    void ProcessMessagesEvery(DWORD intervalMs);
    // A pause of the work that keeps the windows answering: messages are
    // processed as they come until ms milliseconds have passed.
    void WaitProcessingMessages(DWORD ms);
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Deletes every form, last made first.
    void DestroyForms();

    // The framework's standard exception report (a message box).
    void ShowException(const std::exception* e);

    // The program's own file, with its folder.
    AnsiString ExeName() const;
    AnsiString Title;
    bool MainFormOnTaskBar = false;
    TForm* MainForm = nullptr;

    // Test hooks; no production path sets them. OnModalShown is called
    // inside the modal loop once a modal form is on screen.
    std::function<void(TForm&)> OnModalShown;
    std::function<void(const std::exception*)> OnException;

private:
    bool terminated_ = false;
    DWORD pumpedAt_ = 0;
};

extern TApplication* Application;

// Every callback from Windows ends here with what it caught.
void ReportCallbackException(const std::exception* e);
