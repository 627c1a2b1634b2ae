#pragma once
// Drawing on a device context: one that someone else owns (a paint or item
// DC), or a window's DC that the canvas itself holds (ForWindow). The
// canvas selects its font into the DC when it writes or measures text and
// selects the DC's own font back when it goes. Measuring and writing text
// are virtual, so that a test can stand in for the DC with fixed widths.
#include "rtl/AnsiString.h"
#include "ui/Colors.h"
#include "ui/Font.h"
#include "ui/Gdi.h"

#include <windows.h>

class TBitmap;

class TCanvas {
public:
    explicit TCanvas(HDC dc) : dc_(dc) {}
    // A canvas on a window's client DC (the screen's for a null window),
    // released when the canvas goes.
    static TCanvas ForWindow(HWND hwnd);
    virtual ~TCanvas() = default;
    TCanvas(TCanvas&& o) noexcept = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    HDC Handle() const { return dc_; }
    TFont Font;
    TColor BrushColor = clWindow;
    // Lines and outlines: a solid pen of this colour and width, made for
    // each drawing.
    TColor PenColor = clWindowText;
    int PenWidth = 1;

    int TextWidth(const AnsiString& text);
    int TextHeight(const AnsiString& text);
    virtual SIZE TextExtent(const AnsiString& text);
    virtual void TextOut(int x, int y, const AnsiString& text, bool transparent = true);
    // DrawTextW in the canvas's font and colour on a transparent background;
    // with DT_CALCRECT it measures into rect.
    void DrawText(const AnsiString& text, RECT& rect, UINT format);
    void FillRect(const RECT& rect);
    void Line(int x1, int y1, int x2, int y2);
    void Polyline(const POINT* points, int count);
    // Filled with the brush colour, outlined with the pen.
    void Ellipse(const RECT& rect);
    // Draws with the bitmap's transparent colour left out when it is transparent.
    void Draw(int x, int y, const TBitmap& bitmap);
    // The keyboard focus's dotted frame. Drawing it again takes it away.
    void DrawFocusRect(const RECT& rect) { DrawFocusMark(dc_, rect); }
    static void DrawFocusMark(HDC dc, const RECT& rect);

private:
    void SelectFont();
    WindowDC own_;         // declared first: released after the font goes back
    HDC dc_;
    SelectedObject font_;
};
