// The image button without a window: its defaults, predefined captions,
// property clamps, storage rules and the placing of picture and caption.
#include "Scopes.h"
#include "controls/UZButton.h"

#include <gtest/gtest.h>

namespace {

// A caption of a fixed extent, as the classic measuring gives it.
std::function<RECT(int)> Extent(int w, int h)
{
    return [w, h](int) { return RECT{0, 0, w, h}; };
}

} // namespace

TEST(ZButton, NewButtonIsDefaultSizedWithoutAPicture)
{
    TComponent owner;
    TZButton& b = TComponent::Make<TZButton>(owner);
    EXPECT_EQ(b.Width(), 98);
    EXPECT_EQ(b.Height(), 25);
    EXPECT_EQ(b.ImageNo(), eil16x16_End);
    EXPECT_EQ(b.Margin(), -1);
    EXPECT_EQ(b.Spacing(), 4);
    EXPECT_EQ(b.Layout(), blGlyphLeft);
    EXPECT_EQ(b.DefText(), EZBtnPDT_None);
    EXPECT_TRUE(b.bStoreCapt());
    EXPECT_FALSE(b.bStoreImg());
}

TEST(ZButton, PredefinedCaptionTakesTextAndPictureAndLocksThePicture)
{
    IFaceScope scope(elg_Rus);
    TComponent owner;
    TZButton& b = TComponent::Make<TZButton>(owner);
    b.WPredefText(EZBtnPDT_Cancel);
    EXPECT_EQ(b.Caption(), "Отмена");
    EXPECT_EQ(b.CaptionL().LUkr(), "Вiдмiна");
    EXPECT_EQ(b.ImageNo(), eil16x16_Cancel);
    b.WImageNo(eil16x16_OK);
    EXPECT_EQ(b.ImageNo(), eil16x16_Cancel);
    EXPECT_FALSE(b.bStoreCapt());
    EXPECT_FALSE(b.bStoreImg());
    for (int bad : {26, -1}) {
        b.WPredefText(bad);
        EXPECT_EQ(b.DefText(), EZBtnPDT_None);
        EXPECT_EQ(b.Caption(), "Отмена");
        EXPECT_EQ(b.ImageNo(), eil16x16_Cancel);
    }
    // Free again: the picture can be written and is stored.
    b.WImageNo(eil16x16_Next);
    EXPECT_EQ(b.ImageNo(), eil16x16_Next);
    EXPECT_TRUE(b.bStoreCapt());
    EXPECT_TRUE(b.bStoreImg());
}

TEST(ZButton, PredefinedUkrainianTextsKeepTheirLatinLetters)
{
    struct Case {
        EZBtnPDT value;
        const char* ukr;
        const char* rus;
        EImgLs16x16 image;
    } cases[] = {
        {EZBtnPDT_OK, "ОК", "ОК", eil16x16_OK},
        {EZBtnPDT_Cancel, "Вiдмiна", "Отмена", eil16x16_Cancel},
        {EZBtnPDT_No, "Нi", "Нет", eil16x16_Cancel},
        {EZBtnPDT_Next, "Далi", "Дальше", eil16x16_Next},
        {EZBtnPDT_Ignore, "Iгнорувати", "Игнорировать", eil16x16_Skip},
        {EZBtnPDT_ZoomIn, "Збiльшити", "Увеличить", eil16x16_ZoomIn},
        {EZBtnPDT_Left, "Влiво", "Влево", eil16x16_Left},
        {EZBtnPDT_Fresh, "Відновити", "Обновить", eil16x16_Refresh},
        {EZBtnPDT_Back, "Назад", "Назад", eil16x16_Prev},
    };
    for (const Case& c : cases) {
        IFaceScope scope(elg_Ukr);
        TComponent owner;
        TZButton& b = TComponent::Make<TZButton>(owner);
        b.WPredefText(c.value);
        EXPECT_EQ(b.Caption(), c.ukr) << c.value;
        EXPECT_EQ(b.CaptionL().LRus(), c.rus) << c.value;
        EXPECT_EQ(b.ImageNo(), c.image) << c.value;
    }
    // "ОК" is Cyrillic in both rows; the Latin i of "Вiдмiна" is 0x69.
    EXPECT_EQ(AnsiString(BtnPredefTexts[0][EZBtnPDT_OK]), "\xCE\xCA");
    EXPECT_EQ(BtnPredefTexts[0][EZBtnPDT_Cancel][1], 'i');
}

