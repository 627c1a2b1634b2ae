/*
 * A picture control on the STATIC class. Plain, the static shows the stored icon centred; with
 * Stretch it is owner-drawn and Reflected paints the bitmap, else the icon, over the whole item.
 * Setters only store values until the window exists, when CreateWnd hands over the icon.
 */
#include "ui/Image.h"

void TImage::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = L"STATIC";
    // ?: binds looser than |, so this adds either SS_OWNERDRAW alone or SS_ICON and SS_CENTERIMAGE
    // together.
    p.Style |= stretch_ ? SS_OWNERDRAW : SS_ICON | SS_CENTERIMAGE;
}

void TImage::CreateWnd()
{
    if (icon_ && !stretch_)
        SendMessageW(Handle(), STM_SETICON, WPARAM(icon_), 0);
}

void TImage::SetIcon(HICON icon)
{
    icon_ = icon;
    if (!HandleAllocated())
        return;
    if (stretch_)
        Invalidate();
    else
        SendMessageW(Handle(), STM_SETICON, WPARAM(icon_), 0);
}

void TImage::SetPicture(TBitmap picture)
{
    picture_ = std::move(picture);
    if (HandleAllocated())
        Invalidate();
}

bool TImage::Reflected(UINT msg, WPARAM, LPARAM lParam, LRESULT& result)
{
    if (msg != WM_DRAWITEM)
        return false;
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    const RECT& r = dis->rcItem;
    FillRect(dis->hDC, &r, CachedBrush(Color()));
    if (!picture_.Empty()) {
        MemoryDC source(dis->hDC);
        // Declared after source, so the bitmap is selected back out before the memory DC is
        // deleted.
        SelectedObject bitmap(source.Get(), picture_.Handle());
        SetStretchBltMode(dis->hDC, HALFTONE);
        StretchBlt(dis->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, source.Get(), 0, 0,
                   picture_.Width(), picture_.Height(), SRCCOPY);
    } else if (icon_) {
        DrawIconEx(dis->hDC, r.left, r.top, icon_, r.right - r.left, r.bottom - r.top, 0, nullptr, DI_NORMAL);
    }
    result = TRUE;
    return true;
}
