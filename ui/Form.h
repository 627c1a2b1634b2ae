#pragma once
// A top-level window built in code. Builders create the components in the
// order of the form's design and set their properties in that order, then
// call FinishCreate, which makes the windows, runs Loaded on every
// component and fires OnCreate.
#include "ui/Control.h"
#include "ui/MsgDlgTypes.h"

#include <functional>

// bsToolWindow and bsSizeToolWin: a small caption, no task-bar button.
enum TBorderStyle { bsSizeable, bsDialog, bsSingle, bsNone, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsStayOnTop };
// What closing does to a form: nothing, hide it, destroy its window (a
// modal form ends its loop and hides for anything but caNone).
enum TCloseAction { caNone, caHide, caFree, caMinimize };
// Where a form first appears: where it was designed, or centred on the
// screen, the desktop (all monitors), the main form or its owner form.
enum TPosition { poDesigned, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// Limits of a form's size; 0 is no limit.
struct TSizeConstraints {
    int MinWidth = 0, MinHeight = 0;
    int MaxWidth = 0, MaxHeight = 0;
};

class TButton;

// A form's creation arguments; a form is shown by Show or ShowModal.
struct TFormArgs {
    AnsiString Name;
    AnsiString Caption;
    int Left = 0, Top = 0;
    int ClientWidth = 0, ClientHeight = 0;
    TBorderStyle BorderStyle = bsSizeable;
    TPosition Position = poDesigned;
};

class TForm : public TControl {
public:
    using CreateArgs = TFormArgs;
    explicit TForm(TComponent* owner, const TFormArgs& args = {});
    ~TForm() override;

    using TCloseQueryEvent = std::function<void(TForm& sender, bool& canClose)>;
    using TCloseEvent = std::function<void(TForm& sender, TCloseAction& action)>;
    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnActivate; // posted after the window became active
    TNotifyEvent OnDestroy;
    TCloseQueryEvent OnCloseQuery;
    // After OnCloseQuery agreed; `action` comes in as caHide for a modal
    // form and caFree for another.
    TCloseEvent OnClose;

    TBorderStyle BorderStyle = bsSizeable;
    TFormStyle FormStyle = fsNormal;
    TPosition Position = poDesigned;
    bool ShowInTaskBar = false;
    // The form's OnKeyDown sees every key pressed in its controls first
    // (Enter and Escape too); setting the key to 0 keeps it from them.
    bool KeyPreview = false;
    // Called by the message loops for every message before it is dispatched:
    // true when the form's key preview took it.
    bool PreviewKey(const MSG& msg);
    // Called by the message loops after PreviewKey, before the system's
    // dialog keys: the keys that move the focus or press a control as in a
    // Windows dialog, which the form handles itself (Tab and Shift+Tab, the
    // arrows in a group past a picture or a label, the access letters of
    // buttons, check boxes and radio buttons); true when it took one.
    bool DialogKey(const MSG& msg);
    // Told by each control of the form that takes the focus: the form gives
    // it back to that control when it is active again, and the push button
    // Enter presses is drawn as the default (the focused push button, else
    // the form's default button).
    void ControlFocused(HWND control);
    // Kept by every change of size, the user's included.
    TSizeConstraints Constraints;

    // The name of the form's class, for code that tells kinds of forms apart.
    virtual AnsiString ClassName() const { return "TForm"; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);
    // The window the form belongs to and stays above; the main form when null.
    TForm* PopupParent = nullptr;
    // The control that takes the focus whenever the form is shown. Without
    // one, a control the caller (or the form's OnShow) focused keeps it,
    // else the default button or the first control in tab order takes it.
    TControl* ActiveControl = nullptr;

    void SetClientSize(int width, int height);
    // Scales the client area (a centred form stays centred) with what is on it.
    void ScaleBy(int m, int d) override;
    void FinishCreate();
    void Show();
    void Hide();
    // Asks OnCloseQuery; a modal form then ends its loop with mrCancel.
    void Close();
    int ShowModal();
    bool IsModal() const { return modal_; }

    TModalResult ModalResult = mrNone;
    // The buttons that Enter and Escape press.
    TButton* DefaultButton = nullptr;
    TButton* CancelButton = nullptr;

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void EnsureHandle();
    POINT InitialPosition(int width, int height) const;
    void ApplyWindowState();
    // The control that takes the focus when the form shows or becomes
    // active and none of its controls has it; null when none can.
    HWND FocusTarget() const;
    void FocusOnShow();
    // Gives a control the focus as the dialog keys do.
    void FocusDialogControl(HWND control);
    // Presses (or, when several share the letter, focuses) the control
    // whose caption's access letter is typed.
    bool AccessLetter(const MSG& msg);
    void MarkDefaultButton(HWND focus);
    HWND lastFocus_ = nullptr; // the control of the form that last had the focus
    bool CloseQuery();
    int clientWidth_ = 0, clientHeight_ = 0;
    bool modal_ = false;
    bool shownOnce_ = false;
    bool destroyed_ = false;
    TWindowState stateToBe_ = wsNormal; // until the window exists
};

// Enter or Escape that no button of the control's form takes: Enter when
// the form has no default button and the control (dialog code `code`) is no
// push button, Escape when it has no cancel button. Such keys go to the
// control itself instead of the dialog manager.
bool DialogKeyUnclaimed(const TControl& control, const MSG& msg, LRESULT code);

// Posted to a form itself: the activation handler runs outside WM_ACTIVATE,
// so a long run inside it never nests in the system's activation.
constexpr UINT WM_QIR_ACTIVATE = WM_APP + 1;
constexpr UINT WM_QIR_MODALSHOWN = WM_APP + 2;
