#pragma once
// The one place where designed pixel sizes meet the screen's resolution.
#include <windows.h>

int ScreenDpi();
// A size designed at 96 dots per inch, for the screen in use.
inline int ScaleValue(int designed) { return MulDiv(designed, ScreenDpi(), 96); }
