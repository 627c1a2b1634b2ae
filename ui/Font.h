#pragma once
// Font description and the program-wide font cache. Controls borrow the
// HFONTs of the cache; the cache lives until the program ends. The cache
// makes one handle per logical description and owns it: changing a font
// (a size, a style, a rebuilt quality) never leaves a handle behind.
#include "rtl/AnsiString.h"
#include "ui/Colors.h"

#include <windows.h>

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
    AnsiString Name = "Tahoma";
    int Height = -11; // negative: character height in pixels, as the framework
    unsigned Style = 0;
    TColor Color = clWindowText;
    // The rest of the logical description, as LOGFONT takes it.
    BYTE Quality = DEFAULT_QUALITY;
    BYTE CharSet = DEFAULT_CHARSET;
    BYTE OutPrecision = OUT_DEFAULT_PRECIS;
    // What a font mapper that lacks the face looks for instead.
    BYTE PitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;

    // Size in points at the screen's pixels per inch (negative for a
    // positive Height, a cell height), as the framework counts it.
    int Size() const;
    void SetSize(int points);

    // Borrowed from the cache: never delete it.
    HFONT Handle() const;
    bool operator==(const TFont&) const = default;
};

TFont DefaultFont();
// The font in "Courier New" with its Cyrillic letters, at its size and
// style. Asked for as fixed-pitch, so that a system without the face maps
// it to another fixed-pitch one (Wine's own sans face otherwise).
TFont InCourierNew(TFont font);
// The screen's logical pixels per inch (read once).
int ScreenPixelsPerInch();
// The height of a character cell of the font on the screen.
int FontCellHeight(const TFont& font);
