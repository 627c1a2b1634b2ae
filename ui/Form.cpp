/*
 * Makes a top-level window behave like a dialog: creation from border style, position and client
 * size; showing and a modal loop; focus; closing; and keyboard routing. EnsureHandle creates the
 * window on first need and is called by FinishCreate, Show and ShowModal; until then client size
 * and window state wait in fields and are applied once the window exists. ShowModal runs its own
 * message loop that gives PreviewKey and DialogKey the first look at each message, then
 * IsDialogMessageW. WndProc turns closing, activation, focus and command messages into the form's
 * events and buttons.
 */
#include "ui/Form.h"

#include "rtl/SysError.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/MainMenu.h"
#include "ui/Screen.h"
#include "ui/TabWalk.h"

#include <algorithm>
#include <utility>
#include <vector>

// The form starts hidden whatever the arguments say; Show or ShowModal makes it visible.
TForm::TForm(TComponent* owner, const TFormArgs& args)
    : TControl(owner, {.Name = args.Name, .Left = args.Left, .Top = args.Top, .Caption = args.Caption,
                       .Visible = false}),
      BorderStyle(args.BorderStyle), Position(args.Position)
{
    SetParentFont(false);
    if (args.ClientWidth > 0 || args.ClientHeight > 0)
        SetClientSize(args.ClientWidth, args.ClientHeight);
    TScreen::Instance().AddForm(this);
}

TForm::~TForm()
{
    TScreen::Instance().RemoveForm(this);
    // The window goes while this is still a form, so OnDestroy sees it whole.
    DestroyHandle();
}

void TForm::SetClientSize(int width, int height)
{
    // Kept without a window too, so EnsureHandle can turn it into an outer size at creation.
    clientWidth_ = width;
    clientHeight_ = height;
    if (!HandleAllocated())
        return;
    RECT rc{0, 0, width, height};
    // AdjustWindowRectEx grows the client rectangle by the frame, caption and menu bar of the
    // current styles, giving the outer size that SetBounds takes.
    AdjustWindowRectEx(&rc, GetWindowLongW(Handle(), GWL_STYLE), GetMenu(Handle()) != nullptr,
                       GetWindowLongW(Handle(), GWL_EXSTYLE));
    SetBounds(Left(), Top(), rc.right - rc.left, rc.bottom - rc.top);
}

void TForm::ScaleBy(int m, int d)
{
    // A factor of m/m changes nothing, and a d of 0 is refused.
    if (m == d || d == 0)
        return;
    ScaleChildren(m, d);
    ScaleOwnFont(m, d);
    if (!HandleAllocated() && clientWidth_ <= 0 && clientHeight_ <= 0) {
        // No client size given: the outer size is all there is.
        SetBounds(Left(), Top(), MulDiv(Width(), m, d), MulDiv(Height(), m, d));
        return;
    }
    // With a window the live client size is scaled, without one the stored size: a client width of
    // 400 at 120/96 becomes MulDiv(400, 120, 96) = 500.
    const int width = HandleAllocated() ? ClientWidth() : clientWidth_;
    const int height = HandleAllocated() ? ClientHeight() : clientHeight_;
    SetClientSize(MulDiv(width, m, d), MulDiv(height, m, d));
    // A screen-centred form is centred again for its new outer size.
    if (HandleAllocated() && Position == poScreenCenter) {
        const POINT at = InitialPosition(Width(), Height());
        SetBounds(at.x, at.y, Width(), Height());
    }
    Realign();
}