TEST(ZButton, OutOfRangeValuesAreMappedOrIgnored)
{
    TComponent owner;
    TZButton& b = TComponent::Make<TZButton>(owner);
    b.WImageNo(eil16x16_Next);
    b.WImageNo(200);
    EXPECT_EQ(b.ImageNo(), eil16x16_End);
    b.SetSpacing(-5);
    EXPECT_EQ(b.Spacing(), 0);
    b.SetLayout(7);
    EXPECT_EQ(b.Layout(), blGlyphBottom);
    b.SetMargin(3);
    b.SetMargin(-2);
    EXPECT_EQ(b.Margin(), 3);
    b.SetMargin(-1);
    EXPECT_EQ(b.Margin(), -1);
}

TEST(ZButtonLayout, WorkedExampleOfTheDefaultButton)
{
    ZBtnLayoutArgs a;
    a.Content = {2, 2, 96, 23};
    a.HasImage = true;
    a.CaptionEmpty = false;
    ZBtnLayout l = CalcZButtonLayout(a, Extent(30, 13));
    EXPECT_EQ(l.Text.left, 44);
    EXPECT_EQ(l.Text.top, 6);
    EXPECT_EQ(l.Text.right, 74);
    EXPECT_EQ(l.Text.bottom, 19);
    EXPECT_EQ(l.Glyph.x, 24);
    EXPECT_EQ(l.Glyph.y, 5);
}

TEST(ZButtonLayout, PictureSidesAlignmentsAndEmptyCaption)
{
    struct Case {
        const char* what;
        TButtonLayout layout;
        bool hasImage;
        bool empty;
        int margin;
        TAlignment align;
        int textW;
        POINT glyph;
        int textLeft, textTop;
    } cases[] = {
        // Centred with the picture on the right: X = 32 + (-20 + 1) / 2 = 23.
        {"right", blGlyphRight, true, false, -1, taLeftJustify, 30, {59, 5}, 25, 6},
        // Picture on top: Y = 10 + (21 - 13 + 1) / 2 = 14; below: Y = -9 + 4.
        {"top", blGlyphTop, true, false, -1, taLeftJustify, 30, {41, -4}, 34, 16},
        {"bottom", blGlyphBottom, true, false, -1, taLeftJustify, 30, {41, 14}, 34, -3},
        // An empty caption: the picture in the middle of the content.
        {"empty", blGlyphLeft, true, true, -1, taLeftJustify, 0, {41, 5}, 22, 2},
        // Left with a margin: X = 20 + 4 + 3.
        {"left margin", blGlyphLeft, true, false, 3, taLeftJustify, 30, {9, 5}, 29, 6},
        // Right-aligned and wider than the button: never left of shift + spacing.
        {"right wide", blGlyphLeft, true, false, 0, taRightJustify, 200, {6, 5}, 26, 6},
        {"right fits", blGlyphLeft, false, false, 5, taRightJustify, 30, {0, 0}, 61, 6},
    };
    for (const Case& c : cases) {
        ZBtnLayoutArgs a;
        a.Content = {2, 2, 96, 23};
        a.Layout = c.layout;
        a.HasImage = c.hasImage;
        a.CaptionEmpty = c.empty;
        a.Margin = c.margin;
        a.AlignH = c.align;
        bool measured = false;
        ZBtnLayout l = CalcZButtonLayout(a, [&](int) {
            measured = true;
            return RECT{0, 0, c.textW, 13};
        });
        EXPECT_EQ(measured, !c.empty) << c.what;
        EXPECT_EQ(l.Glyph.x, c.glyph.x) << c.what;
        EXPECT_EQ(l.Glyph.y, c.glyph.y) << c.what;
        EXPECT_EQ(l.Text.left, c.textLeft) << c.what;
        EXPECT_EQ(l.Text.top, c.textTop) << c.what;
    }
}

TEST(ZButtonLayout, TheFocusFrameKeepsAFreePixelRoundWhatTheButtonShows)
{
    struct Case {
        const char* what;
        RECT content, client, drawn;
        RECT frame;
    } cases[] = {
        // The default button: its caption leaves the frame two pixels inside the content.
        {"caption", {2, 2, 96, 23}, {0, 0, 98, 25}, {44, 6, 74, 19}, {4, 4, 94, 21}},
        {"nothing drawn", {2, 2, 96, 23}, {0, 0, 98, 25}, {}, {4, 4, 94, 21}},
        // A month arrow (22 x 18): the arrow reaches below the content's inner frame.
        {"month arrow", {3, 3, 18, 15}, {0, 0, 22, 18}, {8, 6, 14, 15}, {5, 4, 16, 17}},
        // A picture as large as the button: the frame stays off the border.
        {"no room", {3, 3, 18, 15}, {0, 0, 22, 18}, {0, 0, 22, 18}, {1, 1, 21, 17}},
    };
    for (const Case& c : cases) {
        const RECT frame = CalcZButtonFocusFrame(c.content, c.client, c.drawn);
        EXPECT_TRUE(EqualRect(&frame, &c.frame))
            << c.what << ": " << frame.left << "," << frame.top << "," << frame.right << "," << frame.bottom;
    }
}
