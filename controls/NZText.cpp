/*
 * Implements the formatted-text control and the format holder of each of its texts. Each TxFmtParm
 * calls back into its owner's ReMeasure with its own text number when its alignment or attributes
 * change, and the setters of text, language, border and line-break mode do the same. ReMeasure
 * parses the texts of the shown language into lines_ and copies each text into laidTexts_. Paint
 * draws only from those two arrays, so a text stored before the window exists shows nothing until
 * a layout runs. WndProc turns a press followed by a release inside the client area into Click.
 */
#include "controls/NZText.h"

#include "controls/Uxfmtparser.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

#include <algorithm>

TxFmtParm::TxFmtParm(uint8_t index, TChangeEvent onChange) : FIndex(index), FOnChange(std::move(onChange)) {}

void TxFmtParm::Update()
{
    if (FOnChange)
        FOnChange(FIndex);
}

void TxFmtParm::Assign(const TxFmtParm& other)
{
    Hor_ = other.Hor_;
    FData = other.FData;
    Update();
}

void TxFmtParm::WHalign(eHAlign value)
{
    // Only the low two bits are kept, so a value above 3 wraps into 0-3.
    Hor_ = uint8_t(value & 3);
    Update();
}

void TxFmtParm::Write(const TxDecorField& field, unsigned value)
{
    FData = field.With(FData, value);
    Update();
}

TNZText::TNZText(TComponent* owner, const TNZTextArgs& args)
    : TControl(owner, args.Control), ClickChgMultyLine(args.ClickChgMultyLine), lang_(IFaceLang),
      multyLine_(args.MultyLine), border_(args.Border)
{
    // Each format calls back with its own index 0-4, so a format change lays out only its own text
    // again.
    for (int i = 0; i < TextCount; ++i)
        fmt_[i] = std::make_unique<TxFmtParm>(uint8_t(i), [this](int n) { ReMeasure(n); });
    // A control given no size gets 50 x 50. A given position is kept; with neither size nor
    // position it goes to (20, 20).
    if (args.Control.Width == 0 && args.Control.Height == 0) {
        const bool placed = args.Control.Left != 0 || args.Control.Top != 0;
        SetBounds(placed ? args.Control.Left : 20, placed ? args.Control.Top : 20, 50, 50);
    }
}

TNZText::~TNZText() = default;

// Indexes 0-4 are offset by lang_ blocks of five, so index 2 with lang_ 1 is slot 7. Published
// indexes 5-14 map straight to slots 0-9, so Text3U (12) is slot 7 as well.
int TNZText::SlotOf(int index) const
{
    if (index >= 0 && index < TextCount)
        return index + TextCount * lang_;
    if (index >= Text1R && index <= Text5U)
        return index - TextCount;
    throw Exception("TNZText: there is no text " + IntToStr(index));
}

AnsiString TNZText::RTx(int index) const { return texts_[SlotOf(index)]; }

void TNZText::WTx(int index, const AnsiString& text)
{
    const int slot = SlotOf(index);
    texts_[slot] = text;
    // The layout always uses the shown language's text, so writing the hidden variant only repeats
    // the same layout.
    ReMeasure(slot % TextCount);
}

TxFmtParm* TNZText::RFmt(int index) const
{
    if (index < 0 || index >= TextCount)
        throw Exception("TNZText: there is no format " + IntToStr(index));
    return fmt_[index].get();
}

void TNZText::WFmt(int index, const TxFmtParm* value)
{
    TxFmtParm* own = RFmt(index);
    // A null value, or the control's own format, changes nothing and starts no layout.
    if (value && value != own)
        own->Assign(*value);
}

void TNZText::WMultyLine(bool value)
{
    multyLine_ = value;
    ReMeasure(-1);
}

void TNZText::WBorder(bool value)
{
    border_ = value;
    ReMeasure(-1);
}

void TNZText::WLang(ELang value)
{
    // Any value other than elg_Ukr falls back to Russian, which keeps lang_ a valid block for
    // SlotOf.
    lang_ = value == elg_Ukr ? elg_Ukr : elg_Rus;
    ReMeasure(-1);
    Invalidate();
}

