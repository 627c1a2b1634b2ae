/*
 * Each control gets a Win32 window, and every message to that window is routed to its object.
 * CreateHandle makes the window, then Attach subclasses it with the object as reference data: for
 * the layer's own class from WM_NCCREATE, for a system class after creation. Messages then pass
 * through ControlSubclassProc, Guarded, Dispatch and WndProc to DefaultProc, and WM_NCDESTROY
 * clears hwnd_ again. The object also keeps the parent and child links, tab order, Align layout,
 * inherited font and colour, focus handoff and scaling. Notices a container gets from its children
 * are handed back to the child's object.
 */
#include "ui/Control.h"

#include "rtl/SysError.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/PopupMenu.h"
#include "ui/TabWalk.h"

#include <algorithm>
#include <commctrl.h>
#include <map>
#include <windowsx.h>
#include <utility>

LRESULT CALLBACK ControlSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR ref);

namespace {

// The same id and procedure are used to subclass, to unsubclass and to look up. A window
// subclassed under any other pair is not found by FromHandle.
constexpr UINT_PTR kSubclassId = 1;
// Ids only increase for the life of the process and are never reused. WM_MEASUREITEM reflection
// finds a child by its id, so the ids must be distinct.
int g_nextId = 100; // clear of IDOK and IDCANCEL, which dialog keys send

// The tool chain's 64-bit import library lacks it; comctl32 exports it by
// name (version 6) and as ordinal 411.
BOOL WindowSubclassOf(HWND hwnd, DWORD_PTR* ref)
{
    using Fn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR*);
    // Resolved once, at first use, from the comctl32 already loaded in the process. A null result
    // is kept for the process's life and makes every lookup fail.
    static const Fn fn = [] {
        HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
        FARPROC proc = comctl ? GetProcAddress(comctl, "GetWindowSubclass") : nullptr;
        if (comctl && !proc)
            proc = GetProcAddress(comctl, MAKEINTRESOURCEA(411));
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
    }();
    // False both when the function is missing and when the window carries no subclass of ours, so
    // FromHandle gives null for windows of other code.
    return fn && fn(hwnd, ControlSubclassProc, kSubclassId, ref);
}

// Windows calls back into us here: nothing may cross back into its frames.
LRESULT Guarded(TControl* self, LRESULT (TControl::*dispatch)(UINT, WPARAM, LPARAM), UINT msg, WPARAM wParam,
                LPARAM lParam)
{
    // A handler's exception is reported and the message answers 0. The subclass procedure still
    // runs its WM_NCDESTROY cleanup afterwards.
    try {
        return (self->*dispatch)(msg, wParam, lParam);
    } catch (const std::exception& e) {
        ReportCallbackException(&e);
    } catch (...) {
        ReportCallbackException(nullptr);
    }
    return 0;
}

} // namespace

bool RunKeyPress(const TKeyPressEvent& handler, TControl& sender, WPARAM& ch)
{
    // WM_CHAR carries one UTF-16 unit. The handler sees its ANSI form, or '?' when the conversion
    // yields nothing.
    wchar_t wide = wchar_t(ch);
    AnsiString narrow = ToAnsi(std::wstring_view(&wide, 1));
    char key = narrow.empty() ? '?' : narrow[0];
    const char typed = key;
    handler(sender, key);
    // A handler that sets 0 makes Dispatch answer 0 without calling WndProc.
    if (key == 0)
        return false;
    // The character is rewritten only when the handler changed it. For example, if 'a' is changed
    // to 'b', ch becomes L'b'. An untouched key leaves the original UTF-16 unit in place, even
    // where the handler saw a substitute.
    if (key != typed) {
        WideString back = ToWide(AnsiString(1, key));
        ch = back.empty() ? ch : WPARAM(back[0]);
    }
    return true;
}

