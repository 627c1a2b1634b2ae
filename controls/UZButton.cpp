/*
 * Owner-drawn push button. The window is created with BS_OWNERDRAW, so WM_DRAWITEM reaches the
 * parent and comes back through Reflected to DrawItem. DrawItem picks a themed state from the item
 * flags and from the hover and default-look flags, and DrawButton then paints the face, caption,
 * picture and focus mark. Placement is done by the free function CalcZButtonLayout, which
 * CalcButtonLayout feeds with the property values and a measuring callback, so it can run without
 * a window. WndProc keeps mouseInside_ and isFocused_ current, and each property writer that
 * changes a value invalidates so the next paint reads it.
 */
#include "controls/UZButton.h"

#include "ui/Canvas.h"
#include "ui/Form.h"
#include "ui/Gdi.h"

#include <algorithm>
#include <string>

// Indexed [row][EZBtnPDT], and each row must keep exactly EZBtnPDT_End entries in enum order.
// Index 0 (EZBtnPDT_None) holds an empty text and is never copied, because WPredefText skips None.
const char* const BtnPredefTexts[2][EZBtnPDT_End] = {
{
    "",
    "ОК",
    "Зберегти",
    "Вiдмiна",
    "Не зберігати",
    "Закрити",
    "Так",
    "Нi",
    "Застосувати",
    "Далi",
    "Пропуск",
    "Повтор",
    "Iгнорувати",
    "Перегляд",
    "Збiльшити",
    "Зменьшити",
    "Скинути",
    "Вгору",
    "Униз",
    "Влiво",
    "Вправо",
    "Зберегти",
    "Відновити",
    "Скасувати",
    "Налаштування",
    "Назад",
},
{
    "",
    "ОК",
    "Сохранить",
    "Отмена",
    "Не сохранять",
    "Закрыть",
    "Да",
    "Нет",
    "Применить",
    "Дальше",
    "Пропуск",
    "Повтор",
    "Игнорировать",
    "Просмотр",
    "Увеличить",
    "Уменьшить",
    "Сброс",
    "Вверх",
    "Вниз",
    "Влево",
    "Вправо",
    "Сохранить",
    "Обновить",
    "Отмена",
    "Настройка",
    "Назад",
}};

// Parallel to the text rows: entry i is the picture WPredefText gives caption i, and bStoreImg
// compares against it. Entry 0 is eil16x16_End, the value that means no picture.
const EImgLs16x16 BtnPredefImages[EZBtnPDT_End] = {
    eil16x16_End,
    eil16x16_OK,
    eil16x16_OK,
    eil16x16_Cancel,
    eil16x16_Cancel,
    eil16x16_Cancel,
    eil16x16_OK,
    eil16x16_Cancel,
    eil16x16_Apply,
    eil16x16_Next,
    eil16x16_Skip,
    eil16x16_Apply,
    eil16x16_Skip,
    eil16x16_Look,
    eil16x16_ZoomIn,
    eil16x16_ZoomOu,
    eil16x16_Cancel,
    eil16x16_Up,
    eil16x16_Down,
    eil16x16_Left,
    eil16x16_Right,
    eil16x16_Save,
    eil16x16_Refresh,
    eil16x16_Undo,
    eil16x16_Gear,
    eil16x16_Prev,
};

