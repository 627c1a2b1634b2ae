#pragma once
// Pictures of real windows: the pixels of a window as it is on screen, and
// a copy saved as a .bmp file beside the test program (in "screenshots\")
// for a reader to look at.
#include "rtl/AnsiString.h"

#include <cstdint>
#include <vector>
#include <windows.h>

struct WindowPixels {
    int Width = 0;
    int Height = 0;
    std::vector<COLORREF> Pixels; // top row first

    COLORREF At(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
    // How many pixels of the rectangle (clipped to the picture) have this colour.
    int Count(COLORREF colour, RECT area) const;
    int Count(COLORREF colour) const { return Count(colour, RECT{0, 0, Width, Height}); }
};

// A corner of the screen for a test window, away from the middle where
// other suites show theirs; `slot` (0..3) keeps the corners of suites that
// run at the same time apart (the Russian-locale run takes the lower half).
POINT QuietScreenSpot(int slot);

// The window's whole area as it is on screen now (repainted first).
WindowPixels CaptureWindow(HWND hwnd);
// The window's whole area exactly as a person sees it now, nothing
// repainted: for another process's window in the middle of its work.
WindowPixels CaptureWindowAsShown(HWND hwnd);
// A part of the screen as it is now (several windows at once, in screen
// coordinates; nothing is repainted).
WindowPixels CaptureScreenArea(RECT area);
// The client area as the window paints it into a bitmap (WM_PRINTCLIENT,
// background erased first): nothing of the screen or other windows in it.
WindowPixels PrintClient(HWND hwnd);
// Saves the picture as screenshots\<name>.bmp beside the test program and
// returns the file's path.
AnsiString SaveScreenshot(const WindowPixels& picture, const AnsiString& name);