HBRUSH CachedBrush(TColor color)
{
    // Keyed by the resolved RGB, so different TColor values with the same RGB share one brush.
    // Brushes are never deleted, so no receiver may delete one.
    static std::map<COLORREF, HBRUSH> brushes; // released with the process
    COLORREF rgb = ColorToRGB(color);
    auto it = brushes.find(rgb);
    if (it != brushes.end())
        return it->second;
    HBRUSH brush = CreateSolidBrush(rgb);
    brushes.emplace(rgb, brush);
    return brush;
}

// Every message to a window of ours arrives here, with its object.
LRESULT CALLBACK ControlSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR ref)
{
    // The reference data is the object pointer that Attach stored.
    auto* self = reinterpret_cast<TControl*>(ref);
    LRESULT result = Guarded(self, &TControl::Dispatch, msg, wParam, lParam);
    // Dispatch sees WM_NCDESTROY with hwnd_ still set. Clearing it afterwards keeps DestroyHandle
    // and the destructor from calling DestroyWindow on a dead handle, and makes HandleAllocated
    // report false.
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, ControlSubclassProc, kSubclassId);
        self->hwnd_ = nullptr;
    }
    return result;
}

// The class procedure of the layer's own windows. The object comes with the
// creation parameters and subclasses the window at once, so every later
// message, those of the creation included, reaches it as any control's do.
LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // lpCreateParams holds the object only when CreateHandle used this class. Messages that arrive
    // before WM_NCCREATE reach DefWindowProcW alone.
    if (msg == WM_NCCREATE)
        if (auto* self = static_cast<TControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams))
            self->Attach(hwnd);
    // Once attached, the subclass procedure sees each message first. Its DefaultProc ends up here,
    // at DefWindowProcW.
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const wchar_t* ContainerClassName()
{
    // Registered once per process, at first use. If registration raises, the static stays
    // uninitialised and the next call tries again.
    static const wchar_t* name = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ContainerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // No icon of its own: the program has none. (Looking one up in a
        // file without icons left "resource type not found" as the thread's
        // last error, read later as the reason of a window's failure.)
        wc.lpszClassName = L"QirWindow";
        if (!RegisterClassExW(&wc))
            RaiseLastOSError("Cannot register the window class");
        return L"QirWindow";
    }();
    return name;
}

TControl::TControl(TComponent* owner, const TControlArgs& args)
    : TComponent(owner), parentToBe_(args.Parent), left_(args.Left), top_(args.Top), width_(args.Width),
      height_(args.Height), align_(args.Align), caption_(args.Caption), visible_(args.Visible),
      enabled_(args.Enabled)
{
    // Name is a TComponent member, so it is set in the body.
    Name = args.Name;
}

void TControl::AfterConstruction()
{
    // Parenting waits until here because CreateHandle calls the virtual FillCreateParams and
    // CreateWnd, which would reach only TControl's versions from inside a constructor. The
    // exchange keeps a second call from parenting again.
    if (TControl* parent = std::exchange(parentToBe_, nullptr))
        SetParent(parent);
}

void TControl::DefaultSize(const TControlArgs& args, int width, int height)
{
    // A default size applies only when both are 0. Width 50 with Height 0 stays 50 by 0, and the
    // position is kept either way.
    if (args.Width == 0 && args.Height == 0)
        SetBounds(left_, top_, width, height);
}

TControl::~TControl()
{
    // Children are not deleted here; they only lose their links to this control. DestroyWindow
    // below destroys their windows along with this one, and each child's WM_NCDESTROY clears its
    // own hwnd_.
    for (TControl* child : children_) {
        child->parent_ = nullptr;
        child->tabParent_ = nullptr;
    }
    children_.clear();
    // Unlinking keeps the parent's later Realign or destructor from touching this object.
    if (parent_)
        std::erase(parent_->children_, this);
    // By now the derived parts are gone, so messages sent during DestroyWindow reach only
    // TControl's own WndProc.
    DestroyHandle();
}

TControl* TControl::FromHandle(HWND hwnd)
{
    DWORD_PTR ref = 0;
    return hwnd && WindowSubclassOf(hwnd, &ref) ? reinterpret_cast<TControl*>(ref) : nullptr;
}

