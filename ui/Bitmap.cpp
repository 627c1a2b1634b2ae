/*
 * Wraps an owned GDI bitmap with its size and a key colour read from its bottom-left pixel. Assign
 * is where a handle is taken and the size and key are read; loading a resource and OnBackground
 * both pass through it. DrawTo copies the picture to a DC, leaving key-coloured pixels out when
 * Transparent is set. OnBackground flattens the picture onto a solid colour, and MakeIcon turns it
 * into an icon whose colour and mask are built pixel by pixel from the key.
 */
#include "ui/Bitmap.h"

#include <algorithm>
#include <utility>

COLORREF BottomLeftPixel(HBITMAP bitmap, int height)
{
    MemoryDC dc;
    SelectedObject picture(dc.Get(), bitmap);
    // Row height - 1 is the bottom row, e.g. row 15 of a 16-pixel-high bitmap.
    return GetPixel(dc.Get(), 0, height - 1);
}

OwnedBitmap CreateBitmap32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // A positive height makes the section bottom-up; its 32-bit pixels are only drawn through DCs,
    // so the bits pointer is not kept.
    return OwnedBitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
}

TBitmap::TBitmap(TBitmap&& o) noexcept
    : Transparent(o.Transparent), handle_(std::move(o.handle_)), width_(std::exchange(o.width_, 0)),
      height_(std::exchange(o.height_, 0)), transparentColor_(o.transparentColor_)
{
}

TBitmap& TBitmap::operator=(TBitmap&& o) noexcept
{
    if (this != &o) {
        handle_ = std::move(o.handle_);
        width_ = std::exchange(o.width_, 0);
        height_ = std::exchange(o.height_, 0);
        transparentColor_ = o.transparentColor_;
        Transparent = o.Transparent;
    }
    return *this;
}

bool TBitmap::LoadFromResourceName(HINSTANCE instance, const AnsiString& name)
{
    WideString wide = ToWide(name);
    return Assign(OwnedBitmap(HBITMAP(LoadImageW(instance, wide.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))));
}

bool TBitmap::Assign(OwnedBitmap bitmap)
{
    handle_ = std::move(bitmap);
    // Reset before the check so a failed load leaves no stale size and returns false.
    width_ = height_ = 0;
    if (!handle_)
        return false;
    BITMAP bm{};
    GetObjectW(handle_.Get(), sizeof bm, &bm);
    width_ = bm.bmWidth;
    height_ = bm.bmHeight;
    // Read once here: a bitmap can be selected into one DC at a time, so it
    // cannot be read while it is being drawn.
    transparentColor_ = BottomLeftPixel(handle_.Get(), height_);
    return true;
}

void TBitmap::DrawTo(HDC target, int x, int y) const
{
    if (!handle_)
        return;
    MemoryDC dc(target);
    SelectedObject picture(dc.Get(), handle_.Get());
    // TransparentBlt copies every pixel except those equal to the key colour.
    if (Transparent)
        TransparentBlt(target, x, y, width_, height_, dc.Get(), 0, 0, width_, height_, TransparentColor());
    else
        BitBlt(target, x, y, width_, height_, dc.Get(), 0, 0, SRCCOPY);
}

TBitmap TBitmap::OnBackground(COLORREF colour) const
{
    TBitmap copy;
    if (!handle_)
        return copy;
    OwnedBitmap cell = CreateBitmap32(width_, height_);
    if (!cell)
        return copy;
    {
        MemoryDC dc;
        SelectedObject drawnOn(dc.Get(), cell.Get());
        OwnedBrush brush(CreateSolidBrush(colour));
        RECT all{0, 0, width_, height_};
        FillRect(dc.Get(), &all, brush.Get());
        // With Transparent set, key pixels keep the fill colour; the copy then takes its own key
        // from its new bottom-left pixel in Assign.
        DrawTo(dc.Get(), 0, 0);
    }
    copy.Assign(std::move(cell));
    return copy;
}

OwnedIcon TBitmap::MakeIcon(int clearRight) const
{
    if (!handle_)
        return {};
    const COLORREF key = TransparentColor();
    // Extra columns on the right are all clear; a negative value adds none, e.g. 16 wide with
    // clearRight 4 gives 20 columns, 16 to 19 clear.
    const int width = width_ + std::max(0, clearRight);
    WindowDC screen = WindowDC::Screen();
    OwnedBitmap color(CreateCompatibleBitmap(screen.Get(), width, height_));
    OwnedBitmap mask(CreateBitmap(width, height_, 1, 1, nullptr));
    {
        MemoryDC src(screen.Get()), colorDc(screen.Get()), maskDc(screen.Get());
        SelectedObject s1(src.Get(), handle_.Get()), s2(colorDc.Get(), color.Get()), s3(maskDc.Get(), mask.Get());
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF c = x < width_ ? GetPixel(src.Get(), x, y) : key;
                const bool clear = c == key;
                // White in the mask with black colour leaves the screen unchanged there; black in
                // the mask draws the colour pixel.
                SetPixel(maskDc.Get(), x, y, clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
                SetPixel(colorDc.Get(), x, y, clear ? RGB(0, 0, 0) : c);
            }
    }
    // The icon gets copies of both bitmaps; ours go with this scope.
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = color.Get();
    info.hbmMask = mask.Get();
    return OwnedIcon(CreateIconIndirect(&info));
}
