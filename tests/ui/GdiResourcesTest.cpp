// Drawing through the layer's owned handles leaves nothing behind: the
// process's GDI objects counted before and after ten thousand draws of
// every kind the program does, and an item drawn on a DC that is not its
// own gives the DC its font back.
#include "GdiCount.h"
#include "WindowDriver.h"
#include "controls/UDataModule.h"
#include "controls/UZButton.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"
#include "ui/ComboBox.h"
#include "ui/Gdi.h"
#include "ui/ImageList.h"

#include <gtest/gtest.h>

namespace {

struct DrawingWindow {
    TComponent owner;
    TForm& form = TestForm(owner, "Drawing", 1, 240, 70);
    TZButton& button = TComponent::Make<TZButton>(
        form, {.Control = {.Parent = &form, .Left = 8, .Top = 8, .Width = 98, .Height = 25}});
    TComboBox& combo = TComponent::Make<TComboBox>(
        form, {.Control = {.Parent = &form, .Left = 8, .Top = 40, .Width = 210, .Height = 22}});

    DrawingWindow()
    {
        button.WPredefText(EZBtnPDT_OK);
        combo.AddItem("Строка");
        form.FinishCreate();
        form.Show();
        PumpFor(100);
    }
};

} // namespace

TEST(GdiResources, TheCountSeesObjectsThatAreNotDeleted)
{
    const int before = GdiObjectCount();
    std::vector<OwnedBrush> kept;
    for (int i = 0; i < 50; ++i)
        kept.emplace_back(CreateSolidBrush(RGB(i, 1, 2)));
    EXPECT_GE(GdiObjectCount() - before, 50);
    kept.clear();
    EXPECT_LE(GdiObjectCount() - before, 0);
}

TEST(GdiResources, TenThousandDrawsLeaveNoObjectBehind)
{
    DrawingWindow w;
    const TImageList& images = *DM_Misc->_ImgLs16x16;
    TBitmap bullet;
    ASSERT_TRUE(bullet.LoadFromResourceName(GetModuleHandleW(nullptr), "IMGBP"));
    bullet.Transparent = true;
    TBitmap picture;
    ASSERT_TRUE(picture.LoadFromResourceName(GetModuleHandleW(nullptr), "IMGOK"));
    picture.Transparent = true;
    // A target to draw on, made once.
    OwnedBitmap surface(CreateBitmap(32, 32, 1, 32, nullptr));
    MemoryDC target;
    SelectedObject onSurface(target.Get(), surface.Get());

    struct Kind {
        const char* name;
        int draws;
        std::function<void(int i)> draw;
    } kinds[] = {
        {"a transparent bitmap drawn", 2000, [&](int) { bullet.DrawTo(target.Get(), 1, 1); }},
        {"a bitmap copied onto a background", 1000, [&](int i) { bullet.OnBackground(RGB(i & 0xFF, 0, 0)); }},
        {"an icon made of a bitmap", 500, [&](int) { picture.MakeIcon(); }},
        {"an image list's picture drawn disabled", 1500,
         [&](int i) { images.Draw(target.Get(), 0, 0, i % images.Count(), dsTransparent, itImage, false); }},
        {"an image list's picture as a bitmap", 1000, [&](int i) { images.Picture(i % images.Count(), RGB(255, 0, 255)); }},
        {"text measured on a window's canvas", 1000,
         [&](int) {
             TCanvas canvas = TCanvas::ForWindow(w.form.Handle());
             canvas.Font.Style = fsBold;
             canvas.TextWidth("Проба");
         }},
        // As the message box measures its text.
        {"text measured on the screen's canvas", 500,
         [&](int) { TCanvas::ForWindow(nullptr).TextExtent("Проба"); }},
        {"a font's cell height", 1000, [&](int) { FontCellHeight(w.form.Font()); }},
        {"an image button painted", 1000,
         [&](int) { RedrawWindow(w.button.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }},
        // A button made anew each time: Wine's buttons keep a copy of every
        // icon they are given until they go.
        {"a button given its icon, then destroyed", 500,
         [&](int) {
             TComponent scope;
             TComponent::Make<TButton>(scope, {.Control = {.Parent = &w.form, .Left = 120, .Top = 8, .Width = 98,
                                                           .Height = 25, .Caption = "OK"}})
                 .SetIcon(picture.MakeIcon());
         }},
    };
    int total = 0;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        k.draw(0); // what is made once and kept (cached fonts and brushes)
        const int before = GdiObjectCount();
        for (int i = 0; i < k.draws; ++i)
            k.draw(i);
        // One object kept by a draw would be hundreds here.
        EXPECT_LE(GdiObjectCount() - before, 2);
        total += k.draws;
    }
    EXPECT_EQ(total, 10000);
}

TEST(GdiResources, AnItemDrawnOnADCThatIsNotItsOwnGivesTheDCItsFontBack)
{
    DrawingWindow w;
    struct Case {
        const char* name;
        TControl& control;
        UINT type;
    } cases[] = {
        {"the image button", w.button, ODT_BUTTON},
        {"the drop-down list", w.combo, ODT_COMBOBOX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedBitmap surface(CreateBitmap(c.control.Width(), c.control.Height(), 1, 32, nullptr));
        MemoryDC dc;
        SelectedObject onSurface(dc.Get(), surface.Get());
        const HGDIOBJ ownFont = GetCurrentObject(dc.Get(), OBJ_FONT);
        DRAWITEMSTRUCT item{};
        item.CtlType = c.type;
        item.CtlID = UINT(GetDlgCtrlID(c.control.Handle()));
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = c.control.Handle();
        item.hDC = dc.Get();
        item.rcItem = {0, 0, c.control.Width(), c.control.Height()};
        EXPECT_EQ(SendMessageW(w.form.Handle(), WM_DRAWITEM, item.CtlID, LPARAM(&item)), TRUE);
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), ownFont);
    }
}
