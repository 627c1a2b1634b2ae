/*
 * Implements drawing on the canvas's DC. Text calls first select the canvas font; SelectFont keeps
 * the DC's previous font so it can be put back. They then set colours and the background mode on
 * the DC and convert the 8-bit text to a wide string for the wide GDI calls. Lines, polylines and
 * ellipses make a fresh solid pen on each call. That pen, and the brush for an ellipse, stay
 * selected only for the length of the call, through SelectedObject.
 */
#include "ui/Canvas.h"

#include "ui/Bitmap.h"
#include "ui/Control.h" // CachedBrush

TCanvas TCanvas::ForWindow(HWND hwnd)
{
    WindowDC dc(hwnd);
    TCanvas canvas(dc.Get());
    // The WindowDC moves into own_ so that the canvas releases the DC when it goes; dc_ already
    // holds the handle taken from it before the move.
    canvas.own_ = std::move(dc);
    return canvas;
}

void TCanvas::SelectFont() { font_.Select(dc_, Font.Handle()); }

SIZE TCanvas::TextExtent(const AnsiString& text)
{
    SelectFont();
    WideString wide = ToWide(text);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc_, wide.c_str(), int(wide.size()), &size);
    // An empty string measures zero high, so its height comes from the font's metrics: TextHeight
    // of an empty string still gives a line's height.
    if (wide.empty()) {
        TEXTMETRICW tm;
        GetTextMetricsW(dc_, &tm);
        size.cy = tm.tmHeight;
    }
    return size;
}

int TCanvas::TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
int TCanvas::TextHeight(const AnsiString& text) { return TextExtent(text).cy; }

void TCanvas::TextOut(int x, int y, const AnsiString& text, bool transparent)
{
    SelectFont();
    SetTextColor(dc_, ColorToRGB(Font.Color));
    SetBkMode(dc_, transparent ? TRANSPARENT : OPAQUE);
    // In opaque mode the cell behind the text is filled with the brush colour.
    if (!transparent)
        SetBkColor(dc_, ColorToRGB(BrushColor));
    WideString wide = ToWide(text);
    ::TextOutW(dc_, x, y, wide.c_str(), int(wide.size()));
}

void TCanvas::DrawText(const AnsiString& text, RECT& rect, UINT format)
{
    SelectFont();
    SetTextColor(dc_, ColorToRGB(Font.Color));
    SetBkMode(dc_, TRANSPARENT);
    WideString wide = ToWide(text);
    ::DrawTextW(dc_, wide.c_str(), int(wide.size()), &rect, format);
}

void TCanvas::FillRect(const RECT& rect)
{
    ::FillRect(dc_, &rect, CachedBrush(BrushColor));
}

void TCanvas::Line(int x1, int y1, int x2, int y2)
{
    OwnedPen pen(CreatePen(PS_SOLID, PenWidth, ColorToRGB(PenColor)));
    SelectedObject selected(dc_, pen.Get());
    MoveToEx(dc_, x1, y1, nullptr);
    LineTo(dc_, x2, y2);
}

void TCanvas::Polyline(const POINT* points, int count)
{
    OwnedPen pen(CreatePen(PS_SOLID, PenWidth, ColorToRGB(PenColor)));
    SelectedObject selected(dc_, pen.Get());
    ::Polyline(dc_, points, count);
}

void TCanvas::Ellipse(const RECT& rect)
{
    OwnedPen pen(CreatePen(PS_SOLID, PenWidth, ColorToRGB(PenColor)));
    SelectedObject selectedPen(dc_, pen.Get());
    SelectedObject selectedBrush(dc_, CachedBrush(BrushColor));
    ::Ellipse(dc_, rect.left, rect.top, rect.right, rect.bottom);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) { bitmap.DrawTo(dc_, x, y); }

void TCanvas::DrawFocusMark(HDC dc, const RECT& rect)
{
    // Every other pixel inverted, on any background: the frame's pattern
    // takes the DC's text and background colours, so they are set to the
    // ones that invert.
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
    ::DrawFocusRect(dc, &rect);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
}
