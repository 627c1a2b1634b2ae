#include "ui/Form.h"

#include "rtl/SysError.h"
#include "ui/Application.h"
#include "ui/Button.h"

#include <vector>

TForm::TForm(TComponent* owner, const TFormArgs& args)
    : TControl(owner, {.Name = args.Name, .Left = args.Left, .Top = args.Top, .Caption = args.Caption,
                       .Visible = false}),
      BorderStyle(args.BorderStyle), Position(args.Position)
{
    SetParentFont(false);
    if (args.ClientWidth > 0 || args.ClientHeight > 0)
        SetClientSize(args.ClientWidth, args.ClientHeight);
}

TForm::~TForm()
{
    // The window goes while this is still a form, so OnDestroy sees it whole.
    DestroyHandle();
}

void TForm::SetClientSize(int width, int height)
{
    clientWidth_ = width;
    clientHeight_ = height;
    if (!HandleAllocated())
        return;
    RECT rc{0, 0, width, height};
    AdjustWindowRectEx(&rc, GetWindowLongW(Handle(), GWL_STYLE), FALSE, GetWindowLongW(Handle(), GWL_EXSTYLE));
    SetBounds(Left(), Top(), rc.right - rc.left, rc.bottom - rc.top);
}

void TForm::EnsureHandle()
{
    if (HandleAllocated())
        return;
    DWORD style = WS_CLIPCHILDREN;
    DWORD ex = 0;
    switch (BorderStyle) {
    case bsDialog:
        style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        ex |= WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
        break;
    case bsSingle:
        style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        ex |= WS_EX_CONTROLPARENT;
        break;
    case bsNone:
        style |= WS_POPUP;
        ex |= WS_EX_CONTROLPARENT;
        break;
    default:
        style |= WS_OVERLAPPEDWINDOW;
        ex |= WS_EX_CONTROLPARENT;
        break;
    }
    if (ShowInTaskBar)
        ex |= WS_EX_APPWINDOW;
    if (FormStyle == fsStayOnTop)
        ex |= WS_EX_TOPMOST;
    int w = Width(), h = Height();
    if (clientWidth_ > 0 || clientHeight_ > 0) {
        RECT rc{0, 0, clientWidth_, clientHeight_};
        AdjustWindowRectEx(&rc, style, FALSE, ex);
        w = rc.right - rc.left;
        h = rc.bottom - rc.top;
    }
    int x = Left(), y = Top();
    if (Position == poScreenCenter) {
        x = GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2;
        y = GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2;
    }
    HWND owner = nullptr;
    if (PopupParent && PopupParent != this)
        owner = PopupParent->Handle();
    else if (Application && Application->MainForm && Application->MainForm != this)
        owner = Application->MainForm->Handle();
    WideString caption = ToWide(Caption());
    // Set first: the creation messages already go to the class's own procedure.
    ownClass_ = true;
    HWND hwnd = CreateWindowExW(ex, ContainerClassName(), caption.c_str(), style, x, y, w, h, owner, nullptr,
                                GetModuleHandleW(nullptr), static_cast<TControl*>(this));
    if (!hwnd)
        RaiseLastOSError("Cannot create the window \"" + Caption() + "\"");
    SendMessageW(hwnd, WM_SETFONT, WPARAM(Font().Handle()), FALSE);
    CreateChildHandles();
}

void TForm::FinishCreate()
{
    EnsureHandle();
    if (Loading())
        Loaded();
    for (int i = 0; i < ComponentCount(); ++i)
        if (Components(i)->Loading())
            Components(i)->Loaded();
    if (OnCreate)
        OnCreate(*this);
}

void TForm::Show()
{
    EnsureHandle();
    SetVisible(true);
    SetForegroundWindow(Handle());
    FocusActiveControl();
}

void TForm::FocusActiveControl()
{
    if (ActiveControl && ActiveControl->Visible() && ActiveControl->Enabled())
        ActiveControl->SetFocus();
}

void TForm::Hide() { SetVisible(false); }

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(*this, canClose);
    return canClose;
}

void TForm::Close()
{
    if (HandleAllocated())
        SendMessageW(Handle(), WM_CLOSE, 0, 0);
}