// The glyph first claims s + 16 pixels on its side; the text later centres using half of that
// shift. Example: content 0..100 wide, spacing 4, glyph left, centred caption 40 wide, offset
// (2,2). Then shift.x = 20 and x = (100-40+1)/2 + (20+1)/2 = 30 + 10 = 40, so the text spans
// 42..82 and the glyph's x is 42 - 4 - 16 = 22.
ZBtnLayout CalcZButtonLayout(const ZBtnLayoutArgs& a, const std::function<RECT(int available)>& measure)
{
    constexpr int kGlyph = 16;
    const RECT& c = a.Content;
    const int w = c.right - c.left;
    const int h = c.bottom - c.top;
    const int s = a.Spacing;
    ZBtnLayout out;
    RECT t = c;
    POINT shift{0, 0};
    if (a.HasImage) {
        switch (a.Layout) {
        case blGlyphLeft: shift = {s + kGlyph, 0}; t.left += s + kGlyph; break;
        case blGlyphRight: shift = {-(s + kGlyph), 0}; t.right -= s + kGlyph; break;
        case blGlyphTop: shift = {0, s + kGlyph}; t.top += s + kGlyph; break;
        case blGlyphBottom: shift = {0, -(s + kGlyph)}; t.bottom -= s + kGlyph; break;
        }
    }
    if (a.CaptionEmpty) {
        // With no caption the glyph is centred in the whole content, ignoring shift and offset,
        // and measure is never called.
        out.Glyph = {c.left + (w - kGlyph + 1) / 2, c.top + (h - kGlyph + 1) / 2};
        out.Text = t;
        return out;
    }
    // Clamped so a glyph wider than the content never asks the measurer for a negative width.
    const int available = std::max(0, int(t.right - t.left));
    RECT e = measure(available);
    const int ew = e.right - e.left;
    const int eh = e.bottom - e.top;
    int x;
    // Multiline captions and a margin of -1 always centre; Margin only counts for single-line left
    // or right alignment.
    if (a.Multiline || a.Margin == -1) {
        x = (w - ew + 1) / 2 + (shift.x + 1) / 2;
    } else {
        switch (a.AlignH) {
        case taLeftJustify: x = shift.x + s + a.Margin; break;
        // Keeps Margin pixels from the right edge, but never starts the text left of shift.x + s,
        // so a long caption cannot run under a left glyph.
        case taRightJustify: x = std::max(w - a.Margin - ew, int(shift.x + s)); break;
        default: x = (w - ew + 1) / 2 + (shift.x + 1) / 2; break;
        }
    }
    // Always centred vertically; a top or bottom glyph moves the text down or up by half its band.
    const int y = (shift.y + 1) / 2 + (h - eh + 1) / 2;
    // The measured rectangle's own left and top are kept; x, y and the caller's offset are added
    // to it.
    t = {e.left + x + a.Offset.x, e.top + y + a.Offset.y, e.right + x + a.Offset.x, e.bottom + y + a.Offset.y};
    out.Text = t;
    if (a.HasImage) {
        switch (a.Layout) {
        // Left and right glyphs sit next to the final text with s pixels between and are centred
        // vertically in the content; top and bottom glyphs are centred horizontally and sit above
        // or below the text.
        case blGlyphLeft: out.Glyph = {t.left - s - kGlyph, c.top + (h - kGlyph + 1) / 2}; break;
        case blGlyphRight: out.Glyph = {t.right + s, c.top + (h - kGlyph + 1) / 2}; break;
        case blGlyphTop: out.Glyph = {c.left + (w - kGlyph + 1) / 2, t.top - s - kGlyph}; break;
        case blGlyphBottom: out.Glyph = {c.left + (w - kGlyph + 1) / 2, t.bottom + s}; break;
        }
    }
    return out;
}

// Example: content {2,2,20,16} gives frame {4,4,18,14}. Drawn {3,5,19,13} inflated by 2 is
// {1,3,21,15}, and the union becomes {1,3,21,15}. Client {0,0,22,18} shrunk to {1,1,21,17} leaves
// {1,3,21,15}.
RECT CalcZButtonFocusFrame(const RECT& content, const RECT& client, const RECT& drawn)
{
    RECT frame = content;
    InflateRect(&frame, -2, -2);
    // With nothing drawn the frame stays two pixels inside the content.
    if (!IsRectEmpty(&drawn)) {
        // The frame's lines lie on its outer pixels: two out, one is free.
        RECT clear = drawn;
        InflateRect(&clear, 2, 2);
        UnionRect(&frame, &frame, &clear);
    }
    RECT face = client;
    InflateRect(&face, -1, -1);
    IntersectRect(&frame, &frame, &face);
    return frame;
}

// The box constructor accepts only "Caption" and "Hint". Each box keeps this control and the
// address of OnLangChange, which is read whenever a language switch fires.
TZButton::TZButton(TComponent* owner, const TButtonArgs& args) : TButton(owner, args)
{
    captionL_ = std::make_unique<TZLangBox>(this, &OnLangChange, "Caption");
    hintL_ = std::make_unique<TZLangBox>(this, &OnLangChange, "Hint");
    DefaultSize(args.Control, 98, 25);
}