void TForm::EnsureHandle()
{
    if (HandleAllocated())
        return;
    // WS_CLIPCHILDREN keeps the form's own painting off its child controls.
    DWORD style = WS_CLIPCHILDREN;
    DWORD ex = 0;
    // Every style adds WS_EX_CONTROLPARENT, so the dialog manager's Tab and arrow walking steps
    // into child containers.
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
    case bsToolWindow:
        style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
        ex |= WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
        break;
    case bsSizeToolWin:
        style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
        ex |= WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
        break;
    default:
        style |= WS_OVERLAPPEDWINDOW;
        ex |= WS_EX_CONTROLPARENT;
        break;
    }
    if (ShowInTaskBar)
        ex |= WS_EX_APPWINDOW;
    TMainMenu* menu = nullptr;
    // The first TMainMenu among the owned components becomes the menu bar, and its bar counts in
    // the outer size below.
    for (int i = 0; i < ComponentCount() && !menu; ++i)
        menu = dynamic_cast<TMainMenu*>(Components(i));
    if (FormStyle == fsStayOnTop)
        ex |= WS_EX_TOPMOST;
    int w = Width(), h = Height();
    // A client size, when set, decides the outer size over Width and Height.
    if (clientWidth_ > 0 || clientHeight_ > 0) {
        RECT rc{0, 0, clientWidth_, clientHeight_};
        AdjustWindowRectEx(&rc, style, menu != nullptr, ex);
        w = rc.right - rc.left;
        h = rc.bottom - rc.top;
    }
    const POINT at = InitialPosition(w, h);
    HWND owner = nullptr;
    // The popup parent, if set, owns the window, else the main form unless this is the main form;
    // an owned window stays above its owner.
    if (PopupParent && PopupParent != this)
        owner = PopupParent->Handle();
    else if (Application && Application->MainForm && Application->MainForm != this)
        owner = Application->MainForm->Handle();
    WideString caption = ToWide(Caption());
    // Set first: the creation messages already go to the class's own procedure.
    ownClass_ = true;
    // A refusal that Windows gives no reason for must not show an earlier
    // call's.
    SetLastError(ERROR_SUCCESS);
    // The TControl pointer goes into the creation data that WM_NCCREATE and WM_CREATE carry.
    HWND hwnd = CreateWindowExW(ex, ContainerClassName(), caption.c_str(), style, at.x, at.y, w, h, owner,
                                menu ? menu->Items().Handle() : nullptr,
                                GetModuleHandleW(nullptr), static_cast<TControl*>(this));
    // Creation failure throws with the last OS error and the caption in the text.
    if (!hwnd)
        RaiseLastOSError("Cannot create the window \"" + Caption() + "\"");
    // The outer size the client size gave: what a form reads before it is shown.
    ReadBoundsFromWindow();
    if (menu)
        menu->AttachTo(hwnd);
    // FALSE: no redraw, since the window is not shown yet.
    SendMessageW(hwnd, WM_SETFONT, WPARAM(Font().Handle()), FALSE);
    CreateChildHandles();
}

POINT TForm::InitialPosition(int width, int height) const
{
    RECT area{Left(), Top(), Left() + width, Top() + height};
    const TForm* over = nullptr;
    switch (Position) {
    case poDesigned:
        // poDesigned keeps Left and Top unchanged.
        return POINT{Left(), Top()};
    case poScreenCenter:
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        break;
    case poDesktopCenter:
        area.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        area.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        area.right = area.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
        area.bottom = area.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
        break;
    case poOwnerFormCenter:
        over = dynamic_cast<const TForm*>(Owner());
        [[fallthrough]];
    case poMainFormCenter:
        if (!over && Application)
            over = Application->MainForm;
        // With no other form to centre over, or one without a window, the primary screen is used.
        if (over && over != this && over->HandleAllocated())
            GetWindowRect(over->Handle(), &area);
        else
            area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        break;
    }
    // Centres the size on the chosen area: a 400x300 form on a 1920x1080 screen goes to (760,
    // 390).
    return POINT{(area.left + area.right) / 2 - width / 2, (area.top + area.bottom) / 2 - height / 2};
}

TWindowState TForm::WindowState() const
{
    // Before the window exists or while it is hidden, the state asked for is reported, not the
    // window's.
    if (!HandleAllocated() || !IsWindowVisible(Handle()))
        return stateToBe_;
    if (IsZoomed(Handle()))
        return wsMaximized;
    return IsIconic(Handle()) ? wsMinimized : wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    // A hidden form takes the state when it is shown.
    stateToBe_ = state;
    if (HandleAllocated() && IsWindowVisible(Handle()))
        ApplyWindowState();
}

void TForm::ApplyWindowState()
{
    // The pending state is consumed and reset to wsNormal, so it is applied only once.
    const TWindowState state = std::exchange(stateToBe_, wsNormal);
    ShowWindow(Handle(), state == wsMaximized ? SW_MAXIMIZE : state == wsMinimized ? SW_MINIMIZE : SW_RESTORE);
}

void TForm::FinishCreate()
{
    EnsureHandle();
    // Loaded runs for the form, then for each owned component still loading, once the window
    // exists; OnCreate comes last so its handler sees everything loaded.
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
    // A state set while hidden takes effect now that the form is visible.
    if (stateToBe_ != wsNormal)
        ApplyWindowState();
    SetForegroundWindow(Handle());
    FocusOnShow();
}