void TControl::Attach(HWND hwnd)
{
    hwnd_ = hwnd;
    // hwnd_ is set before subclassing, so for the own class it is already valid in WM_NCCALCSIZE
    // and WM_CREATE, which follow WM_NCCREATE.
    SetWindowSubclass(hwnd, ControlSubclassProc, kSubclassId, DWORD_PTR(this));
}

void TControl::CreateHandle(HWND parentWnd)
{
    // A window that already exists is kept, so repeated parenting or CreateChildHandles calls make
    // no second one.
    if (hwnd_)
        return;
    CreateParamsW params;
    FillCreateParams(params);
    DWORD style = params.Style;
    if (visible_)
        style |= WS_VISIBLE;
    if (!enabled_)
        style |= WS_DISABLED;
    // A system-class window is attached only after CreateWindowExW returns, so its creation
    // messages never reach Dispatch.
    ownClass_ = params.ClassName == nullptr;
    const wchar_t* cls = ownClass_ ? ContainerClassName() : params.ClassName;
    // The id is used up even when creation fails.
    id_ = g_nextId++;
    WideString text = ToWide(caption_);
    // A refusal that Windows gives no reason for must not show an earlier
    // call's.
    SetLastError(ERROR_SUCCESS);
    HWND hwnd = CreateWindowExW(params.ExStyle, cls, text.c_str(), style, left_, top_, width_, height_, parentWnd,
                                HMENU(INT_PTR(id_)), GetModuleHandleW(nullptr), ownClass_ ? this : nullptr);
    if (!hwnd)
        RaiseLastOSError("Cannot create a window of class \"" + ToAnsi(cls) + "\"");
    if (!ownClass_)
        Attach(hwnd);
    // The resolved font, the own or the parent's, is set without a redraw. CreateWnd comes next,
    // and the children come after it so they can use this window as their parent. Realign lays
    // them out once they exist.
    SendMessageW(hwnd_, WM_SETFONT, WPARAM(Font().Handle()), FALSE);
    CreateWnd();
    CreateChildHandles();
}

void TControl::CreateChildHandles()
{
    // CreateHandle skips children that already have a window.
    for (TControl* child : children_)
        child->CreateHandle(hwnd_);
    Realign();
}

void TControl::DestroyHandle()
{
    if (hwnd_) {
        // hwnd_ is cleared during DestroyWindow by the subclass procedure, so the handle is copied
        // first.
        HWND h = hwnd_;
        DestroyWindow(h);
        hwnd_ = nullptr;
    }
}

void TControl::SetParent(TControl* parent)
{
    // Putting a control back on its current parent changes nothing: no tab reset and no realign.
    if (parent_ == parent)
        return;
    if (parent_)
        std::erase(parent_->children_, this);
    parent_ = parent;
    // With a null parent only the link is dropped. The window stays where it is, and tabParent_ is
    // kept, so returning to the same parent keeps the tab place.
    if (!parent)
        return;
    parent->children_.push_back(this);
    // On a new parent the control goes after the highest sibling. For example, siblings with 0, 1
    // and 3 give this control 4.
    if (tabParent_ != parent) {
        tabParent_ = parent;
        tabOrder_ = 0;
        for (const TControl* sibling : parent->children_)
            if (sibling != this)
                tabOrder_ = std::max(tabOrder_, sibling->tabOrder_ + 1);
    }
    // A place set while the control had no parent is applied now, and SetTabOrder renumbers all
    // siblings.
    if (tabOrderToBe_ >= 0)
        SetTabOrder(std::exchange(tabOrderToBe_, -1));
    // Without a parent window, the window is made later, by the parent's CreateChildHandles.
    if (parent->hwnd_) {
        if (hwnd_)
            ::SetParent(hwnd_, parent->hwnd_);
        else
            CreateHandle(parent->hwnd_);
    }
    if (parentFont_)
        FontChanged();
    parent->Realign();
}

std::vector<TControl*> TControl::TabList() const
{
    // The sort is stable, so siblings with equal orders keep their order in children_.
    std::vector<TControl*> list = children_;
    std::stable_sort(list.begin(), list.end(),
                     [](const TControl* a, const TControl* b) { return a->tabOrder_ < b->tabOrder_; });
    return list;
}

