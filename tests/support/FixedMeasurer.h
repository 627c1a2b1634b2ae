#pragma once
// A stand-in for GDI measuring in the formatted-text layout: letters as
// wide as their font's point size plus 2 (10 pixels at 8 points, "W"
// twice that), 2 more in bold and 1 more in italic; "." 4 pixels (bearings
// 1, 2, 1), "-" 6 (1, 4, 1), "|" 1; text height the size plus 4, descent a
// quarter of the size. Records every font it measures.
#include "controls/Uxfmtmeasure.h"
#include "controls/Uxfmtlines.h"

#include <string>
#include <vector>

class FixedMeasurer : public TxMeasurer {
public:
    void MeasureFont(const TFont& font, TxFontMeasures& out) override;
    std::vector<TFont> Measured;
};

// The lines as text, one string per line: "+<offset> " when the line is
// shifted, then each fragment as X[text], X<...> for the ellipsis, X<-> for
// an empty fraction part, X<bar N> for a fraction bar; ":hhhh" behind a
// fragment whose decor is not 0.
std::vector<std::string> ShowLines(const TxLines& lines, const AnsiString& text);