// An out-of-range n is clamped rather than refused: -1 gives text 1's lines and 9 gives text 5's.
const TxLines& TNZText::LinesOf(int n) const { return lines_[std::clamp(n, 0, TextCount - 1)]; }

void TNZText::ReMeasure(int n)
{
    // A negative n means all five texts; an n above 4 is clamped to the last text.
    const int first = n < 0 ? 0 : std::min(n, TextCount - 1);
    const int last = n < 0 ? TextCount - 1 : first;
    if (Loading() || !HandleAllocated()) {
        // Laid out once there is a window and loading is over; until then
        // nothing of an older text may be painted.
        for (int i = first; i <= last; ++i) {
            lines_[i].Free();
            laidTexts_[i].clear();
        }
        return;
    }
    if (measuring_)
        return; // the height set below changed nothing that the layout reads
    // The flag stays set for the whole layout, so a Resize caused by SetHeight re-enters and
    // returns at once. It is cleared on both the normal path and the exception path.
    measuring_ = true;
    try {
        // Only when the control is aligned to the top or the bottom does its height follow its
        // texts.
        const bool followHeight = Align() == alTop || Align() == alBottom;
        // A border takes 5 pixels of width, covering the etched edge and the 2-pixel left inset
        // that Paint uses.
        const int width = ClientWidth() - (border_ ? 5 : 0);
        const eFmtBreakRules rule = multyLine_ ? efbr_WordWrap : efbr_Ellipsis;
        WindowDC dc(Handle());
        TxGdiMeasurer measurer(dc.Get());
        TxDefEnv env;
        env.VAlign = 2;
        for (int i = first; i <= last; ++i) {
            lines_[i].Free();
            env.HAlign = fmt_[i]->Hor();
            env.Decor = fmt_[i]->RData();
            // The text is copied before parsing, so Paint cuts fragments out of exactly the string
            // their offsets were measured in.
            laidTexts_[i] = RTx(i);
            TxParser parser;
            parser.Init(measurer, p_x_FntDta, &env);
            parser.Parse(laidTexts_[i], width, rule); // a mark-up error: what was laid out stays
            lines_[i] = parser.RLines();
        }
        if (followHeight) {
            int total = 0;
            for (const TxLines& lines : lines_)
                total += int(lines.Height);
            // For example, texts 14 and 16 pixels high with a border give 33. An empty layout
            // still gets 5, or 8 with a border.
            total = std::max(total, 5) + (border_ ? 3 : 0);
            if (total != Height())
                SetHeight(total);
        }
    } catch (...) {
        measuring_ = false;
        throw;
    }
    measuring_ = false;
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_NOCHILDREN);
}

int TNZText::SelDecor(HDC dc, TxDecor decor)
{
    const TxS_FntClrData& table = *p_x_FntDta;
    const int size = table.SizeOf(decor);
    int points = size;
    int offset = 0;
    // For size 12, an upscript is drawn at 8 points raised by 8, and a downscript at 8 points
    // lowered by 4 + 11/6 = 5. For size 9, a downscript gets 6 + 1 = 7 points and an offset of 2 +
    // 10/6 = 3.
    switch (xdScript.Of(decor)) {
    case efsc_Upscript:
        points = 2 * size / 3;
        offset = -points;
        break;
    case efsc_Downscript:
        points = 2 * size / 3 + (size <= 10 ? 1 : 0);
        offset = (size - points) + (points + 3) / 6;
        break;
    default:
        break;
    }
    SelectObject(dc, table.FontOf(decor, points, true).Handle()); // a cached font: borrowed
    SetTextColor(dc, table.ColorOf(decor));
    SetBkMode(dc, TRANSPARENT);
    return offset;
}

void TNZText::BrushColorChanged()
{
    Invalidate();
    Update();
}