int TControl::TabOrder() const
{
    if (!parent_)
        return -1;
    const std::vector<TControl*> list = parent_->TabList();
    // The result is a position in the sorted list, not the stored value. For example, stored
    // orders 0 and 2 report 0 and 1.
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

void TControl::SetTabOrder(int order)
{
    order = std::max(0, order);
    if (!parent_) {
        tabOrderToBe_ = order;
        return;
    }
    std::vector<TControl*> list = parent_->TabList();
    std::erase(list, this);
    // An order past the end puts the control last: with three siblings, 10 gives index 3. The
    // renumbering to 0 through n-1 then closes any gaps.
    list.insert(list.begin() + std::min(size_t(order), list.size()), this);
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->tabOrder_ = int(i);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // MoveWindow brings WM_WINDOWPOSCHANGED, which re-reads the bounds, and for the own class
    // WM_SIZE, which realigns the children.
    if (hwnd_)
        MoveWindow(hwnd_, left, top, width, height, TRUE);
    // The parent's layout may override what was just set. An alTop control keeps its new height
    // but takes the full width at the top.
    if (parent_ && align_ != alNone)
        parent_->Realign();
}

int TControl::ClientWidth() const
{
    // Without a window, the stored outer size stands in.
    if (!hwnd_)
        return width_;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return rc.right - rc.left;
}

int TControl::ClientHeight() const
{
    if (!hwnd_)
        return height_;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return rc.bottom - rc.top;
}

void TControl::SetAlign(TAlign align)
{
    align_ = align;
    if (parent_)
        parent_->Realign();
}

void TControl::SetCaption(const AnsiString& caption)
{
    caption_ = caption;
    if (hwnd_)
        SetWindowTextW(hwnd_, ToWide(caption).c_str());
}

void TControl::SetVisible(bool visible)
{
    // Focus must be passed on while the control is still visible. keepsFocus is true only when a
    // visible control is hidden and no other control took the keyboard.
    const bool keepsFocus = !visible && visible_ && !PassFocusOn();
    visible_ = visible;
    if (hwnd_)
        ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
    // No other control could take the keyboard: its form has it rather
    // than a control no one sees (Windows moves it only off the hidden
    // window itself, not off a control inside it).
    if (keepsFocus && FocusInside())
        if (TForm* form = ParentForm())
            ::SetFocus(form->Handle());
    // Realign skips hidden controls, so their siblings take the freed space.
    if (parent_ && align_ != alNone)
        parent_->Realign();
}

void TControl::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (hwnd_)
        EnableWindow(hwnd_, enabled);
}

const TFont& TControl::Font() const
{
    // The lookup climbs until it reaches a control with its own font or one without a parent. A
    // parentless control that inherits returns its own font_.
    if (parentFont_ && parent_)
        return parent_->Font();
    return font_;
}

void TControl::SetFont(const TFont& font)
{
    font_ = font;
    parentFont_ = false;
    FontChanged();
}

void TControl::SetParentFont(bool value)
{
    // Turning inheritance off copies the inherited font first, so the look stays the same.
    if (!value && parentFont_)
        font_ = Font();
    parentFont_ = value;
    FontChanged();
}

void TControl::FontChanged()
{
    if (hwnd_) {
        // Children that inherit are updated recursively. A child with its own font stops the walk
        // below it.
        SendMessageW(hwnd_, WM_SETFONT, WPARAM(Font().Handle()), TRUE);
        Invalidate();
    }
    for (TControl* child : children_)
        if (child->parentFont_)
            child->FontChanged();
}

TColor TControl::Color() const
{
    if (parentColor_ && parent_)
        return parent_->Color();
    return color_;
}

void TControl::SetColor(TColor color)
{
    color_ = color;
    parentColor_ = false;
    Invalidate();
}

void TControl::SetParentColor(bool value)
{
    parentColor_ = value;
    Invalidate();
}

