/*
 * Captures pixels from the screen, or from a window's own painting, into a WindowPixels, and
 * writes a WindowPixels out as a 24-bit .bmp file. Every capture goes through DrawnPixels. It
 * makes a 32-bit DIB on a memory DC, lets a callback draw into it (a BitBlt from the screen, or
 * WM_PRINTCLIENT), and converts the bytes to COLORREF. CaptureWindow repaints and pumps messages
 * first, while the other captures take the screen as it is.
 */
#include "Screenshot.h"

#include "WindowDriver.h"

#include "rtl/FileUtils.h"
#include "rtl/FileStream.h"
#include "rtl/LittleEndian.h"
#include "ui/Gdi.h"

#include <algorithm>

// The area is clipped to the picture: area {-5,-5,3,2} on a 10x10 picture checks x 0..2 and y
// 0..1, six pixels, and an empty or inverted area counts zero.
int WindowPixels::Count(COLORREF colour, RECT area) const
{
    int n = 0;
    for (int y = std::max(0, int(area.top)); y < std::min(Height, int(area.bottom)); ++y)
        for (int x = std::max(0, int(area.left)); x < std::min(Width, int(area.right)); ++x)
            n += At(x, y) == colour;
    return n;
}

// Only the parity of slot matters: even slots get x 8, odd slots 360 pixels left of the right edge
// (1560 on a 1920-wide screen); a Russian user locale puts y 330 above the bottom edge, otherwise
// 8.
POINT QuietScreenSpot(int slot)
{
    const bool russian = PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) == LANG_RUSSIAN;
    const int x = slot % 2 == 0 ? 8 : GetSystemMetrics(SM_CXSCREEN) - 360;
    const int y = russian ? GetSystemMetrics(SM_CYSCREEN) - 330 : 8;
    return {x, y};
}

WindowPixels CaptureWindow(HWND hwnd)
{
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    PumpFor(60); // the system shows what was painted a moment later
    return CaptureWindowAsShown(hwnd);
}

WindowPixels CaptureWindowAsShown(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    return CaptureScreenArea(r);
}

namespace {

// The pixels of a width x height picture that `draw` paints on a memory DC.
template <class Draw>
WindowPixels DrawnPixels(int width, int height, Draw draw)
{
    WindowPixels out;
    out.Width = width;
    out.Height = height;
    WindowDC screen = WindowDC::Screen();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = out.Width;
    // A negative height makes the DIB top-down, so its byte rows follow the top-row-first order of
    // Pixels.
    info.bmiHeader.biHeight = -out.Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    OwnedBitmap dib(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    MemoryDC mem(screen.Get());
    SelectedObject copyTo(mem.Get(), dib.Get());
    draw(mem.Get(), screen.Get());
    // Batched GDI drawing is flushed so the bytes read below are complete.
    GdiFlush();
    const auto* p = static_cast<const uint8_t*>(bits);
    out.Pixels.resize(size_t(out.Width) * size_t(out.Height));
    for (size_t i = 0; i < out.Pixels.size(); ++i)
        out.Pixels[i] = RGB(p[i * 4 + 2], p[i * 4 + 1], p[i * 4]);
    return out;
}

} // namespace

WindowPixels CaptureScreenArea(RECT r)
{
    return DrawnPixels(r.right - r.left, r.bottom - r.top, [&](HDC mem, HDC screen) {
        BitBlt(mem, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
    });
}

WindowPixels PrintClient(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    // GetClientRect starts at 0,0, so right and bottom are the width and height.
    return DrawnPixels(rc.right, rc.bottom, [&](HDC mem, HDC) {
        SendMessageW(hwnd, WM_PRINTCLIENT, WPARAM(mem), PRF_CLIENT | PRF_ERASEBKGND);
    });
}

namespace {

void Put16(AnsiString& s, uint32_t v) { s += LeBytes(v, 2); }
void Put32(AnsiString& s, uint32_t v) { s += LeBytes(v, 4); }

} // namespace

AnsiString SaveScreenshot(const WindowPixels& picture, const AnsiString& name)
{
    const AnsiString folder = ExtractFilePath(ModuleFileName()) + "screenshots\\";
    ForceDirectories(folder);
    const AnsiString file = folder + name + ".bmp";
    // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to 16.
    const uint32_t stride = (uint32_t(picture.Width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = stride * uint32_t(picture.Height);
    AnsiString bytes = "BM";
    // The 14-byte file header and the 40-byte info header are the 54 bytes before the pixels.
    Put32(bytes, 54 + pixelBytes);
    Put32(bytes, 0);
    Put32(bytes, 54);
    Put32(bytes, 40);
    Put32(bytes, uint32_t(picture.Width));
    // A positive height means rows are stored bottom-up, which is why the loop below starts at the
    // last row.
    Put32(bytes, uint32_t(picture.Height));
    Put16(bytes, 1);
    Put16(bytes, 24);
    Put32(bytes, 0);
    Put32(bytes, pixelBytes);
    Put32(bytes, 2835);
    Put32(bytes, 2835);
    Put32(bytes, 0);
    Put32(bytes, 0);
    for (int y = picture.Height - 1; y >= 0; --y) { // bottom row first
        AnsiString row;
        for (int x = 0; x < picture.Width; ++x) {
            COLORREF c = picture.At(x, y);
            row += char(GetBValue(c));
            row += char(GetGValue(c));
            row += char(GetRValue(c));
        }
        row.resize(stride, '\0');
        bytes += row;
    }
    TFileStream out(file, fmCreate);
    out.WriteBuffer(bytes.data(), bytes.size());
    return file;
}