namespace {

// Volumes arriving and going are told to top-level windows only; the
// controls inside that follow drives hear it from their form.
void ForwardDeviceChange(const TControl& parent, WPARAM wParam, LPARAM lParam)
{
    for (TControl* child : parent.Controls()) {
        if (child->HandleAllocated())
            SendMessageW(child->Handle(), WM_DEVICECHANGE, wParam, lParam);
        ForwardDeviceChange(*child, wParam, lParam);
    }
}

BOOL CALLBACK CollectEnabled(HWND hwnd, LPARAM lParam)
{
    if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd))
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
    return TRUE;
}

} // namespace

bool DialogKeyUnclaimed(const TControl& control, const MSG& msg, LRESULT code)
{
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE))
        return false;
    const bool enter = msg.wParam == VK_RETURN;
    if (enter && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
        return false;
    for (const TControl* c = &control; c; c = c->Parent())
        if (auto* form = dynamic_cast<const TForm*>(c))
            return enter ? !form->DefaultButton : !form->CancelButton;
    return true;
}

int TForm::ShowModal()
{
    EnsureHandle();
    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, LPARAM(&disabled));
    for (HWND w : disabled)
        if (w != Handle())
            EnableWindow(w, FALSE);
    modal_ = true;
    ModalResult = mrNone;
    SetVisible(true);
    SetForegroundWindow(Handle());
    if (ActiveControl)
        FocusActiveControl();
    else if (DefaultButton)
        DefaultButton->SetFocus();
    if (Application && Application->OnModalShown)
        PostMessageW(Handle(), WM_QIR_MODALSHOWN, 0, 0);
    MSG msg;
    while (ModalResult == mrNone) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            PostQuitMessage(int(msg.wParam));
            ModalResult = mrCancel;
            break;
        }
        if (!IsDialogMessageW(Handle(), &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    for (HWND w : disabled)
        if (w != Handle() && IsWindow(w))
            EnableWindow(w, TRUE);
    modal_ = false;
    SetVisible(false);
    if (!disabled.empty() && IsWindow(disabled.front()))
        SetActiveWindow(disabled.front());
    return ModalResult;
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SHOWWINDOW:
        if (wParam && !shownOnce_) {
            shownOnce_ = true;
            if (OnShow)
                OnShow(*this);
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && OnActivate)
            PostMessageW(Handle(), WM_QIR_ACTIVATE, 0, 0);
        break;
    case WM_QIR_ACTIVATE:
        if (OnActivate)
            OnActivate(*this);
        return 0;
    case WM_QIR_MODALSHOWN:
        if (Application && Application->OnModalShown)
            Application->OnModalShown(*this);
        return 0;
    case WM_CLOSE: {
        if (!CloseQuery())
            return 0;
        TCloseAction action = modal_ ? caHide : caFree;
        if (OnClose)
            OnClose(*this, action);
        if (action == caNone)
            return 0;
        if (modal_) {
            ModalResult = mrCancel;
            return 0;
        }
        switch (action) {
        case caHide: Hide(); break;
        case caMinimize: ShowWindow(Handle(), SW_MINIMIZE); break;
        default: DestroyWindow(Handle()); break;
        }
        return 0;
    }
    case WM_DEVICECHANGE:
        ForwardDeviceChange(*this, wParam, lParam);
        return TRUE;
    case DM_GETDEFID:
        if (DefaultButton && DefaultButton->HandleAllocated())
            return MAKELRESULT(GetDlgCtrlID(DefaultButton->Handle()), DC_HASDEFID);
        return 0;
    case WM_COMMAND:
        if (lParam == 0 || !TControl::FromHandle(HWND(lParam))) {
            if (LOWORD(wParam) == IDCANCEL && CancelButton && CancelButton->Enabled()) {
                CancelButton->Click();
                return 0;
            }
            if (LOWORD(wParam) == IDOK && DefaultButton && DefaultButton->Enabled()) {
                DefaultButton->Click();
                return 0;
            }
        }
        break;
    case WM_DESTROY:
        if (!destroyed_) {
            destroyed_ = true;
            if (OnDestroy)
                OnDestroy(*this);
        }
        if (Application && Application->MainForm == this)
            PostQuitMessage(0);
        break;
    }
    return TControl::WndProc(msg, wParam, lParam);
}