void TControl::Invalidate()
{
    if (hwnd_)
        InvalidateRect(hwnd_, nullptr, TRUE);
}

void TControl::Update()
{
    if (hwnd_)
        UpdateWindow(hwnd_);
}

TForm* TControl::ParentForm() const
{
    // The form is found through the root window's subclass data, so a root that is not a TForm
    // gives null. A form asking about itself also gets null.
    if (!hwnd_)
        return nullptr;
    auto* form = dynamic_cast<TForm*>(FromHandle(GetAncestor(hwnd_, GA_ROOT)));
    return form != this ? form : nullptr;
}

void TControl::SetFocus()
{
    if (!hwnd_)
        return;
    // A control of a form not shown yet has the focus when the form shows.
    if (TForm* form = ParentForm(); form && !IsWindowVisible(form->Handle()))
        form->ControlFocused(hwnd_);
    ::SetFocus(hwnd_);
}

bool TControl::FocusInside() const
{
    const HWND focus = GetFocus();
    // Focus on any descendant window counts, including system child windows inside this control.
    return hwnd_ && focus && (focus == hwnd_ || IsChild(hwnd_, focus));
}

bool TControl::PassFocusOn()
{
    TForm* form = ParentForm();
    // True when there is nothing to move: no form, or the keyboard is elsewhere.
    if (!form || !FocusInside())
        return true;
    const HWND root = form->Handle();
    HWND next = hwnd_;
    // The walk goes through the form's tab stops, skipping those inside this control. It stops on
    // coming back to this control, and the guard bounds it at 1000 steps.
    for (int guard = 0; guard < 1000 && next; ++guard) {
        next = NextTabStop(root, next, false);
        if (next == hwnd_ || !IsChild(hwnd_, next))
            break;
    }
    // False when the walk ended, wrapped back here, or found only windows inside this control.
    if (!next || next == hwnd_ || IsChild(hwnd_, next))
        return false;
    // With lParam TRUE, WM_NEXTDLGCTL takes wParam as the window to focus, and the form does the
    // move.
    SendMessageW(root, WM_NEXTDLGCTL, WPARAM(next), TRUE);
    return true;
}

bool TControl::Focused() const { return hwnd_ && GetFocus() == hwnd_; }

void TControl::BringToFront()
{
    if (hwnd_)
        SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TControl::Realign()
{
    // MoveWindow on children, and SetBounds of aligned children, call back into Realign.
    // realigning_ turns those nested calls into no-ops.
    if (!hwnd_ || realigning_)
        return;
    realigning_ = true;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    // Top and bottom take the full width first, left and right then take the height that remains,
    // and client takes the rest. For example, in 300 by 200 with alTop height 30, alLeft width 50
    // and alClient, they get (0,0,300,30), (0,30,50,170) and (50,30,250,170).
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : children_) {
            if (c->align_ != pass || !c->visible_)
                continue;
            int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
            switch (pass) {
            case alTop: l = rc.left; t = rc.top; w = rc.right - rc.left; rc.top += h; break;
            case alBottom: l = rc.left; w = rc.right - rc.left; rc.bottom -= h; t = rc.bottom; break;
            case alLeft: l = rc.left; t = rc.top; h = rc.bottom - rc.top; rc.left += w; break;
            case alRight: t = rc.top; h = rc.bottom - rc.top; rc.right -= w; l = rc.right; break;
            default: l = rc.left; t = rc.top; w = rc.right - rc.left; h = rc.bottom - rc.top; break;
            }
            c->left_ = l;
            c->top_ = t;
            // Only the stored size is clamped to 0. rc can run negative once the space is used up.
            c->width_ = std::max(0, w);
            c->height_ = std::max(0, h);
            // The fields are written directly, not through SetBounds, so layout does not re-enter
            // itself. WM_WINDOWPOSCHANGED then re-reads what Windows set.
            if (c->hwnd_)
                MoveWindow(c->hwnd_, l, t, c->width_, c->height_, TRUE);
        }
    }
    realigning_ = false;
}

