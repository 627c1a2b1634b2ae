#include "ui/Image.h"

void TImage::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = L"STATIC";
    p.Style |= SS_ICON | SS_CENTERIMAGE;
}

void TImage::CreateWnd()
{
    if (icon_)
        SendMessageW(Handle(), STM_SETICON, WPARAM(icon_), 0);
}

void TImage::SetIcon(HICON icon)
{
    icon_ = icon;
    if (HandleAllocated())
        SendMessageW(Handle(), STM_SETICON, WPARAM(icon_), 0);
}
