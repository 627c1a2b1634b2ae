#include "ui/Canvas.h"

#include "ui/Bitmap.h"
#include "ui/Control.h" // CachedBrush

TCanvas TCanvas::ForWindow(HWND hwnd)
{
    TCanvas canvas(GetDC(hwnd));
    canvas.releaseTo_ = hwnd;
    return canvas;
}

TCanvas::TCanvas(TCanvas&& o) noexcept
    : Font(o.Font), BrushColor(o.BrushColor), dc_(o.dc_), releaseTo_(o.releaseTo_), oldFont_(o.oldFont_)
{
    o.dc_ = nullptr;
    o.releaseTo_ = nullptr;
    o.oldFont_ = nullptr;
}

TCanvas::~TCanvas()
{
    if (dc_ && oldFont_)
        SelectObject(dc_, oldFont_);
    if (dc_ && releaseTo_)
        ReleaseDC(releaseTo_, dc_);
}

void TCanvas::Select()
{
    HGDIOBJ old = SelectObject(dc_, Font.Handle());
    if (!oldFont_)
        oldFont_ = old;
}

SIZE TCanvas::TextExtent(const AnsiString& text)
{
    Select();
    WideString wide = ToWide(text);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc_, wide.c_str(), int(wide.size()), &size);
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
    Select();
    SetTextColor(dc_, ColorToRGB(Font.Color));
    SetBkMode(dc_, transparent ? TRANSPARENT : OPAQUE);
    if (!transparent)
        SetBkColor(dc_, ColorToRGB(BrushColor));
    WideString wide = ToWide(text);
    ::TextOutW(dc_, x, y, wide.c_str(), int(wide.size()));
}

void TCanvas::FillRect(const RECT& rect)
{
    ::FillRect(dc_, &rect, CachedBrush(BrushColor));
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) { bitmap.DrawTo(dc_, x, y); }
