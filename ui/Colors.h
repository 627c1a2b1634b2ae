#pragma once
// Colours as the framework keeps them: an RGB value, or a system colour
// (high bit set, the low byte the COLOR_ index) resolved when drawn.
#include <cstdint>
#include <windows.h>

using TColor = uint32_t;

constexpr TColor SysColor(int index) { return 0x80000000u | uint32_t(index); }
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE);
constexpr TColor clWindow = SysColor(COLOR_WINDOW);
constexpr TColor clWindowText = SysColor(COLOR_WINDOWTEXT);
constexpr TColor clHighlight = SysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnText = SysColor(COLOR_BTNTEXT);
constexpr TColor clGrayText = SysColor(COLOR_GRAYTEXT);
constexpr TColor clActiveCaption = SysColor(COLOR_ACTIVECAPTION);
constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clBlue = RGB(0, 0, 255);
constexpr TColor clGreen = RGB(0, 128, 0);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clNone = 0x1FFFFFFFu;

inline COLORREF ColorToRGB(TColor c)
{
    return (c & 0x80000000u) ? GetSysColor(int(c & 0xFF)) : COLORREF(c & 0xFFFFFF);
}
