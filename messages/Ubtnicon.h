#pragma once
// Icons taken from a file (an icon file, a program or a library) for the
// glyphs of speed buttons.
#include "rtl/AnsiString.h"
#include "ui/SpeedButton.h"

// The number of icons in the file (0 when it holds none or is missing);
// stores the system's small-icon width and height into the outputs given.
int GetIconsCount(const AnsiString& fileName, int* width = nullptr, int* height = nullptr);

// Makes the file's small icon at index (the first one when index is
// negative or not below the count) the button's glyph, drawn over white on
// a glyph of the small-icon size. A file without icons changes nothing.
void SetBtnIcon(const AnsiString& fileName, TSpeedButton* button, int index);
