#pragma once
// A drop-down list without an edit field, drawn by its owner with a fixed
// item height. Every item is a text plus a value. Derived controls draw the
// items and hear the user's choices through the virtual hooks.
#include "rtl/StringList.h"
#include "ui/Canvas.h"
#include "ui/Control.h"

struct TComboBoxArgs {
    TControlArgs Control; // no size: 145 by 22
    int ItemHeight = 16;
};

class TComboBox : public TControl {
public:
    using CreateArgs = TComboBoxArgs;
    explicit TComboBox(TComponent* owner, const TComboBoxArgs& args = {});

    const TStringList& Items() const { return items_; }
    int Count() const { return items_.Count(); }
    int AddItem(const AnsiString& text, intptr_t data = 0);
    void DeleteItem(int index);
    // Replaces an item's text; its value and the selection stay.
    void SetItemText(int index, const AnsiString& text);
    void Clear();

    int ItemIndex() const;
    void SetItemIndex(int index);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    bool DroppedDown() const;
    // The width of the open list (0: as wide as the control).
    void SetDroppedWidth(int width);

    TNotifyEvent OnChange;

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void FillCreateParams(CreateParamsW& p) override;
    void CreateWnd() override;
    // The user changed the selection (with the mouse or a key).
    virtual void Click();
    virtual void DropDown() {}
    virtual void CloseUp() {}
    // Draws one item; `state` holds ODS_* bits. The canvas's brush and font
    // colours are already those of the item's state.
    virtual void DrawItem(int index, const RECT& rect, UINT state, TCanvas& canvas);
    void Change();

private:
    void AddToWindow(const AnsiString& text, intptr_t data);

    TStringList items_;
    int itemHeight_ = 16;
    int itemIndex_ = -1; // the selection while there is no window
};
