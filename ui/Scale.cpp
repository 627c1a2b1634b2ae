/*
 * Reads the screen's vertical dots per inch once and keeps it, falling back to 96.
 */
#include "ui/Scale.h"

int ScreenDpi()
{
    static int dpi = [] {
        HDC dc = GetDC(nullptr);
        int value = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc)
            ReleaseDC(nullptr, dc);
        return value > 0 ? value : 96;
    }();
    return dpi;
}
