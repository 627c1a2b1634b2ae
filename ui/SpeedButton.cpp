/*
 * Paints an owner-drawn system button itself. Reflected takes the WM_DRAWITEM and BN_CLICKED
 * notifications passed to it, and paints the face with Draw or fires OnClick through Click.
 */
#include "ui/SpeedButton.h"

#include <utility>

TSpeedButton::TSpeedButton(TComponent* owner, const TSpeedButtonArgs& args) : TControl(owner, args.Control)
{
    SetParentColor(true);
    DefaultSize(args.Control, 23, 22);
}

void TSpeedButton::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = L"BUTTON";
    p.Style |= BS_OWNERDRAW;
}

void TSpeedButton::SetGlyph(TBitmap glyph)
{
    glyph_ = std::move(glyph);
    glyph_.Transparent = true;
    Invalidate();
}

void TSpeedButton::Click()
{
    if (OnClick)
        OnClick(*this);
}

void TSpeedButton::Draw(const DRAWITEMSTRUCT& item) const
{
    HDC dc = item.hDC;
    RECT rc = item.rcItem;
    // ODS_SELECTED is set while the button is held down. The edge then looks sunken and the glyph
    // moves one pixel down and right.
    const bool down = item.itemState & ODS_SELECTED;
    FillRect(dc, &rc, CachedBrush(Color()));
    DrawEdge(dc, &rc, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    if (glyph_.Empty())
        return;
    const int shift = down ? 1 : 0;
    // The glyph is centred. A 23-wide button with a 16-wide glyph gives x = 3, or 4 when down.
    const int x = (rc.right - rc.left - glyph_.Width()) / 2 + shift;
    const int y = (rc.bottom - rc.top - glyph_.Height()) / 2 + shift;
    if (item.itemState & ODS_DISABLED) {
        // When disabled, the glyph is made into an icon so that DrawStateW can draw it greyed.
        OwnedIcon icon = glyph_.MakeIcon();
        DrawStateW(dc, nullptr, nullptr, LPARAM(icon.Get()), 0, x, y, 0, 0, DST_ICON | DSS_DISABLED);
    } else {
        glyph_.DrawTo(dc, x, y);
    }
}

bool TSpeedButton::Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        Click();
        result = 0;
        return true;
    }
    if (msg == WM_DRAWITEM) {
        Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        result = TRUE;
        return true;
    }
    return false;
}
