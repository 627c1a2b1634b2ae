#pragma once
// A drop-down list without an edit field, drawn by its owner with a fixed
// item height (csOwnerDrawFixed), or a list with an edit field in which the
// person may also type (csDropDown). Every item is a text plus a value.
// Derived controls draw the items and hear the user's choices through the
// virtual hooks. Keys typed in the edit field reach OnKeyDown and
// OnKeyPress of the combo box.
#include "rtl/StringList.h"
#include "ui/Canvas.h"
#include "ui/Control.h"

enum TComboBoxStyle { csOwnerDrawFixed, csDropDown };

struct TComboBoxArgs {
    TControlArgs Control; // no size: 145 by 22
    int ItemHeight = 16;  // of the owner-drawn list
    TComboBoxStyle Style = csOwnerDrawFixed;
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
    void SetDroppedDown(bool value);
    // The text of the edit field (of the selected item without one).
    AnsiString Text() const;
    void SetText(const AnsiString& text);
    // The width of the open list (0: as wide as the control).
    void SetDroppedWidth(int width);

    TNotifyEvent OnChange;
    // The person chose an item of the list; an edit field already shows it.
    TNotifyEvent OnSelect;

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
    friend LRESULT CALLBACK ComboEditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    void AddToWindow(const AnsiString& text, intptr_t data);
    TStringList items_;
    int itemHeight_ = 16;
    TComboBoxStyle style_;
    int itemIndex_ = -1; // the selection while there is no window
};
