/*
 * Manages the arrays behind TxLines with malloc-style blocks, resized by realloc and released by
 * free. TxLinesMaker keeps one uncounted line at Lines[Count] and one uncounted fragment at that
 * line's Frags[FragCount], both allocated. Counting a record grows its array when needed, so the
 * next open record always has room. A line's fragment array is trimmed when its last fragment
 * closes, and the line array is trimmed when the last line closes. StartLines must run before
 * anything else.
 */
#include "controls/Uxfmtlines.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace {

// Small arrays grow by a few records, large ones by a quarter.
uint32_t GrowStep(uint32_t capacity)
{
    // Growth from 1 goes 5, 9, 13, 21, 37, 53, 69, then 86 (69 plus 69/4).
    if (capacity < 10)
        return 4;
    if (capacity < 18)
        return 8;
    if (capacity < 66)
        return 16;
    return capacity / 4;
}

// The records are plain data: they move with realloc.
template <class T>
T* Resize(T* array, uint32_t count)
{
    // A count of 0 still asks for one record, so realloc never gets size zero. The throw comes
    // before the caller's assignment, so the caller keeps the old block.
    void* p = std::realloc(array, sizeof(T) * (count ? count : 1));
    if (!p)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}

} // namespace

// The source is left with null Lines and Count 0, so its destructor frees nothing.
TxLines::TxLines(TxLines&& o) noexcept
    : Lines(std::exchange(o.Lines, nullptr)), Count(std::exchange(o.Count, 0)), Height(std::exchange(o.Height, 0)),
      VAlign(o.VAlign)
{
}

TxLines& TxLines::operator=(TxLines&& o) noexcept
{
    if (this != &o) {
        Free();
        Lines = std::exchange(o.Lines, nullptr);
        Count = std::exchange(o.Count, 0);
        Height = std::exchange(o.Height, 0);
        VAlign = o.VAlign;
    }
    return *this;
}

void TxLines::Free()
{
    if (Lines) {
        // Only the Count counted lines are freed here. The open line's fragment array at
        // Lines[Count] is freed by the maker's destructor or by StartLines.
        for (uint32_t i = 0; i < Count; ++i)
            std::free(Lines[i].Frags);
        std::free(Lines);
    }
    Lines = nullptr;
    Count = 0;
}

TxLinesMaker::~TxLinesMaker()
{
    // This runs before ~TxLines frees Lines, so CurLine still points into valid memory.
    if (lineOpen_)
        std::free(CurLine().Frags);
}

void TxLinesMaker::StartLines()
{
    if (lineOpen_)
        std::free(CurLine().Frags);
    lineOpen_ = false;
    Free();
    Height = 0;
    Lines = Resize<TxLine>(nullptr, 1);
    LineCap = 1;
    Lines[0] = TxLine{};
    lineOpen_ = true;
    BeginLine();
}

void TxLinesMaker::BeginLine()
{
    TxLine& line = CurLine();
    line.Frags = Resize<TxFragment>(nullptr, 1);
    line.Frags[0] = TxFragment{};
    FragCap = 1;
    line.Height = 0;
    line.Descent = 0;
    line.SetFragCount(0);
    curFragOpen_ = true;
    ClearFragment();
}

void TxLinesMaker::ClearFragment()
{
    TxFragment& f = CurFrag();
    f.X = 0;
    f.Start = 0;
    f.Length = 0;
}

bool TxLinesMaker::CloseFragment(bool force, bool last)
{
    TxLine& line = CurLine();
    // When 0x3FFF fragments are already counted, nothing more is counted. The open fragment is
    // cleared and reused, and false is returned.
    bool count = CurFrag().Length != 0 || force;
    const bool refused = count && line.FragCount() == TxLine::MaxFrags;
    if (refused)
        count = false;
    // A last fragment needs no room after it, so the array is trimmed to the count, or freed at
    // zero.
    if (last) {
        if (count)
            line.SetFragCount(line.FragCount() + 1);
        TrimFragments();
        return !refused;
    }
    if (count) {
        const TxDecor decor = CurFrag().Decor;
        line.SetFragCount(line.FragCount() + 1);
        // Once the count reaches the capacity, the array grows so that the open fragment stays
        // inside it. For example, a capacity of 1 grows to 5 after the first fragment is counted.
        if (line.FragCount() == FragCap)
            GrowFragments();
        // The new open fragment inherits the closed fragment's decor.
        CurFrag() = TxFragment{};
        CurFrag().Decor = decor;
    }
    ClearFragment();
    return !refused;
}

void TxLinesMaker::CloseLine(bool force, bool last)
{
    TxLine& line = CurLine();
    // A counted line adds its height to the block's Height.
    if (line.FragCount() != 0 || force) {
        Height += line.Height;
        ++Count;
        lineOpen_ = false;
        curFragOpen_ = false;
        if (last) {
            TrimLines();
            return;
        }
        if (Count == LineCap)
            GrowLines();
        CurLine() = TxLine{};
        lineOpen_ = true;
        BeginLine();
        return;
    }
    // An empty, unforced last line is not counted: its fragments are freed and the line array is
    // trimmed to Count.
    if (last) {
        std::free(line.Frags);
        line.Frags = nullptr;
        lineOpen_ = false;
        curFragOpen_ = false;
        TrimLines();
        return;
    }
    // An empty line is reused. Its count and height are reset, but its alignment, Descent and
    // XOffset keep their values.
    line.Height = 0;
    line.SetFragCount(0);
    if (line.Frags) {
        curFragOpen_ = true;
        ClearFragment();
    } else {
        // After a trim to zero fragments, Frags is null, so a fresh array is allocated.
        BeginLine();
    }
}

void TxLinesMaker::GrowFragments()
{
    TxLine& line = CurLine();
    FragCap += GrowStep(FragCap);
    line.Frags = Resize(line.Frags, FragCap);
}

void TxLinesMaker::GrowLines()
{
    LineCap += GrowStep(LineCap);
    Lines = Resize(Lines, LineCap);
}

void TxLinesMaker::TrimFragments()
{
    TxLine& line = CurLine();
    if (line.FragCount() != 0) {
        line.Frags = Resize(line.Frags, line.FragCount());
        FragCap = line.FragCount();
    } else {
        std::free(line.Frags);
        line.Frags = nullptr;
        FragCap = 0;
    }
    curFragOpen_ = false;
}

void TxLinesMaker::TrimLines()
{
    if (Count != 0) {
        // With no lines, Lines becomes null, as TxLines expects when it holds none.
        Lines = Resize(Lines, Count);
        LineCap = Count;
    } else {
        std::free(Lines);
        Lines = nullptr;
        LineCap = 0;
    }
}
