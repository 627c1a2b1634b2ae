#pragma once
// Laid-out lines of a formatted text: line records with their fragment
// records, as the layout makes them and the formatted-text control paints
// them, and the maker with which the layout grows them.
#include "controls/Uxfmtdata.h"

#include <cstdint>

// Start of a fragment that draws no text of its own: the ellipsis "...",
// or the fraction bar when the decor's fraction bit is set.
inline constexpr uint16_t FragNoText = 0xFFFF;

struct TxFragment {
    TxDecor Decor = 0;
    int16_t X = 0;       // left edge from the line's left edge, aligned
    uint16_t Start = 0;  // first character's offset in the laid-out text, or FragNoText
    uint16_t Length = 0; // characters; the bar's length in pixels; 0 in a fraction: an empty part ("-")
};

struct TxLine {
    static constexpr unsigned MaxFrags = 0x3FFF; // what the 14-bit count holds

    unsigned FragCount() const { return Bits & MaxFrags; }
    eHAlign HAlign() const { return eHAlign(Bits >> 14); }
    void SetFragCount(unsigned n) { Bits = uint16_t((Bits & ~MaxFrags) | (n & MaxFrags)); }
    void SetHAlign(unsigned a) { Bits = uint16_t((Bits & MaxFrags) | ((a & 3) << 14)); }

    uint16_t Bits = 0;    // fragment count (bits 0-13) and alignment (14-15)
    int16_t XOffset = 0;  // shift of the whole line, added to every fragment's X
    int16_t Descent = 0;  // the baseline lies this far above the line's bottom
    uint16_t Height = 0;  // largest line height of the fonts on the line
    TxFragment* Frags = nullptr; // FragCount records
};

// The lines of one layout. It owns its arrays: moved, never copied; the
// arrays go with Free or with the object.
struct TxLines {
    TxLines() = default;
    TxLines(TxLines&& o) noexcept;
    TxLines& operator=(TxLines&& o) noexcept;
    ~TxLines() { Free(); }

    // Releases every array; Lines null, Count 0 afterwards.
    void Free();
    const TxLine& operator[](uint32_t i) const { return Lines[i]; }

    TxLine* Lines = nullptr; // Count records; null when there is none
    uint32_t Count = 0;
    uint32_t Height = 0;     // sum of the lines' heights
    uint8_t VAlign = 0;      // vertical alignment of the block: 0 bottom, 1 centre, 2 top
};

// Grows lines and fragments for the layout. The line and the fragment
// being filled are not yet counted in Count and FragCount. Capacities
// count records.
class TxLinesMaker : public TxLines {
public:
    TxLinesMaker() = default;
    ~TxLinesMaker();
    // Frees what was made before and opens the first line.
    void StartLines();
    void BeginLine();
    void ClearFragment();
    // Counts the current fragment when it holds characters or when forced;
    // `last` trims the line's array to the fragments counted. False when
    // the line holds as many fragments as it can (nothing counted).
    bool CloseFragment(bool force, bool last);
    // Counts the current line when it has fragments or when forced; an
    // empty line that is not forced is reused (or dropped when `last`).
    void CloseLine(bool force, bool last);

    // The line being filled: the next after the Count counted ones.
    TxLine& CurLine() { return Lines[Count]; }
    TxFragment& CurFrag() { return CurLine().Frags[CurLine().FragCount()]; }
    bool LineOpen() const { return lineOpen_; }
    bool FragOpen() const { return curFragOpen_; }

    uint32_t LineCap = 0; // line records allocated
    uint32_t FragCap = 0; // fragment records allocated for the current line
    bool BreakFlag = false;

private:
    void GrowFragments();
    void GrowLines();
    void TrimFragments();
    void TrimLines();
    bool lineOpen_ = false;
    bool curFragOpen_ = false;
};
