// The image module: both lists with all their pictures, drawn by number.
#include "controls/UDataModule.h"
#include "ui/Gdi.h"

#include <gtest/gtest.h>

namespace {

// The picture drawn on magenta, as colours.
std::vector<COLORREF> DrawOne(const TImageList& list, int index, bool enabled = true)
{
    const TBitmap picture = list.Picture(index, RGB(255, 0, 255), enabled);
    MemoryDC dc;
    // Selecting the bitmap into the memory DC is what lets GetPixel read it, so `read` has to stay
    // alive until both loops end.
    SelectedObject read(dc.Get(), picture.Handle());
    std::vector<COLORREF> pixels;
    // Pixels are pushed row by row, so pixel (x, y) sits at y * Width + x; the tests below take 16
    // as the width.
    for (int y = 0; y < list.Height(); ++y)
        for (int x = 0; x < list.Width(); ++x)
            pixels.push_back(GetPixel(dc.Get(), x, y));
    return pixels;
}

int Count(const std::vector<COLORREF>& pixels, COLORREF c) { return int(std::count(pixels.begin(), pixels.end(), c)); }

} // namespace

TEST(DataModule, HoldsBothListsWithAllTheirPictures)
{
    ASSERT_NE(DM_Misc, nullptr); // made before the program's entry
    EXPECT_EQ(DM_Misc->_ImgLs16x16->Count(), 118);
    EXPECT_EQ(DM_Misc->_ImgLs16x16->Width(), 16);
    EXPECT_EQ(DM_Misc->_ImgLs16x16->Height(), 16);
    EXPECT_EQ(DM_Misc->_IM_Pos->Count(), 22);
    EXPECT_EQ(DM_Misc->_IM_Pos->Width(), 20);
}

TEST(DataModule, PicturesDrawByNumberNormallyAndDisabled)
{
    const TImageList& list = *DM_Misc->_ImgLs16x16;
    const COLORREF magenta = RGB(255, 0, 255);
    const COLORREF yellow = RGB(0xFF, 0xD8, 0x40);
    // The closed and open folder pictures must differ in at least one pixel.
    auto closed = DrawOne(list, eil16x16_FdClsB);
    auto open = DrawOne(list, eil16x16_FdOpnB);
    EXPECT_NE(closed, open);
    EXPECT_GT(Count(closed, yellow), 60); // a yellow folder on a clear ground
    EXPECT_GT(Count(closed, magenta), 40);
    // Every picture shows something and leaves its corner clear.
    for (int i = 0; i < eil16x16_End; ++i) {
        auto p = DrawOne(list, i);
        // A 16x16 picture has 256 pixels, so fewer than 256 magenta ones means something was
        // drawn.
        EXPECT_LT(Count(p, magenta), 256) << i;
        // Index 15 * 16 = 240 is x 0, y 15: the bottom-left corner.
        EXPECT_EQ(p[15 * 16], magenta) << i;
    }
    // Disabled: only the shape, in the system's shadow colours.
    auto next = DrawOne(list, eil16x16_Next, false);
    // The green of the next arrow must not survive the disabled drawing.
    EXPECT_EQ(Count(next, RGB(0x20, 0xA0, 0x20)), 0);
    EXPECT_GT(Count(next, GetSysColor(COLOR_BTNSHADOW)), 20);
}

TEST(DataModule, APicturesInkBoundsAreWhereItDrawsAndNothingForAWrongNumber)
{
    const TImageList& list = *DM_Misc->_ImgLs16x16;
    for (int i = 0; i < eil16x16_End; ++i) {
        const auto p = DrawOne(list, i);
        // UnionRect ignores an empty rectangle, so the first non-magenta pixel alone sets `drawn`
        // and a blank picture leaves it empty.
        RECT drawn{};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (p[size_t(y * 16 + x)] != RGB(255, 0, 255)) {
                    // Right and bottom are exclusive: pixel (3, 5) becomes {3, 5, 4, 6}.
                    const RECT pixel{x, y, x + 1, y + 1};
                    UnionRect(&drawn, &drawn, &pixel);
                }
        const RECT ink = list.InkBounds(i);
        EXPECT_TRUE(EqualRect(&ink, &drawn)) << i << ": " << ink.left << "," << ink.top << "," << ink.right << ","
                                             << ink.bottom;
    }
    // -1 and eil16x16_End lie just outside the valid numbers 0 to eil16x16_End - 1.
    for (int wrong : {-1, int(eil16x16_End)}) {
        const RECT ink = list.InkBounds(wrong);
        EXPECT_TRUE(IsRectEmpty(&ink)) << wrong;
    }
}

TEST(DataModule, ShutDownLeavesNoModuleAndStartUpMakesOneAgain)
{
    // A second FreeDMMisc on an already freed module is expected to do nothing, and CreateDMMisc
    // then restores the module for any test that runs later.
    FreeDMMisc();
    EXPECT_EQ(DM_Misc, nullptr);
    FreeDMMisc();
    CreateDMMisc();
    ASSERT_NE(DM_Misc, nullptr);
    EXPECT_EQ(DM_Misc->_ImgLs16x16->Count(), 118);
}