void TNZText::Paint(HDC dc)
{
    // The DC's state is saved so the fonts, colours and modes set for each fragment are undone for
    // the caller.
    const int saved = SaveDC(dc);
    SetTextAlign(dc, TA_BASELINE);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, ColorToRGB(Color()));
    const int x0 = border_ ? 2 : 0;
    // Texts stack in one column. y advances by each line's height before the line is drawn, so the
    // baseline sits Descent above y.
    int y = border_ ? 1 : 0;
    auto write = [dc](int x, int y, const AnsiString& text) {
        const WideString wide = ToWide(text);
        TextOutW(dc, x, y, wide.c_str(), int(wide.size()));
    };
    for (int i = 0; i < TextCount; ++i) {
        const AnsiString& text = laidTexts_[i];
        // An empty text takes no vertical space.
        if (text.empty())
            continue;
        const TxLines& lines = lines_[i];
        for (uint32_t l = 0; l < lines.Count; ++l) {
            const TxLine& line = lines[l];
            y += line.Height;
            for (unsigned f = 0; f < line.FragCount(); ++f) {
                const TxFragment& frag = line.Frags[f];
                const int x = x0 + frag.X + line.XOffset;
                const int offset = SelDecor(dc, frag.Decor);
                const int base = y - line.Descent + offset;
                if (xdFraction.Of(frag.Decor)) {
                    // A fraction fragment without text is the fraction bar: a line of its length
                    // drawn at the line's baseline.
                    if (frag.Start == FragNoText) {
                        MoveToEx(dc, x, y - line.Descent, nullptr);
                        LineTo(dc, x + frag.Length, y - line.Descent);
                    } else if (frag.Length == 0) {
                        write(x, base, "-");
                    } else {
                        write(x, base, text.substr(frag.Start, frag.Length));
                    }
                } else if (frag.Start == FragNoText) {
                    // The ellipsis covers what it stands over.
                    SetBkMode(dc, OPAQUE);
                    write(x, base, "...");
                } else if (frag.Length != 0 && frag.Start < text.size()) {
                    write(x, base, text.substr(frag.Start, frag.Length));
                }
            }
        }
    }
    if (border_) {
        RECT rc;
        GetClientRect(Handle(), &rc);
        DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT | BF_ADJUST);
    }
    RestoreDC(dc, saved);
}

// Layout runs when loading ends, when the window is created and on every resize. These are the
// points at which the handle or the width that ReMeasure needs can change.
void TNZText::Loaded()
{
    TControl::Loaded();
    ReMeasure(-1);
}

void TNZText::CreateWnd() { ReMeasure(-1); }

void TNZText::Resize() { ReMeasure(-1); }

void TNZText::Click()
{
    if (ClickChgMultyLine) {
        multyLine_ = !multyLine_;
        ReMeasure(-1);
    }
    if (OnClick)
        OnClick(*this);
}

LRESULT TNZText::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Handle(), &ps);
        Paint(dc);
        EndPaint(Handle(), &ps);
        return 0;
    }
    case WM_PRINTCLIENT: {
        const HDC dc = HDC(wParam);
        if (lParam & PRF_ERASEBKGND) {
            RECT rc;
            GetClientRect(Handle(), &rc);
            ::FillRect(dc, &rc, CachedBrush(Color()));
        }
        Paint(dc);
        return 0;
    }
    case WM_SIZE: {
        // The base handles the size message first, so the layout runs after the new size has been
        // taken.
        const LRESULT result = TControl::WndProc(msg, wParam, lParam);
        Resize();
        return result;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The mouse is captured so that the release is seen even outside the control.
        SetCapture(Handle());
        pressed_ = true;
        return 0;
    case WM_LBUTTONUP:
        if (pressed_) {
            pressed_ = false;
            ReleaseCapture();
            RECT rc;
            GetClientRect(Handle(), &rc);
            // The coordinates are signed 16-bit values: under capture, a release left of or above
            // the window gives negative values, which PtInRect rejects.
            const POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
            if (PtInRect(&rc, pt))
                Click();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture some other way cancels the pending click.
        pressed_ = false;
        break;
    default:
        break;
    }
    return TControl::WndProc(msg, wParam, lParam);
}
