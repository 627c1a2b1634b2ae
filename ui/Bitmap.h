#pragma once
// A device-independent bitmap owned by this object (move-only), loaded from
// the program's resources. Its transparent colour is its bottom-left pixel.
#include "rtl/AnsiString.h"
#include "ui/Gdi.h"

#include <windows.h>

// The colour of a bitmap's bottom-left pixel, the key of its transparent parts.
COLORREF BottomLeftPixel(HBITMAP bitmap, int height);
// A new 32-bit device-independent bitmap (contents undefined); null on failure.
OwnedBitmap CreateBitmap32(int width, int height);

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(TBitmap&& o) noexcept;
    TBitmap& operator=(TBitmap&& o) noexcept;

    bool LoadFromResourceName(HINSTANCE instance, const AnsiString& name);
    // Takes over a bitmap made elsewhere; this object deletes it.
    bool Assign(OwnedBitmap bitmap);
    bool Empty() const { return !handle_; }
    HBITMAP Handle() const { return handle_.Get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Transparent = false;
    COLORREF TransparentColor() const { return transparentColor_; }

    void DrawTo(HDC dc, int x, int y) const;
    // An opaque copy of the picture as drawn (transparent or not) over a
    // plain colour: drawn often on that colour, it is much cheaper.
    TBitmap OnBackground(COLORREF colour) const;
    // An icon of the picture with its transparent colour masked out, and
    // clearRight clear columns right of it (a button shows its icon that
    // far from its caption).
    OwnedIcon MakeIcon(int clearRight = 0) const;

private:
    OwnedBitmap handle_;
    int width_ = 0;
    int height_ = 0;
    COLORREF transparentColor_ = 0;
};