TZButton::~TZButton()
{
    // No drawing while the parts go.
    if (HandleAllocated())
        ShowWindow(Handle(), SW_HIDE);
}

// BS_OWNERDRAW stops the system painting the face; it sends WM_DRAWITEM instead, which Reflected
// routes to DrawItem.
void TZButton::FillCreateParams(CreateParamsW& p)
{
    TButton::FillCreateParams(p);
    p.Style |= BS_OWNERDRAW;
}

// Walks up through any panels to the nearest form; isFocused_ is the default-button look, not
// keyboard focus.
void TZButton::CreateWnd()
{
    TButton::CreateWnd();
    // A default button chosen before the window existed gets its look now.
    for (TControl* p = Parent(); p; p = p->Parent())
        if (auto* form = dynamic_cast<TForm*>(p)) {
            isFocused_ = form->DefaultButton == this;
            break;
        }
}

// Repaints because the caption is measured and placed only at paint time.
void TZButton::SetCaption(const AnsiString& caption)
{
    TButton::SetCaption(caption);
    Invalidate();
}

// Only a real change repaints, so repeated BM_SETSTYLE messages carrying the same flag cost
// nothing.
void TZButton::SetButtonStyle(bool isDefault)
{
    if (isDefault == isFocused_)
        return;
    isFocused_ = isDefault;
    Invalidate();
}

// Values above taCenter fall back to left.
void TZButton::WAlignH(TAlignment value)
{
    alignH_ = value <= taCenter ? value : taLeftJustify;
    Invalidate();
}

void TZButton::WMultiLine(bool value)
{
    multiline_ = value;
    Invalidate();
}

// Ignored while a predefined caption is set, since that caption chose the picture. Values outside
// 0..eil16x16_End become eil16x16_End, meaning no picture.
void TZButton::WImageNo(int value)
{
    if (value == imageNo_ || defText_ != EZBtnPDT_None)
        return;
    imageNo_ = value >= 0 && value <= eil16x16_End ? EImgLs16x16(value) : eil16x16_End;
    Invalidate();
}

// Out-of-range values become EZBtnPDT_None. Choosing None keeps the current texts and picture; a
// predefined entry overwrites both language texts and sets imageNo_ directly, past WImageNo's
// guard.
void TZButton::WPredefText(int value)
{
    if (value == defText_)
        return;
    if (value < EZBtnPDT_None || value >= EZBtnPDT_End)
        value = EZBtnPDT_None;
    defText_ = EZBtnPDT(value);
    if (defText_ != EZBtnPDT_None) {
        // Ukrainian first, so the caption ends up in the box's own language.
        captionL_->SetLUkr(BtnPredefTexts[0][defText_]);
        captionL_->SetLRus(BtnPredefTexts[1][defText_]);
        imageNo_ = BtnPredefImages[defText_];
    }
    Invalidate();
}

// Out-of-range layouts map to blGlyphBottom.
void TZButton::SetLayout(int value)
{
    if (value == layout_)
        return;
    layout_ = value >= blGlyphLeft && value <= blGlyphBottom ? TButtonLayout(value) : blGlyphBottom;
    Invalidate();
}

// Values below -1 are ignored rather than mapped; -1 selects centring in CalcZButtonLayout.
void TZButton::SetMargin(int value)
{
    if (value == margin_ || value < -1)
        return;
    margin_ = value;
    Invalidate();
}

// Negative spacing is stored as 0.
void TZButton::SetSpacing(int value)
{
    if (value == spacing_)
        return;
    spacing_ = value < 0 ? 0 : value;
    Invalidate();
}

// A predefined caption is regenerated by WPredefText on load, so only a typed caption is stored.
bool TZButton::bStoreCapt() const { return defText_ == EZBtnPDT_None; }

// A picture is stored only if there is one and it differs from the predefined caption's own,
// because WPredefText sets that one again on load.
bool TZButton::bStoreImg() const
{
    if (imageNo_ == eil16x16_End)
        return false;
    return !(defText_ > EZBtnPDT_None && defText_ < EZBtnPDT_End && imageNo_ == BtnPredefImages[defText_]);
}