void TControl::ScaleOwnFont(int m, int d)
{
    if (parentFont_)
        return;
    // For example, height -12 scaled by 144/96 becomes -18.
    font_.Height = MulDiv(font_.Height, m, d);
    FontChanged();
}

void TControl::ScaleChildren(int m, int d)
{
    // The walk is depth-first: a child's contents are scaled, then its font, then its own bounds.
    // For an aligned child, SetBounds also realigns this control.
    for (TControl* c : children_) {
        c->ScaleChildren(m, d);
        c->ScaleOwnFont(m, d);
        c->SetBounds(MulDiv(c->left_, m, d), MulDiv(c->top_, m, d), MulDiv(c->width_, m, d),
                     MulDiv(c->height_, m, d));
    }
}

void TControl::ScaleBy(int m, int d)
{
    // A d of 0 is ignored rather than passed to MulDiv.
    if (m == d || d == 0)
        return;
    ScaleChildren(m, d);
    ScaleOwnFont(m, d);
    SetBounds(left_, top_, MulDiv(width_, m, d), MulDiv(height_, m, d));
    // Runs after the new size, so aligned children fill the scaled client area.
    Realign();
}

// The base handles nothing, so the parent's WndProc goes on to its own handling and DefaultProc.
bool TControl::Reflected(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT TControl::PaintColours(HDC dc) const
{
    SetTextColor(dc, ColorToRGB(Font().Color));
    SetBkColor(dc, ColorToRGB(Color()));
    // The brush comes from the shared cache, and the receiver must not delete it.
    return LRESULT(CachedBrush(Color()));
}

bool TControl::ReflectToChild(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    HWND child = nullptr;
    switch (msg) {
    case WM_COMMAND:
        child = HWND(lParam);
        break;
    case WM_NOTIFY:
        child = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
        break;
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // Owner-drawn menu items have no child window, so the notice stays with this control.
        if (dis->CtlType != ODT_MENU)
            child = dis->hwndItem;
        break;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // WM_MEASUREITEM carries no window handle, so the child is found by its id. This works
        // because each window's id is distinct.
        if (mis->CtlType != ODT_MENU)
            child = GetDlgItem(hwnd_, int(mis->CtlID));
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        child = HWND(lParam);
        break;
    default:
        return false;
    }
    // A null handle, a window of other code, or a notice from this control itself is not
    // reflected. A menu or accelerator WM_COMMAND has lParam 0.
    TControl* target = FromHandle(child);
    if (!target || target == this)
        return false;
    return target->Reflected(msg, wParam, lParam, result);
}

bool TControl::RunMenuShortCut(WPARAM key)
{
    const TShiftState shift = KeyboardShiftState();
    // The search goes from this control up through its parents. A menu without a matching item
    // does not stop it, and the first match wins.
    for (TControl* c = this; c; c = c->parent_) {
        if (!c->PopupMenu)
            continue;
        TMenuItem* item = c->PopupMenu->FindShortCut(WORD(key), shift);
        if (!item)
            continue;
        // The key was translated before it came here: its character is
        // already queued and must not reach the control (Ctrl+V would paste).
        const HWND self = hwnd_;
        MSG pending;
        // At most one WM_CHAR, for this window only, is removed.
        PeekMessageW(&pending, self, WM_CHAR, WM_CHAR, PM_REMOVE | PM_NOYIELD);
        item->Click();
        return true;
    }
    return false;
}

bool TControl::ShowPopupMenu(LPARAM at)
{
    for (TControl* c = this; c; c = c->parent_) {
        if (!c->PopupMenu)
            continue;
        POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        // LPARAM -1 is how WM_CONTEXTMENU marks the keyboard. The menu then opens at this
        // control's top-left corner in screen coordinates, even when the menu belongs to a parent.
        if (at == LPARAM(-1)) {
            p = {0, 0};
            ClientToScreen(hwnd_, &p);
        }
        c->PopupMenu->Popup(p.x, p.y);
        return true;
    }
    return false;
}

LRESULT TControl::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Order: short cuts, then the context menu, OnKeyDown, OnKeyPress, WndProc, and after it the
    // focus notices, dialog codes and bounds.
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && RunMenuShortCut(wParam))
        return 0;
    if (msg == WM_CONTEXTMENU && ShowPopupMenu(lParam))
        return 0;
    if (msg == WM_KEYDOWN && OnKeyDown) {
        WORD key = WORD(wParam);
        OnKeyDown(*this, key, KeyboardShiftState());
        // A key of 0 is swallowed. A changed key reaches WndProc in place of the original.
        if (key == 0)
            return 0;
        wParam = key;
    }
    if (msg == WM_CHAR && OnKeyPress && !RunKeyPress(OnKeyPress, *this, wParam))
        return 0;
    LRESULT result = WndProc(msg, wParam, lParam);
    // The form is told after WndProc, so it records the control that actually took the focus.
    if (msg == WM_SETFOCUS)
        if (TForm* form = ParentForm())
            form->ControlFocused(hwnd_);
    if (msg == WM_SETFOCUS && OnEnter)
        OnEnter(*this);
    if (msg == WM_KILLFOCUS && OnExit)
        OnExit(*this);
    // Enter and Escape that no button of the form takes are the control's.
    if (msg == WM_GETDLGCODE && lParam && DialogKeyUnclaimed(*this, *reinterpret_cast<const MSG*>(lParam), result))
        result |= DLGC_WANTMESSAGE;
    // After any move or resize, whoever made it, the stored bounds follow the window.
    if (msg == WM_WINDOWPOSCHANGED && hwnd_)
        ReadBoundsFromWindow();
    return result;
}

