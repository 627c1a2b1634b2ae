#pragma once
// Drawing on a device context that someone else owns (a paint or item DC,
// or a screen DC held by the canvas itself when made from a window).
#include "rtl/AnsiString.h"
#include "ui/Colors.h"
#include "ui/Font.h"

#include <windows.h>

class TBitmap;

class TCanvas {
public:
    explicit TCanvas(HDC dc) : dc_(dc) {}
    // A canvas on a window's client DC, released when the canvas goes.
    static TCanvas ForWindow(HWND hwnd);
    ~TCanvas();
    TCanvas(TCanvas&& o) noexcept;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    HDC Handle() const { return dc_; }
    TFont Font;
    TColor BrushColor = clWindow;

    int TextWidth(const AnsiString& text);
    int TextHeight(const AnsiString& text);
    SIZE TextExtent(const AnsiString& text);
    void TextOut(int x, int y, const AnsiString& text, bool transparent = true);
    void FillRect(const RECT& rect);
    // Draws with the bitmap's transparent colour left out when it is transparent.
    void Draw(int x, int y, const TBitmap& bitmap);

private:
    void Select();
    HDC dc_;
    HWND releaseTo_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
};
