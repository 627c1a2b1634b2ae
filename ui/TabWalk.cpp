#include "ui/TabWalk.h"

#include "ui/Control.h"

#include <algorithm>
#include <vector>

namespace {

bool Usable(HWND w) { return (GetWindowLongW(w, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }
bool IsStop(HWND w) { return GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP; }
bool HoldsControls(HWND w) { return GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT; }

// The child windows in tab order: our controls by their places, then any
// other window (one of the system's own) in window order.
std::vector<HWND> ChildrenInTabOrder(HWND parent)
{
    std::vector<HWND> children;
    if (TControl* control = TControl::FromHandle(parent))
        for (const TControl* child : control->TabList())
            if (child->HandleAllocated() && GetAncestor(child->Handle(), GA_PARENT) == parent)
                children.push_back(child->Handle());
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (std::find(children.begin(), children.end(), w) == children.end())
            children.push_back(w);
    return children;
}

// Every window of the walk below `parent`, a container before what it
// holds; one hidden or disabled keeps its place (a control about to hide
// passes the focus on from there) but holds nothing.
void Flatten(HWND parent, std::vector<HWND>& out)
{
    for (HWND w : ChildrenInTabOrder(parent)) {
        out.push_back(w);
        if (Usable(w) && HoldsControls(w))
            Flatten(w, out);
    }
}

bool IsUsableStop(HWND w) { return Usable(w) && IsStop(w); }

// The window of the walk that is or holds `from` (an edit inside a combo
// box stands for the box).
HWND WalkWindow(HWND root, HWND from)
{
    if (!from || from == root || !IsChild(root, from))
        return nullptr;
    for (HWND parent = GetAncestor(from, GA_PARENT); parent && parent != root && !HoldsControls(parent);
         parent = GetAncestor(from, GA_PARENT))
        from = parent;
    return from;
}

bool IsStatic(HWND w) { return DialogCode(w) & DLGC_STATIC; }

// The controls of a group below `parent`: a container that is no stop is
// walked through, a stop that holds controls stands alone.
void GroupItems(HWND parent, std::vector<HWND>& out)
{
    for (HWND w : ChildrenInTabOrder(parent)) {
        if (!Usable(w))
            continue;
        if (!HoldsControls(w) || IsStop(w)) {
            if (!IsStatic(w))
                out.push_back(w);
        } else {
            GroupItems(w, out);
        }
    }
}

} // namespace

LRESULT DialogCode(HWND hwnd, const MSG* msg)
{
    return SendMessageW(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, LPARAM(msg));
}

HWND NextTabStop(HWND root, HWND from, bool back)
{
    std::vector<HWND> all;
    Flatten(root, all);
    const auto n = std::ssize(all);
    const auto at = std::find(all.begin(), all.end(), WalkWindow(root, from)) - all.begin();
    // Not in the walk: the search starts just outside it, before the first
    // window (after the last).
    const auto start = at < n ? at : (back ? n : -1);
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        const auto i = ((start + (back ? -step : step)) % n + n) % n;
        if (IsUsableStop(all[size_t(i)]))
            return all[size_t(i)];
    }
    return nullptr;
}

HWND NextInGroup(HWND root, HWND from, bool back)
{
    from = WalkWindow(root, from);
    HWND head = root;
    for (HWND p = from ? GetAncestor(from, GA_PARENT) : nullptr; p && p != root; p = GetAncestor(p, GA_PARENT))
        if (IsStop(p)) {
            head = p;
            break;
        }
    std::vector<HWND> items;
    if (head != root)
        items.push_back(head);
    GroupItems(head, items);
    if (items.empty())
        return nullptr;
    const auto n = std::ssize(items);
    const auto at = std::find(items.begin(), items.end(), from) - items.begin();
    // From the window itself (or a label): the group's first (last) control.
    if (at == n)
        return back ? items.back() : items.front();
    const HWND next = items[size_t(((at + (back ? -1 : 1)) % n + n) % n)];
    return next == from ? nullptr : next;
}
