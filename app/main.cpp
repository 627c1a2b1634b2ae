// The updater's entry: the application, its log window (which runs the
// update at its first activation) and the message loop.
#include "rtl/Exception.h"
#include "ui/Application.h"
#include "updater/destination/Useldstqir.h"
#include "updater/logwindow/uMain.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        FLog = &Application->CreateForm<TFLog>();
        Frm_SelDst = &Application->CreateForm<TFrm_SelDst>();
        Application->Run();
        Application->DestroyForms();
    } catch (const std::exception& e) {
        Application->ShowException(&e);
    } catch (...) {
        Application->ShowException(nullptr);
    }
    return 0;
}
