#pragma once
// Owned GDI handles: device contexts, objects selected into them, the GDI
// objects our code creates, and icons. Each is released once, by its owner,
// on scope exit (move-only, see rtl/Handle.h). Fonts and brushes of the
// program-wide caches (TFont::Handle, CachedBrush) and stock objects are
// borrowed: never put them in an owner.
#include "rtl/Handle.h"

#include <utility>
#include <windows.h>

template <class H>
struct GdiObjectTraits {
    using Type = H;
    static H Failed() { return nullptr; }
    static void Free(H h) { DeleteObject(h); }
};
// A bitmap, brush, font, pen or region that this code created.
template <class H>
using GdiObject = OwnedHandle<GdiObjectTraits<H>>;
using OwnedBitmap = GdiObject<HBITMAP>;
using OwnedBrush = GdiObject<HBRUSH>;
using OwnedFont = GdiObject<HFONT>;
using OwnedRegion = GdiObject<HRGN>;

struct IconTraits {
    using Type = HICON;
    static HICON Failed() { return nullptr; }
    static void Free(HICON h) { DestroyIcon(h); }
};
// An icon made by this code (CreateIconIndirect), not a shared one of LoadIcon.
using OwnedIcon = OwnedHandle<IconTraits>;

struct MemoryDCTraits {
    using Type = HDC;
    static HDC Failed() { return nullptr; }
    static void Free(HDC h) { DeleteDC(h); }
};

// A memory DC compatible with another DC (the screen's when null), deleted
// on scope exit. Select what it draws on with a SelectedObject declared
// after it.
class MemoryDC : public OwnedHandle<MemoryDCTraits> {
public:
    explicit MemoryDC(HDC compatibleWith = nullptr)
        : OwnedHandle<MemoryDCTraits>(CreateCompatibleDC(compatibleWith))
    {
    }
};

// The DC of a window (of the screen for a null window), released to it on
// scope exit: of the client area, or of the whole window with its frame.
class WindowDC {
public:
    WindowDC() = default;
    explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    static WindowDC Screen() { return WindowDC(nullptr); }
    static WindowDC WholeWindow(HWND hwnd)
    {
        WindowDC dc;
        dc.hwnd_ = hwnd;
        dc.dc_ = GetWindowDC(hwnd);
        return dc;
    }
    ~WindowDC() { Release(); }
    WindowDC(WindowDC&& o) noexcept : hwnd_(o.hwnd_), dc_(std::exchange(o.dc_, nullptr)) {}
    WindowDC& operator=(WindowDC&& o) noexcept
    {
        if (this != &o) {
            Release();
            hwnd_ = o.hwnd_;
            dc_ = std::exchange(o.dc_, nullptr);
        }
        return *this;
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    void Release()
    {
        if (dc_)
            ReleaseDC(hwnd_, dc_);
        dc_ = nullptr;
    }
    HWND hwnd_ = nullptr;
    HDC dc_ = nullptr;
};

// An object selected into a DC; the object it replaced is selected back on
// scope exit, so neither DC nor object is left holding the other. The
// selected object must outlive this: declare its owner first.
class SelectedObject {
public:
    SelectedObject() = default;
    SelectedObject(HDC dc, HGDIOBJ object) { Select(dc, object); }
    ~SelectedObject() { Restore(); }
    SelectedObject(SelectedObject&& o) noexcept
        : dc_(std::exchange(o.dc_, nullptr)), old_(std::exchange(o.old_, nullptr))
    {
    }
    SelectedObject& operator=(SelectedObject&& o) noexcept
    {
        if (this != &o) {
            Restore();
            dc_ = std::exchange(o.dc_, nullptr);
            old_ = std::exchange(o.old_, nullptr);
        }
        return *this;
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

    // Selects an object into the DC (always the same one); what goes back at
    // the end is still what the first selection replaced.
    void Select(HDC dc, HGDIOBJ object)
    {
        HGDIOBJ old = SelectObject(dc, object);
        if (!dc_ && old && old != HGDI_ERROR) {
            dc_ = dc;
            old_ = old;
        }
    }
    void Restore()
    {
        if (dc_)
            SelectObject(dc_, old_);
        dc_ = nullptr;
        old_ = nullptr;
    }

private:
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};
