/*
 * Reads the icons of a file through ExtractIconExW and paints the chosen small icon onto a new
 * 32-bit bitmap, which becomes a speed button's glyph. GetIconsCount supplies both the icon count
 * and the small-icon size used for the bitmap. SetBtnIcon extracts exactly that many handles,
 * draws inside a scope that ends the memory DC's selection, and only then hands the bitmap to the
 * glyph.
 */
#include "messages/Ubtnicon.h"

#include "ui/Canvas.h"

#include <climits>
#include <shellapi.h>
#include <vector>

int GetIconsCount(const AnsiString& fileName, int* width, int* height)
{
    if (width)
        *width = GetSystemMetrics(SM_CXSMICON);
    if (height)
        *height = GetSystemMetrics(SM_CYSMICON);
    // A file that cannot be read answers UINT_MAX, which is no count.
    const UINT count = ExtractIconExW(ToWide(fileName).c_str(), -1, nullptr, nullptr, 0);
    return count == UINT_MAX ? 0 : int(count);
}

void SetBtnIcon(const AnsiString& fileName, TSpeedButton* button, int index)
{
    int width = 0, height = 0;
    const int count = GetIconsCount(fileName, &width, &height);
    if (count <= 0 || !button)
        return;
    std::vector<HICON> extracted(size_t(count), nullptr);
    // Only small icons are requested, because the large-icon array is null.
    ExtractIconExW(ToWide(fileName).c_str(), 0, nullptr, extracted.data(), UINT(count));
    std::vector<OwnedIcon> icons;
    for (HICON icon : extracted)
        icons.emplace_back(icon);
    if (index < 0 || index >= count)
        index = 0;

    OwnedBitmap picture = CreateBitmap32(width, height);
    if (!picture)
        return;
    {
        // This block ends the bitmap's selection into the DC before the bitmap moves into the
        // glyph, since a GDI bitmap can be selected into only one DC at a time.
        MemoryDC dc;
        SelectedObject drawnOn(dc.Get(), picture.Get());
        TCanvas canvas(dc.Get());
        // The whole glyph is cleared: nothing of a former picture may show
        // through the icon's transparent parts.
        canvas.BrushColor = clWhite;
        canvas.FillRect(RECT{0, 0, width, height});
        // A null handle, left where extraction filled fewer slots, leaves the glyph plain white.
        if (icons[size_t(index)])
            DrawIconEx(dc.Get(), 0, 0, icons[size_t(index)].Get(), width, height, 0, nullptr, DI_NORMAL);
    }
    TBitmap glyph;
    glyph.Assign(std::move(picture));
    button->SetGlyph(std::move(glyph));
}
