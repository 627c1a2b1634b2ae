#include "ui/Bitmap.h"

#include <algorithm>
#include <utility>

COLORREF BottomLeftPixel(HBITMAP bitmap, int height)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF color = GetPixel(dc, 0, height - 1);
    SelectObject(dc, old);
    DeleteDC(dc);
    return color;
}

TBitmap::~TBitmap() { Reset(); }

TBitmap::TBitmap(TBitmap&& o) noexcept
    : Transparent(o.Transparent), handle_(std::exchange(o.handle_, nullptr)), width_(o.width_), height_(o.height_),
      transparentColor_(o.transparentColor_)
{
}

TBitmap& TBitmap::operator=(TBitmap&& o) noexcept
{
    if (this != &o) {
        Reset();
        handle_ = std::exchange(o.handle_, nullptr);
        width_ = o.width_;
        height_ = o.height_;
        transparentColor_ = o.transparentColor_;
        Transparent = o.Transparent;
    }
    return *this;
}

void TBitmap::Reset()
{
    if (handle_)
        DeleteObject(handle_);
    handle_ = nullptr;
    width_ = height_ = 0;
}

bool TBitmap::LoadFromResourceName(HINSTANCE instance, const AnsiString& name)
{
    Reset();
    WideString wide = ToWide(name);
    return Assign(HBITMAP(LoadImageW(instance, wide.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

bool TBitmap::Assign(HBITMAP handle)
{
    Reset();
    handle_ = handle;
    if (!handle_)
        return false;
    BITMAP bm{};
    GetObjectW(handle_, sizeof bm, &bm);
    width_ = bm.bmWidth;
    height_ = bm.bmHeight;
    // Read once here: a bitmap can be selected into one DC at a time, so it
    // cannot be read while it is being drawn.
    transparentColor_ = BottomLeftPixel(handle_, height_);
    return true;
}

void TBitmap::DrawTo(HDC target, int x, int y) const
{
    if (!handle_)
        return;
    HDC dc = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(dc, handle_);
    if (Transparent)
        TransparentBlt(target, x, y, width_, height_, dc, 0, 0, width_, height_, TransparentColor());
    else
        BitBlt(target, x, y, width_, height_, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
}

TBitmap TBitmap::OnBackground(COLORREF colour) const
{
    TBitmap copy;
    if (!handle_)
        return copy;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP cell = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!cell)
        return copy;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, cell);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, width_, height_};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    DrawTo(dc, 0, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    copy.Assign(cell);
    return copy;
}

HICON TBitmap::MakeIcon(int clearRight) const
{
    if (!handle_)
        return nullptr;
    COLORREF key = TransparentColor();
    const int width = width_ + std::max(0, clearRight);
    HDC screen = GetDC(nullptr);
    HDC src = CreateCompatibleDC(screen);
    HDC colorDc = CreateCompatibleDC(screen);
    HDC maskDc = CreateCompatibleDC(screen);
    HBITMAP color = CreateCompatibleBitmap(screen, width, height_);
    HBITMAP mask = CreateBitmap(width, height_, 1, 1, nullptr);
    HGDIOBJ o1 = SelectObject(src, handle_);
    HGDIOBJ o2 = SelectObject(colorDc, color);
    HGDIOBJ o3 = SelectObject(maskDc, mask);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width; ++x) {
            COLORREF c = x < width_ ? GetPixel(src, x, y) : key;
            bool clear = c == key;
            SetPixel(maskDc, x, y, clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
            SetPixel(colorDc, x, y, clear ? RGB(0, 0, 0) : c);
        }
    SelectObject(src, o1);
    SelectObject(colorDc, o2);
    SelectObject(maskDc, o3);
    DeleteDC(src);
    DeleteDC(colorDc);
    DeleteDC(maskDc);
    ReleaseDC(nullptr, screen);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = color;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}