// Rebuilt on every paint. DT_NOPREFIX shows ampersands literally instead of as mnemonics, and
// DT_NOCLIP lets the text draw beyond the computed rectangle.
void TZButton::SetDrawStyle()
{
    drawFlags_ = alignH_ == taCenter ? DT_CENTER : alignH_ == taRightJustify ? DT_RIGHT : DT_LEFT;
    drawFlags_ |= multiline_ ? DT_WORDBREAK : DT_SINGLELINE;
    drawFlags_ |= DT_NOCLIP | DT_NOPREFIX;
}

// Pressed wins over hot, and hot (mouse inside) wins over defaulted, which covers keyboard focus
// and the default flag. pressed_ is kept because DrawButton reads it for the frame, the text
// offset and the glyph.
void TZButton::DrawItem(const DRAWITEMSTRUCT& request)
{
    SetDrawStyle();
    pressed_ = (request.itemState & ODS_SELECTED) != 0;
    const bool focused = (request.itemState & ODS_FOCUS) != 0;
    TThemedButton state;
    if (request.itemState & ODS_DISABLED)
        state = tbPushButtonDisabled;
    else if (pressed_)
        state = tbPushButtonPressed;
    else if (focused || isFocused_ || mouseInside_)
        state = mouseInside_ ? tbPushButtonHot : tbPushButtonDefaulted;
    else
        state = tbPushButtonNormal;
    // Passes whether styles are on; DrawButton still falls back to the plain look if the style
    // service declines.
    DrawButton(TStyleServices::Instance().Enabled(), state, request.hDC, focused);
}

// The measurer asks the style service first so the size matches themed drawing. Otherwise
// DrawTextW with DT_CALCRECT fills in e, which starts as the available width and zero height; with
// DT_WORDBREAK it wraps within that width.
ZBtnLayout TZButton::CalcButtonLayout(bool styled, TThemedButton state, HDC dc, const RECT& content, POINT offset)
{
    ZBtnLayoutArgs args;
    args.Content = content;
    args.Layout = layout_;
    args.Margin = margin_;
    args.Spacing = spacing_;
    args.Offset = offset;
    args.HasImage = imageNo_ != eil16x16_End;
    args.CaptionEmpty = Caption().empty();
    args.Multiline = multiline_;
    args.AlignH = alignH_;
    WideString text = ToWide(Caption());
    return CalcZButtonLayout(args, [&](int available) {
        RECT e{0, 0, available, 0};
        if (styled) {
            DWORD flags = DT_CALCRECT | ((drawFlags_ & DT_SINGLELINE) ? DT_SINGLELINE : 0);
            if (TStyleServices::Instance().TextExtent(Handle(), dc, state, text.c_str(), int(text.size()), flags, e))
                return e;
            // Reset because the failed extent call may have changed e.
            e = {0, 0, available, 0};
        }
        DrawTextW(dc, text.c_str(), int(text.size()), &e, (drawFlags_ & ~UINT(DT_SINGLELINE)) | DT_CALCRECT);
        return e;
    });
}

