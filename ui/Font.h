#pragma once
// Font description and the program-wide font cache. Controls borrow the
// HFONTs of the cache; the cache lives until the program ends.
#include "rtl/AnsiString.h"
#include "ui/Colors.h"

#include <windows.h>

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
    AnsiString Name = "Tahoma";
    int Height = -11; // negative: character height in pixels, as the framework
    unsigned Style = 0;
    TColor Color = clWindowText;

    // Borrowed from the cache: never delete it.
    HFONT Handle() const;
    bool operator==(const TFont&) const = default;
};

TFont DefaultFont();
// The height of a character cell of the font on the screen.
int FontCellHeight(const TFont& font);
