#pragma once
// A windowed control: one Win32 window and the object behind it. The object
// that made the window destroys it. Every window of ours, of our own class
// or of a system class, is subclassed with the object as the subclass's
// reference data: that is how a window finds its object (FromHandle).
// Containers reflect the notices of their children (WM_COMMAND, WM_NOTIFY,
// WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOR*) back to the child's object, so
// every control handles its own.
#include "rtl/AnsiString.h"
#include "ui/Colors.h"
#include "ui/Component.h"
#include "ui/Font.h"
#include "ui/ShiftState.h"

#include <functional>
#include <vector>
#include <windows.h>

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TNotifyEvent = std::function<void(class TControl& sender)>;
// A key pressed in a control: the handler may change the key, or set it to
// 0 so that the control never sees it.
using TKeyEvent = std::function<void(TControl& sender, WORD& key, TShiftState shift)>;
// A character typed in a control (code page 1251); 0 drops it.
using TKeyPressEvent = std::function<void(TControl& sender, char& key)>;

// Where a control stands and what it shows when it is made, and its parent:
// the window is made as soon as the control is whole (TComponent::Make) and
// the parent has a window. Every control takes these, inside its own
// creation arguments. A builder that follows a form's resource sets the
// properties one by one instead, in the resource's order.
struct TControlArgs {
    TControl* Parent = nullptr;
    AnsiString Name;
    int Left = 0, Top = 0, Width = 0, Height = 0; // no size: the control's own default
    AnsiString Caption;
    TAlign Align = alNone;
    bool Visible = true;
    bool Enabled = true;
};

struct CreateParamsW {
    const wchar_t* ClassName = nullptr; // nullptr: the layer's own container class
    DWORD Style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD ExStyle = 0;
};

class TControl : public TComponent {
public:
    using CreateArgs = TControlArgs;
    explicit TControl(TComponent* owner, const TControlArgs& args = {});
    ~TControl() override;

    HWND Handle() const { return hwnd_; }
    bool HandleAllocated() const { return hwnd_ != nullptr; }
    static TControl* FromHandle(HWND hwnd);

    TControl* Parent() const { return parent_; }
    // Creates the window on first parenting; properties set before apply then.
    void SetParent(TControl* parent);
    const std::vector<TControl*>& Controls() const { return children_; }

    // The control's place among its parent's controls in tab order, from 0
    // (-1 without a parent). The dialog keys walk a form in this order, not
    // in the order of the windows, which moving a window changes. A control
    // takes the last place when it is first put on a parent and keeps its
    // place when it is put back on the same one; setting a place moves the
    // control there and the others from there on by one. A place set before
    // the parent applies when the control is put on it.
    int TabOrder() const;
    void SetTabOrder(int order);
    // The controls on this one in tab order.
    std::vector<TControl*> TabList() const;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    int ClientWidth() const;
    int ClientHeight() const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    const AnsiString& Caption() const { return caption_; }
    virtual void SetCaption(const AnsiString& caption);
    // The pop-up help text (kept; shown by no one yet).
    AnsiString Hint;

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // The own font, or the parent's while ParentFont is set.
    const TFont& Font() const;
    void SetFont(const TFont& font);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);

    TColor Color() const;
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);

    void Invalidate();
    void Update();
    void SetFocus();
    bool Focused() const;
    // The form the control is on (null for a form itself or a control
    // without a window).
    class TForm* ParentForm() const;
    // Puts the window above its siblings.
    void BringToFront();
    // Lays out the children by their Align, in creation order.
    void Realign();
    // Scales the control by m / d (MulDiv): its own size (its position
    // stays), the positions and sizes of the controls inside it, and every
    // font of them that is not the parent's.
    virtual void ScaleBy(int m, int d);

    // Shown for the context-menu key and a right click; its short cuts come
    // before this control's own key handling (and that of the controls
    // inside it that have no menu of their own). Not owned.
    class TPopupMenu* PopupMenu = nullptr;

    TNotifyEvent OnClick;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    // The control has taken (lost) the keyboard focus.
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Reflected notice from the parent; true when handled (result set).
    virtual bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

protected:
    void AfterConstruction() override;
    // The size a control takes when its creation arguments give none.
    void DefaultSize(const TControlArgs& args, int width, int height);
    virtual void FillCreateParams(CreateParamsW& params) {}
    // After the window exists: apply what needs a handle.
    virtual void CreateWnd() {}
    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Answer to WM_CTLCOLOR*: this control's font colour on its colour.
    LRESULT PaintColours(HDC dc) const;
    virtual void FontChanged();
    // Raises EOSError, with the system's text, when Windows makes no window.
    void CreateHandle(HWND parentWnd);
    void DestroyHandle();
    // While the control (or a control inside it) has the keyboard and is
    // about to hide or has been disabled: the next control of its form in
    // tab order takes it. False when no other control can, and the keyboard
    // stayed here.
    bool PassFocusOn();
    bool FocusInside() const;
    // Takes the place and size the window has now (Windows may have chosen them).
    void ReadBoundsFromWindow();
    // Makes the windows of children parented before this one had its own.
    void CreateChildHandles();
    // The own font scaled by m / d (a font that is the parent's follows it).
    void ScaleOwnFont(int m, int d);
    // The children scaled as ScaleBy scales them, each with its position.
    void ScaleChildren(int m, int d);

    bool ownClass_ = false;

public:
    // Entry of every message from Windows; public for the exception barrier.
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    friend LRESULT CALLBACK ContainerProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK ControlSubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    // Binds the window to this object (the subclass and its reference data).
    void Attach(HWND hwnd);
    bool ReflectToChild(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // A key down that a popup menu of this control or a parent takes as a
    // short cut: the item has run, and the character the key made is dropped.
    bool RunMenuShortCut(WPARAM key);
    // The context menu of this control or the nearest parent that has one,
    // shown at the screen point (or under the control for the keyboard).
    bool ShowPopupMenu(LPARAM at);

    HWND hwnd_ = nullptr;
    TControl* parent_ = nullptr;
    TControl* parentToBe_ = nullptr; // from the creation arguments, until AfterConstruction
    std::vector<TControl*> children_;
    int tabOrder_ = -1;                 // sorts the siblings: TabList
    const TControl* tabParent_ = nullptr; // the parent tabOrder_ was given on (only compared)
    int tabOrderToBe_ = -1;             // set before the parent
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    AnsiString caption_;
    bool visible_ = true;
    bool enabled_ = true;
    TFont font_;
    bool parentFont_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    bool realigning_ = false;
    int id_ = 0;
};

// Runs a key-press handler on the character of a WM_CHAR (UTF-16 in
// `ch`): false when the handler dropped it, otherwise `ch` holds what the
// handler left.
bool RunKeyPress(const TKeyPressEvent& handler, TControl& sender, WPARAM& ch);

// A brush of the colour, from a program-wide cache: never delete it.
HBRUSH CachedBrush(TColor color);
// Registers the layer's own window class (forms and containers) once.
const wchar_t* ContainerClassName();