void TZButton::DrawButton(bool styled, TThemedButton state, HDC dc, bool focused)
{
    // Width and Height serve before the window exists; afterwards the real client rectangle
    // replaces them.
    RECT client{0, 0, Width(), Height()};
    if (HandleAllocated())
        GetClientRect(Handle(), &client);
    // Measured and written in the button's font; the item DC gets its own back.
    SelectedObject font(dc, Font().Handle());
    RECT content = client;
    // The style service returns the content rectangle inside its face. If it declines, the plain
    // face is drawn with content two pixels in, and styled is cleared for the measurer and for the
    // focus rule below.
    if (!(styled && TStyleServices::Instance().DrawButton(Handle(), dc, state, client, content))) {
        styled = false;
        content = client;
        InflateRect(&content, -2, -2);
        UINT frame = 0x18; // a push button frame
        if (Enabled() && pressed_)
            frame |= DFCS_PUSHED;
        else if (!Enabled())
            frame |= DFCS_INACTIVE;
        DrawFrameControl(dc, &client, DFC_BUTTON, frame);
    }
    // A pressed caption moves one more pixel right and down.
    const POINT offset = pressed_ ? POINT{3, 3} : POINT{2, 2};
    // Kept so LastLayout reports the positions of this paint.
    lastLayout_ = CalcButtonLayout(styled, state, dc, content, offset);
    SetTextColor(dc, ColorToRGB(state == tbPushButtonDisabled ? clGrayText : Font().Color));
    SetBkMode(dc, TRANSPARENT);
    WideString text = ToWide(Caption());
    RECT textRect = lastLayout_.Text;
    DrawTextW(dc, text.c_str(), int(text.size()), &textRect, drawFlags_);
    // Without DM_Misc there is no picture and no ink for the focus mark.
    const bool picture = DM_Misc && imageNo_ != eil16x16_End;
    POINT glyph = lastLayout_.Glyph;
    if (pressed_)
        ++glyph.y;
    if (picture)
        DM_Misc->_ImgLs16x16->Draw(dc, glyph.x, glyph.y, imageNo_, dsTransparent, itImage,
                                   state != tbPushButtonDisabled);
    // The keyboard's mark in either look (a button with a picture and no
    // caption, as the month page's arrows, shows nothing else of it); the
    // plain look marks the default button too.
    if (!focused && (styled || !isFocused_))
        return;
    // Starts empty, so a button with neither caption nor picture gets the plain inset frame.
    RECT drawn{};
    if (!Caption().empty())
        drawn = textRect;
    if (picture) {
        // Measured only for the mark: it reads the picture's pixels.
        RECT ink = DM_Misc->_ImgLs16x16->InkBounds(imageNo_);
        OffsetRect(&ink, glyph.x, glyph.y);
        UnionRect(&drawn, &drawn, &ink);
    }
    TCanvas::DrawFocusMark(dc, CalcZButtonFocusFrame(content, client, drawn));
}

// If PassFocusOn returns false, the form's own window takes the focus.
void TZButton::EnabledChanged(bool enabled)
{
    // A disabled button must not keep the keyboard: its form moves the focus on.
    if (!enabled && !PassFocusOn())
        if (TForm* form = ParentForm())
            ::SetFocus(form->Handle());
    Invalidate();
}

bool TZButton::Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // TRUE tells the system the item was drawn; any other message goes to the base.
    if (msg == WM_DRAWITEM) {
        DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        result = TRUE;
        return true;
    }
    return TButton::Reflected(msg, wParam, lParam, result);
}

LRESULT TZButton::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONDBLCLK:
        // A double click is a second press.
        SendMessageW(Handle(), WM_LBUTTONDOWN, wParam, lParam);
        return 0;
    case WM_ENABLE: {
        // The base runs first, so the window's enabled state is already set when focus moves and
        // the button repaints.
        LRESULT r = TButton::WndProc(msg, wParam, lParam);
        EnabledChanged(wParam != 0);
        return r;
    }
    case WM_MOUSEMOVE:
        if (!mouseInside_) {
            mouseInside_ = true;
            // Leave tracking is armed once per entry; WM_MOUSELEAVE clears the flag, so the next
            // move arms it again.
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
            TrackMouseEvent(&track);
            Invalidate();
        }
        break;
    case WM_MOUSELEAVE:
        if (mouseInside_) {
            mouseInside_ = false;
            Invalidate();
        }
        break;
    case BM_SETSTYLE:
        // The dialog manager moves the default look between push buttons;
        // this button keeps drawing itself and only takes the flag.
        SetButtonStyle((wParam & 0x0F) == BS_DEFPUSHBUTTON);
        // The low four bits hold the button type; forcing BS_OWNERDRAW there keeps the base from
        // making this a system-drawn default button.
        return TButton::WndProc(msg, (wParam & ~WPARAM(0x0F)) | BS_OWNERDRAW, lParam);
    case WM_GETDLGCODE:
        // Focused, however the focus came (a control's own Tab, a click), it
        // has the default look from its form (TForm::ControlFocused), and
        // Enter presses it.
        return DLGC_BUTTON | (isFocused_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    }
    return TButton::WndProc(msg, wParam, lParam);
}
