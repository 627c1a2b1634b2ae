#pragma once
// The formatted-text control: up to five short texts in the library's
// mark-up (Uxfmtcmd.h), each in a Russian and a Ukrainian variant, shown
// one under the other in the language of the control. Each text has a
// default format (alignment and attributes). The control lays its texts out
// whenever its width, texts, formats, language or line-break mode change,
// keeps the laid-out lines and paints from them. Aligned to the top or the
// bottom of its parent, it takes the height of its text. A click can switch
// it between wrapped and single-line display (each line then ends in "..."
// when it is too long).
#include "controls/UZLangBox.h"
#include "controls/Uxfmtdata.h"
#include "controls/Uxfmtlines.h"
#include "ui/Control.h"

#include <cstdint>
#include <functional>
#include <memory>

// The default format of one text: its lines' alignment and its attribute
// word. The attribute properties are views of the word (DFM_Data); each of
// their writers, and WHalign, makes the owner lay the text out again.
class TxFmtParm {
public:
    using TChangeEvent = std::function<void(int index)>;
    TxFmtParm(uint8_t index, TChangeEvent onChange);
    virtual ~TxFmtParm() = default;

    // Tells the owner that text FIndex must be laid out again.
    void Update();
    // Takes over the other's alignment and attributes (not its text number
    // or owner) and tells the owner.
    void Assign(const TxFmtParm& other);

    uint8_t Index() const { return FIndex; }
    eHAlign Hor() const { return eHAlign(Hor_); }
    void WHalign(eHAlign value);
    eFontStyle RStyle() const { return eFontStyle(xdStyle.Of(FData)); }
    void WStyle(eFontStyle value) { Write(xdStyle, value); }
    eOneBit RUnderline() const { return eOneBit(xdUnderline.Of(FData)); }
    void WUnderline(eOneBit value) { Write(xdUnderline, value); }
    eOneBit RStrikeout() const { return eOneBit(xdStrikeout.Of(FData)); }
    void WStrikeout(eOneBit value) { Write(xdStrikeout, value); }
    eFontScript RScript() const { return eFontScript(xdScript.Of(FData)); }
    void WScript(eFontScript value) { Write(xdScript, value); }
    eRelFontSize RSizeN() const { return eRelFontSize(xdRelSize.Of(FData)); }
    void WSizeN(eRelFontSize value) { Write(xdRelSize, value); }
    eFontNum RFontN() const { return eFontNum(xdFontNum.Of(FData)); }
    void WFontN(eFontNum value) { Write(xdFontNum, value); }
    exclrtbl32 RClr_N() const { return exclrtbl32(xdColor.Of(FData)); }
    void WClr_N(exclrtbl32 value) { Write(xdColor, value); }
    // The whole word, as a form stores it; no new layout.
    uint16_t RData() const { return FData; }
    void WData(uint16_t value) { FData = value; }

private:
    void Write(const TxDecorField& field, unsigned value);

    uint8_t FIndex;
    TChangeEvent FOnChange;
    uint8_t Hor_ = eha_Left;
    TxDecor FData = 0;
};

struct TNZTextArgs {
    TControlArgs Control; // no size: 50 x 50 at (20, 20)
    bool MultyLine = true;
    bool Border = false;
    bool ClickChgMultyLine = false;
};

class TNZText : public TControl {
public:
    using CreateArgs = TNZTextArgs;
    explicit TNZText(TComponent* owner, const TNZTextArgs& args = {});
    ~TNZText() override;

    // Text indexes: 0-4 text 1-5 of the language shown; then the published
    // Russian and Ukrainian texts.
    enum : int {
        Text1R = 5, Text2R, Text3R, Text4R, Text5R,
        Text1U = 10, Text2U, Text3U, Text4U, Text5U,
    };
    static constexpr int TextCount = 5;
    AnsiString RTx(int index) const;
    // Stores the text and lays out its text number, whichever language it is.
    void WTx(int index, const AnsiString& text);

    // The format of text 1-5 (index 0-4); the control owns it.
    TxFmtParm* RFmt(int index) const;
    // Copies the alignment and attributes of `value` into the text's own
    // format and lays the text out again; `value` stays the caller's.
    void WFmt(int index, const TxFmtParm* value);

    bool MultyLine() const { return multyLine_; }
    void WMultyLine(bool value);
    ELang Lang() const { return lang_; }
    void WLang(ELang value);
    bool Border() const { return border_; }
    void WBorder(bool value);
    // A click toggles MultyLine (OnClick fires for every click all the same).
    bool ClickChgMultyLine = false;

    // Lays out text n (0-4), or all five for -1, and asks for a repaint.
    void ReMeasure(int n);
    // The lines laid out for text n (0-4) of the language shown.
    const TxLines& LinesOf(int n) const;

    // Selects the font and colour of a decor into the DC; returns the
    // baseline offset of its script.
    static int SelDecor(HDC dc, TxDecor decor);
    // Repaints in the control's colour.
    void BrushColorChanged();

    void Loaded() override;

protected:
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    virtual void Resize();
    virtual void Click();
    virtual void Paint(HDC dc);

private:
    int SlotOf(int index) const;

    AnsiString texts_[2 * TextCount];           // Russian 1-5, then Ukrainian 1-5
    std::unique_ptr<TxFmtParm> fmt_[TextCount];
    TxLines lines_[TextCount];                  // of the language shown
    AnsiString laidTexts_[TextCount];           // the texts the lines were laid out from
    ELang lang_;
    bool multyLine_ = true;
    bool border_ = false;
    bool measuring_ = false;
    bool pressed_ = false;
};
