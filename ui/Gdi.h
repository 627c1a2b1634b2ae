#pragma once
// Owned GDI handles: device contexts, objects selected into them, the GDI
// objects our code creates, and icons. Each is released once, by its owner,
// on scope exit (move-only, see rtl/Handle.h). Fonts and brushes of the
// program-wide caches (TFont::Handle, CachedBrush) and stock objects are
// borrowed: never put them in an owner.
#include "rtl/Handle.h"

#include <windows.h>

struct DeleteGdiObject {
    void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
// A bitmap, brush, font, pen or region that this code created.
template <class H>
using GdiObject = OwnedHandle<H, DeleteGdiObject>;
using OwnedBitmap = GdiObject<HBITMAP>;
using OwnedBrush = GdiObject<HBRUSH>;
using OwnedFont = GdiObject<HFONT>;
using OwnedPen = GdiObject<HPEN>;
using OwnedRegion = GdiObject<HRGN>;

struct DestroyIconHandle {
    void operator()(HICON h) const { DestroyIcon(h); }
};
// An icon made by this code (CreateIconIndirect), not a shared one of LoadIcon.
using OwnedIcon = OwnedHandle<HICON, DestroyIconHandle>;

struct DeleteMemoryDC {
    void operator()(HDC h) const { DeleteDC(h); }
};
// A memory DC compatible with another DC (the screen's when null), deleted
// on scope exit. Select what it draws on with a SelectedObject declared
// after it.
class MemoryDC : public OwnedHandle<HDC, DeleteMemoryDC> {
public:
    explicit MemoryDC(HDC compatibleWith = nullptr) : OwnedHandle(CreateCompatibleDC(compatibleWith)) {}
};

struct ReleaseWindowDC {
    HWND Window = nullptr;
    void operator()(HDC h) const { ReleaseDC(Window, h); }
};
// The DC of a window (of the screen for a null window), released to it on
// scope exit: of the client area, or of the whole window with its frame.
class WindowDC : public OwnedHandle<HDC, ReleaseWindowDC> {
public:
    WindowDC() = default;
    explicit WindowDC(HWND hwnd) : WindowDC(GetDC(hwnd), hwnd) {}
    static WindowDC Screen() { return WindowDC(nullptr); }
    static WindowDC WholeWindow(HWND hwnd) { return WindowDC(GetWindowDC(hwnd), hwnd); }

private:
    WindowDC(HDC dc, HWND hwnd) : OwnedHandle(dc, {hwnd}) {}
};

struct SelectBack {
    HDC Dc = nullptr;
    void operator()(HGDIOBJ replaced) const { SelectObject(Dc, replaced); }
};
// An object selected into a DC: what it replaced is selected back on scope
// exit, so neither DC nor object is left holding the other. The selected
// object must outlive this: declare its owner first. Not for regions, for
// which SelectObject gives no object back. (A failed selection, HGDI_ERROR,
// has INVALID_HANDLE_VALUE's value: nothing to select back.)
class SelectedObject : public OwnedHandle<HGDIOBJ, SelectBack, true> {
public:
    SelectedObject() = default;
    SelectedObject(HDC dc, HGDIOBJ object) : OwnedHandle(SelectObject(dc, object), {dc}) {}

    // Selects an object into the DC (always the same one); what goes back at
    // the end is still what the first selection replaced.
    void Select(HDC dc, HGDIOBJ object)
    {
        if (*this)
            SelectObject(dc, object);
        else
            *this = SelectedObject(dc, object);
    }
};
