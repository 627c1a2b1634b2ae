#pragma once
// The library's push button: drawn by itself, with a 16x16 picture of the
// image module beside a bilingual caption, placed by a layout, a margin and
// a spacing; a hot look while the mouse is over it; and 25 predefined
// bilingual captions with their pictures.
#include "controls/UDataModule.h"
#include "controls/UZLangBox.h"
#include "ui/Button.h"
#include "ui/Themes.h"

#include <cstdint>
#include <functional>
#include <memory>

enum TAlignment : uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
enum TButtonLayout : uint8_t { blGlyphLeft = 0, blGlyphRight = 1, blGlyphTop = 2, blGlyphBottom = 3 };

// Predefined captions; EZBtnPDT_None: the caption comes from CaptionL.
enum EZBtnPDT : int {
    EZBtnPDT_None = 0,
    EZBtnPDT_OK = 1,
    EZBtnPDT_Save = 2,
    EZBtnPDT_Cancel = 3,
    EZBtnPDT_NotSave = 4,
    EZBtnPDT_Close = 5,
    EZBtnPDT_Yes = 6,
    EZBtnPDT_No = 7,
    EZBtnPDT_Apply = 8,
    EZBtnPDT_Next = 9,
    EZBtnPDT_Skip = 10,
    EZBtnPDT_Retry = 11,
    EZBtnPDT_Ignore = 12,
    EZBtnPDT_Preview = 13,
    EZBtnPDT_ZoomIn = 14,
    EZBtnPDT_ZoomOut = 15,
    EZBtnPDT_Reset = 16,
    EZBtnPDT_Up = 17,
    EZBtnPDT_Down = 18,
    EZBtnPDT_Left = 19,
    EZBtnPDT_Right = 20,
    EZBtnPDT_File = 21,
    EZBtnPDT_Fresh = 22,
    EZBtnPDT_Undo = 23,
    EZBtnPDT_Tune = 24,
    EZBtnPDT_Back = 25,
    EZBtnPDT_End = 26
};

// Ukrainian (row 0) and Russian (row 1) texts of the predefined captions.
extern const char* const BtnPredefTexts[2][EZBtnPDT_End];
extern const EImgLs16x16 BtnPredefImages[EZBtnPDT_End];

// Where the picture and the caption go inside the content rectangle.
struct ZBtnLayoutArgs {
    RECT Content{};
    TButtonLayout Layout = blGlyphLeft;
    int Margin = -1;
    int Spacing = 4;
    POINT Offset{2, 2};
    bool HasImage = false;
    bool CaptionEmpty = true;
    bool Multiline = false;
    TAlignment AlignH = taLeftJustify;
};
struct ZBtnLayout {
    POINT Glyph{0, 0};
    RECT Text{};
};
// `measure` gets the width available to the caption and returns the
// caption's extent rectangle; it is not called for an empty caption.
ZBtnLayout CalcZButtonLayout(const ZBtnLayoutArgs& args, const std::function<RECT(int available)>& measure);
// The focus frame: two pixels inside the content, as the default button's,
// pushed out where it would touch what the button shows (`drawn`: the
// picture's drawn part and the caption), so that a free pixel lies between
// them; never over the client's outer pixel. On the 22 x 18 arrows of the
// month page the picture reaches past the content's inner frame.
RECT CalcZButtonFocusFrame(const RECT& content, const RECT& client, const RECT& drawn);

class TZButton : public TButton {
public:
    explicit TZButton(TComponent* owner, const TButtonArgs& args = {});
    ~TZButton() override;

    TLangEvent OnLangChange;
    TZLangBox& CaptionL() { return *captionL_; }
    TZLangBox& HintL() { return *hintL_; }

    EImgLs16x16 ImageNo() const { return imageNo_; }
    TAlignment AlignH() const { return alignH_; }
    bool Multiline() const { return multiline_; }
    EZBtnPDT DefText() const { return defText_; }
    TButtonLayout Layout() const { return layout_; }
    int Margin() const { return margin_; }
    int Spacing() const { return spacing_; }

    // Property writers: out-of-range values are mapped to valid ones.
    void WAlignH(TAlignment value);
    void WMultiLine(bool value);
    void WImageNo(int value);
    void WPredefText(int value);
    void SetLayout(int value);
    void SetMargin(int value);
    void SetSpacing(int value);

    // Storage rules of a form writer.
    bool bStoreCapt() const;
    bool bStoreImg() const;

    void SetCaption(const AnsiString& caption) override;
    // The framework's default-button flag.
    void SetButtonStyle(bool isDefault);

    bool IsDefaultLook() const { return isFocused_; }
    bool MouseInside() const { return mouseInside_; }
    bool Pressed() const { return pressed_; }
    // The picture position and text rectangle of the last drawing.
    const ZBtnLayout& LastLayout() const { return lastLayout_; }

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void SetDrawStyle();
    void DrawItem(const DRAWITEMSTRUCT& request);
    void DrawButton(bool styled, TThemedButton state, HDC dc, bool focused);
    ZBtnLayout CalcButtonLayout(bool styled, TThemedButton state, HDC dc, const RECT& content, POINT offset);
    void EnabledChanged(bool enabled);

    std::unique_ptr<TZLangBox> captionL_;
    std::unique_ptr<TZLangBox> hintL_;
    EImgLs16x16 imageNo_ = eil16x16_End;
    UINT drawFlags_ = 0;
    TAlignment alignH_ = taLeftJustify;
    bool multiline_ = false;
    EZBtnPDT defText_ = EZBtnPDT_None;
    bool isFocused_ = false;
    bool pressed_ = false;
    bool mouseInside_ = false;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    ZBtnLayout lastLayout_;
};