HWND TForm::FocusTarget() const
{
    // A candidate must be a visible, enabled child of this form; the choice runs last focus,
    // ActiveControl, DefaultButton, first tab stop, and is null when none qualifies.
    auto can = [this](HWND w) { return w && IsChild(Handle(), w) && IsWindowVisible(w) && IsWindowEnabled(w); };
    if (can(lastFocus_))
        return lastFocus_;
    if (ActiveControl && can(ActiveControl->Handle()))
        return ActiveControl->Handle();
    if (DefaultButton && can(DefaultButton->Handle()))
        return DefaultButton->Handle();
    const HWND first = NextTabStop(Handle(), nullptr, false);
    return can(first) ? first : nullptr;
}

void TForm::FocusOnShow()
{
    // ActiveControl wins even over a control focused before the form showed.
    if (ActiveControl && ActiveControl->Visible() && ActiveControl->Enabled()) {
        ActiveControl->SetFocus();
        return;
    }
    // A control the caller focused before the form showed keeps the focus.
    const HWND focus = GetFocus();
    if (focus && IsChild(Handle(), focus) && IsWindowVisible(focus))
        return;
    if (const HWND target = FocusTarget())
        ::SetFocus(target);
}

void TForm::FocusDialogControl(HWND control)
{
    // An edit reached by Tab has its text selected, as in a dialog.
    if (DialogCode(control) & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
    ::SetFocus(control);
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

bool TForm::PreviewKey(const MSG& msg)
{
    // Only key presses on child windows of a form with KeyPreview and an OnKeyDown handler are
    // previewed.
    if (!KeyPreview || !OnKeyDown || !HandleAllocated() || (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN))
        return false;
    // The form's own keys reach OnKeyDown through its window procedure.
    if (msg.hwnd == Handle() || !IsChild(Handle(), msg.hwnd))
        return false;
    WORD key = WORD(msg.wParam);
    OnKeyDown(*this, key, KeyboardShiftState());
    // A handler that sets key to 0 swallows the key; any other value lets it go on to the control.
    return key == 0;
}

// True when an Enter or Escape press has nobody to take it. Enter on a push button belongs to the
// button; otherwise the nearest form up the parent chain decides by whether it has a DefaultButton
// (Enter) or a CancelButton (Escape). With no form in the chain the key is unclaimed.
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
    // Each visible, enabled top-level window of this thread is collected and disabled, except this
    // form; the same list says what to enable again afterwards.
    EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, LPARAM(&disabled));
    for (HWND w : disabled)
        if (w != Handle())
            EnableWindow(w, FALSE);
    // modal_ makes WM_CLOSE set ModalResult instead of hiding or destroying.
    modal_ = true;
    ModalResult = mrNone;
    SetVisible(true);
    if (stateToBe_ != wsNormal)
        ApplyWindowState();
    SetForegroundWindow(Handle());
    FocusOnShow();
    // Posted, so OnModalShown runs from inside the modal loop once the form is up.
    if (Application && Application->OnModalShown)
        PostMessageW(Handle(), WM_QIR_MODALSHOWN, 0, 0);
    MSG msg;
    while (ModalResult == mrNone) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // When GetMessageW yields no message the quit is posted again so the outer loop ends too,
        // and the form counts as cancelled.
        if (got <= 0) {
            PostQuitMessage(int(msg.wParam));
            ModalResult = mrCancel;
            break;
        }
        // PreviewKey and DialogKey go before IsDialogMessageW, so the form's handler and its own
        // Tab and arrow handling come ahead of the system's.
        if (PreviewKey(msg) || DialogKey(msg))
            continue;
        if (!IsDialogMessageW(Handle(), &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // IsWindow skips windows destroyed while the form was up.
    for (HWND w : disabled)
        if (w != Handle() && IsWindow(w))
            EnableWindow(w, TRUE);
    modal_ = false;
    SetVisible(false);
    // The first collected window, if it still exists, is activated again.
    if (!disabled.empty() && IsWindow(disabled.front()))
        SetActiveWindow(disabled.front());
    return ModalResult;
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SHOWWINDOW:
        // OnShow fires on the first showing only.
        if (wParam && !shownOnce_) {
            shownOnce_ = true;
            if (OnShow)
                OnShow(*this);
        }
        // Hidden by the program: the next showing begins afresh.
        if (!wParam && lParam == 0)
            lastFocus_ = nullptr;
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            // The activated form moves to the front of TScreen's list.
            TScreen::Instance().BringToFront(this);
            // OnActivate is posted and runs through WM_QIR_ACTIVATE after activation has finished.
            if (OnActivate)
                PostMessageW(Handle(), WM_QIR_ACTIVATE, 0, 0);
            // As a dialog: the keyboard goes back to the control that had
            // it (after a message shown over the form too), not to the form.
            const HWND focus = GetFocus();
            // A minimized form is left alone; returning 0 after setting the focus keeps the
            // default handling from giving the focus to the form itself.
            if (!IsIconic(Handle()) && !(focus && IsChild(Handle(), focus)))
                if (const HWND target = FocusTarget()) {
                    ::SetFocus(target);
                    return 0;
                }
        }
        break;
    case WM_SETFOCUS:
        // The form itself shows no focus: a control of it takes it.
        if (const HWND target = FocusTarget()) {
            ::SetFocus(target);
            return 0;
        }
        break;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // Maximums of 0 mean none, and the minimums apply last: with MinWidth 200 and MaxWidth 100
        // the width becomes 200.
        if (!(pos->flags & SWP_NOSIZE)) {
            const TSizeConstraints& c = Constraints;
            if (c.MaxWidth > 0)
                pos->cx = std::min(pos->cx, c.MaxWidth);
            if (c.MaxHeight > 0)
                pos->cy = std::min(pos->cy, c.MaxHeight);
            pos->cx = std::max(pos->cx, c.MinWidth);
            pos->cy = std::max(pos->cy, c.MinHeight);
        }
        break;
    }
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
        // A modal form defaults to hiding, any other to freeing; OnClose may change the action,
        // and caNone cancels the close.
        TCloseAction action = modal_ ? caHide : caFree;
        if (OnClose)
            OnClose(*this, action);
        if (action == caNone)
            return 0;
        // A modal form is neither hidden nor freed here: the ModalResult ends ShowModal's loop,
        // which hides it.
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
        // TRUE grants the request, as WM_DEVICECHANGE expects.
        return TRUE;
    case WM_NEXTDLGCTL: {
        // As a dialog answers it: the control named, or the next (previous)
        // one in tab order from the focus.
        const HWND focus = GetFocus();
        const HWND from = focus && IsChild(Handle(), focus) ? focus : nullptr;
        // A nonzero low word of lParam means wParam is the control's handle; otherwise a nonzero
        // wParam steps backwards.
        const HWND next = LOWORD(lParam) ? HWND(wParam) : NextTabStop(Handle(), from, wParam != 0);
        if (next && IsChild(Handle(), next))
            FocusDialogControl(next);
        return 0;
    }
    case DM_GETDEFID:
        // The default button's control ID with DC_HASDEFID, as a dialog answers; 0 means none.
        if (DefaultButton && DefaultButton->HandleAllocated())
            return MAKELRESULT(GetDlgCtrlID(DefaultButton->Handle()), DC_HASDEFID);
        return 0;
    case WM_COMMAND:
        // lParam 0 with notification 0 is a menu command; an accelerator's notification is 1.
        if (lParam == 0 && HIWORD(wParam) == 0 && GetMenu(Handle())) {
            // A menu command: its entry holds the item.
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_DATA;
            // The item data is taken to be the TMenuItem that made the entry.
            if (GetMenuItemInfoW(GetMenu(Handle()), LOWORD(wParam), FALSE, &info) && info.dwItemData) {
                reinterpret_cast<TMenuItem*>(info.dwItemData)->Click();
                return 0;
            }
        }
        // IDOK and IDCANCEL from no control, or from a window that is no TControl, press the
        // form's default or cancel button when it is enabled.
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
        // The menu bar belongs to its menu component, not to the window.
        if (GetMenu(Handle()))
            SetMenu(Handle(), nullptr);
        // destroyed_ keeps OnDestroy to one call.
        if (!destroyed_) {
            destroyed_ = true;
            if (OnDestroy)
                OnDestroy(*this);
        }
        // Destroying the main form ends the application's message loop.
        if (Application && Application->MainForm == this)
            PostQuitMessage(0);
        break;
    }
    return TControl::WndProc(msg, wParam, lParam);
}
