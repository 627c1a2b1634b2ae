#pragma once
// A list box whose lines carry a value each (the framework's item objects),
// optionally drawn by its owner with a fixed item height.
#include "rtl/StringList.h"
#include "ui/Control.h"

#include <functional>

struct TOwnerDrawState {
    bool Selected = false;
    bool Focused = false;
};

struct TListBoxArgs {
    TControlArgs Control;
    bool OwnerDrawFixed = false;
    bool IntegralHeight = false;
    bool HorizontalScroll = true;
    int ItemHeight = 16; // of an owner-drawn list
};

class TListBox : public TControl {
public:
    using CreateArgs = TListBoxArgs;
    explicit TListBox(TComponent* owner, const TListBoxArgs& args = {})
        : TControl(owner, args.Control), OwnerDrawFixed(args.OwnerDrawFixed), IntegralHeight(args.IntegralHeight),
          HorizontalScroll(args.HorizontalScroll), itemHeight_(args.ItemHeight)
    {
        SetColor(clWindow);
    }

    bool OwnerDrawFixed = false;
    bool IntegralHeight = false;
    bool HorizontalScroll = true;

    // The lines as they are shown, each with its value.
    const TStringList& Items() const { return items_; }
    int AddItem(const AnsiString& text, intptr_t data = 0);
    void Clear();
    int Count() const { return items_.Count(); }

    int ItemIndex() const;
    void SetItemIndex(int index);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    int ScrollWidth() const { return scrollWidth_; }
    void SetScrollWidth(int width);
    int TopIndex() const;

    // Holds the list from repainting while many lines change. A paint that
    // comes meanwhile (the list was uncovered) still draws the lines.
    void BeginUpdate();
    void EndUpdate();

    using TDrawItemEvent = std::function<void(TListBox& sender, int index, HDC dc, const RECT& rect, TOwnerDrawState state)>;
    TDrawItemEvent OnDrawItem;

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void AddToWindow(const AnsiString& text);

    TStringList items_;
    int itemHeight_ = 16;
    int scrollWidth_ = 0;
    int updateCount_ = 0;
};
