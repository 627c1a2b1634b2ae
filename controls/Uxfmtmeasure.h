#pragma once
// How the formatted-text layout measures a font: its text metrics and the
// A-B-C widths of the 256 characters of code page 1251. The control
// measures through GDI; a test stands in with fixed widths.
#include "ui/Font.h"
#include "ui/Gdi.h"

#include <utility>
#include <vector>
#include <windows.h>

struct TxFontMeasures {
    int Height = 0;  // text height
    int Ascent = 0;
    int Descent = 0;
    ABC Abc[256] = {}; // left bearing, black box, right bearing
    int Widths[256] = {}; // advance widths
};

class TxMeasurer {
public:
    virtual ~TxMeasurer() = default;
    virtual void MeasureFont(const TFont& font, TxFontMeasures& out) = 0;
};

// Measures on a device context (the screen's for none); each font once.
class TxGdiMeasurer : public TxMeasurer {
public:
    explicit TxGdiMeasurer(HDC dc = nullptr);
    void MeasureFont(const TFont& font, TxFontMeasures& out) override;

private:
    WindowDC screen_;
    HDC dc_;
    std::vector<std::pair<TFont, TxFontMeasures>> measured_;
};
