/*
 * Holds the single application object, its message loop and the helpers that keep windows
 * answering during long work. Run shows the main form, then waits on GetMessageW and passes each
 * message first to the root form's key hooks (PreviewKey, then DialogKey), then to dialog
 * navigation, and only then to normal translation and dispatch. ProcessMessages drains the queue
 * without waiting and stamps the time, which ProcessMessagesEvery reads to skip calls that come
 * too soon. Terminate only posts WM_QUIT; terminated_ is set once one of the loops meets that
 * message.
 */
#include "ui/Application.h"

#include "rtl/FileUtils.h"
#include "ui/Form.h"

#include <commctrl.h>

namespace {

TApplication g_application;

} // namespace

TApplication* Application = &g_application;

TApplication::TApplication()
{
    // The program file's name without its extension, e.g. "update.exe" gives "update".
    Title = ChangeFileExt(ExtractFileName(ExeName()), "");
}

TApplication::~TApplication() = default;

AnsiString TApplication::ExeName() const { return ModuleFileName(); }

void TApplication::Initialize()
{
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    terminated_ = false;
}

void TApplication::Run()
{
    if (MainForm) {
        MainForm->ShowInTaskBar = MainFormOnTaskBar;
        MainForm->Show();
    }
    MSG msg;
    while (!terminated_) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW returns 0 for WM_QUIT and -1 on failure; both end the loop.
        if (got <= 0) {
            terminated_ = true;
            break;
        }
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        // A key taken by the form's hooks is neither translated nor dispatched.
        if (auto* form = dynamic_cast<TForm*>(root ? TControl::FromHandle(root) : nullptr); form && (form->PreviewKey(msg) || form->DialogKey(msg)))
            continue;
        if (root && TControl::FromHandle(root) && IsDialogMessageW(root, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void TApplication::ProcessMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    pumpedAt_ = GetTickCount();
}

void TApplication::ProcessMessagesEvery(DWORD intervalMs)
{
    // Unsigned subtraction stays right across the tick counter's wrap to zero.
    if (GetTickCount() - pumpedAt_ >= intervalMs)
        ProcessMessages();
}

void TApplication::WaitProcessingMessages(DWORD ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        ProcessMessages();
        const DWORD passed = GetTickCount() - start;
        if (passed >= ms || terminated_)
            return;
        // Sleeps until input arrives or the rest of the time runs out, e.g. ms 1000 and 300 passed
        // waits at most 700.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - passed, QS_ALLINPUT);
    }
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::DestroyForms()
{
    // Cleared first so MainForm never points at a destroyed form.
    MainForm = nullptr;
    while (ComponentCount() > 0)
        DestroyLast();
}

void TApplication::ShowException(const std::exception* e)
{
    if (OnException) {
        OnException(e);
        return;
    }
    AnsiString text = e ? AnsiString(e->what()) : AnsiString();
    HWND owner = GetActiveWindow();
    MessageBoxW(owner, ToWide(text).c_str(), ToWide(Title).c_str(), MB_OK | MB_ICONERROR);
}

void ReportCallbackException(const std::exception* e) { Application->ShowException(e); }