void TControl::ReadBoundsFromWindow()
{
    if (!hwnd_)
        return;
    RECT wr;
    GetWindowRect(hwnd_, &wr);
    HWND parentWnd = GetParent(hwnd_);
    // A child window is mapped into its parent's client coordinates, while a top-level window
    // keeps screen coordinates.
    if (parentWnd && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(nullptr, parentWnd, reinterpret_cast<POINT*>(&wr), 2);
    left_ = wr.left;
    top_ = wr.top;
    width_ = wr.right - wr.left;
    height_ = wr.bottom - wr.top;
}

LRESULT TControl::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // DefSubclassProc passes the message on to the window's original procedure, which for the own
    // class is ContainerProc.
    return DefSubclassProc(hwnd_, msg, wParam, lParam);
}

LRESULT TControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Reflection comes first. A notice stays with this container only when the child's object does
    // not handle it.
    if (ReflectToChild(msg, wParam, lParam, result))
        return result;
    switch (msg) {
    case WM_SIZE:
        // Only own-class windows lay out their children on WM_SIZE.
        if (ownClass_)
            Realign();
        break;
    case WM_CLOSE:
        // An edit of several lines asks its parent to close on Escape, as a
        // dialog's child: inside a container that is its form's cancel, never
        // the end of the container and of what it holds.
        if (ownClass_ && parent_) {
            // The Escape goes to the top-level window as a cancel command, and the close request
            // is answered here.
            SendMessageW(GetAncestor(hwnd_, GA_ROOT), WM_COMMAND, IDCANCEL, 0);
            return 0;
        }
        break;
    case WM_NEXTDLGCTL:
        // The same edit asks its parent for the next control on Tab: the
        // form moves the focus.
        if (ownClass_ && parent_)
            return SendMessageW(GetAncestor(hwnd_, GA_ROOT), msg, wParam, lParam);
        break;
    case WM_ERASEBKGND:
        if (ownClass_) {
            RECT rc;
            GetClientRect(hwnd_, &rc);
            ::FillRect(HDC(wParam), &rc, CachedBrush(Color()));
            // Returning 1 tells Windows that the background is erased.
            return 1;
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // These answer for children that were not reflected or whose objects declined, so they
        // draw on this container's colour.
        if (ownClass_) {
            SetBkColor(HDC(wParam), ColorToRGB(Color()));
            return LRESULT(CachedBrush(Color()));
        }
        break;
    }
    return DefaultProc(msg, wParam, lParam);
}
