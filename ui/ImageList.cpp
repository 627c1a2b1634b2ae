/*
 * Wraps a common-controls image list of 24-bit pictures with masks, made at construction and
 * destroyed with the object. Enabled pictures and masks go straight to ImageList_Draw; a disabled
 * picture is rendered as a monochrome mask by PictureMask and embossed by two raster blits, and
 * InkBounds scans the same mask pixel by pixel.
 */
#include "ui/ImageList.h"

#include "ui/Canvas.h"

#include <utility>

namespace {

// A picture's shape, black on white, in a memory DC of its own.
class PictureMask {
public:
    // A one-plane, one-bit bitmap is monochrome. Members are built in declaration order and
    // destroyed in reverse, so the bitmap is selected out before the DC goes and is deleted last.
    PictureMask(HIMAGELIST list, int index, int width, int height, HDC compatibleWith)
        : bitmap_(CreateBitmap(width, height, 1, 1, nullptr)), dc_(compatibleWith), selected_(dc_.Get(), bitmap_.Get())
    {
        // A new bitmap's bits are undefined; whitening first leaves only the picture's opaque
        // pixels black.
        PatBlt(dc_.Get(), 0, 0, width, height, WHITENESS);
        ImageList_Draw(list, index, dc_.Get(), 0, 0, ILD_MASK);
    }
    HDC Dc() const { return dc_.Get(); }

private:
    OwnedBitmap bitmap_;
    MemoryDC dc_;
    SelectedObject selected_;
};

} // namespace

TImageList::TImageList(int width, int height, int capacity, int growBy) : width_(width), height_(height)
{
    // This may fail and leave list_ null; Count, the Add methods, Draw and InkBounds then give 0,
    // nothing or an empty rect.
    list_ = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, capacity, growBy);
}

TImageList::~TImageList()
{
    if (list_)
        ImageList_Destroy(list_);
}

int TImageList::Count() const { return list_ ? ImageList_GetImageCount(list_) : 0; }

int TImageList::AddMasked(HBITMAP strip, COLORREF maskColor)
{
    if (!list_ || !strip)
        return 0;
    // ImageList_AddMasked returns the first new index, not a count; the change in Count is the
    // count: a 64-pixel strip in a 16-wide list adds 4.
    int before = Count();
    ImageList_AddMasked(list_, strip, maskColor);
    return Count() - before;
}

int TImageList::AddIcon(HICON icon)
{
    if (!list_ || !icon)
        return 0;
    // Index -1 appends; a negative result means nothing was added.
    return ImageList_ReplaceIcon(list_, -1, icon) < 0 ? 0 : 1;
}

int TImageList::AddStripResource(HINSTANCE instance, const AnsiString& name)
{
    WideString wide = ToWide(name);
    OwnedBitmap strip(HBITMAP(LoadImageW(instance, wide.c_str(), IMAGE_BITMAP, 0, 0, 0)));
    if (!strip)
        return 0;
    BITMAP bm{};
    GetObjectW(strip.Get(), sizeof bm, &bm);
    return AddMasked(strip.Get(), BottomLeftPixel(strip.Get(), bm.bmHeight));
}

void TImageList::Draw(HDC dc, int x, int y, int index, TDrawingStyle style, TImageType type, bool enabled) const
{
    if (!list_ || index < 0 || index >= Count())
        return;
    UINT flags = style == dsTransparent ? ILD_TRANSPARENT : ILD_NORMAL;
    if (type == itMask)
        flags |= ILD_MASK;
    if (enabled || type == itMask) {
        ImageList_Draw(list_, index, dc, x, y, flags);
        return;
    }
    // Disabled: the picture's shape, once in the highlight colour one pixel
    // down and right, then in the shadow colour over it.
    const PictureMask mask(list_, index, width_, height_, dc);
    // Black text and white background make the monochrome mask's bits blit into a colour DC as
    // pure black and pure white.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
    // Where the mask is black (the picture), the brush; elsewhere the target stays.
    constexpr DWORD kBrushWhereBlack = 0x00B8074A;
    {
        // The inner block puts the caller's brush back before the colours are restored; Select
        // switches to the shadow brush yet still restores that original one.
        SelectedObject brush(dc, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        BitBlt(dc, x + 1, y + 1, width_, height_, mask.Dc(), 0, 0, kBrushWhereBlack);
        brush.Select(dc, GetSysColorBrush(COLOR_BTNSHADOW));
        BitBlt(dc, x, y, width_, height_, mask.Dc(), 0, 0, kBrushWhereBlack);
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const
{
    Draw(canvas.Handle(), x, y, index, dsTransparent, itImage, enabled);
}

TBitmap TImageList::Picture(int index, COLORREF background, bool enabled) const
{
    // Made compatible with the screen, not the memory DC, whose default bitmap would make it
    // monochrome.
    WindowDC screen = WindowDC::Screen();
    OwnedBitmap made(CreateCompatibleBitmap(screen.Get(), width_, height_));
    {
        MemoryDC dc(screen.Get());
        SelectedObject drawnOn(dc.Get(), made.Get());
        OwnedBrush brush(CreateSolidBrush(background));
        RECT all{0, 0, width_, height_};
        FillRect(dc.Get(), &all, brush.Get());
        Draw(dc.Get(), 0, 0, index, dsTransparent, itImage, enabled);
    }
    TBitmap picture;
    picture.Assign(std::move(made));
    return picture;
}

RECT TImageList::InkBounds(int index) const
{
    RECT ink{};
    if (!list_ || index < 0 || index >= Count())
        return ink;
    const PictureMask mask(list_, index, width_, height_, nullptr);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (GetPixel(mask.Dc(), x, y) == RGB(0, 0, 0)) {
                const RECT pixel{x, y, x + 1, y + 1};
                UnionRect(&ink, &ink, &pixel);
            }
    return ink;
}
