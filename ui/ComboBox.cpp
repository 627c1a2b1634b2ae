/*
 * Implements the combo box over the system COMBOBOX class. While there is no window, the items
 * live in items_ (each a text plus a value) and the selection in itemIndex_. CreateWnd copies them
 * into the window once it exists; from then on each change goes to both the list and the window,
 * and ItemIndex and Text ask the window. In the drop-down style the edit field is subclassed with
 * ComboEditProc so that its keys reach the box's handlers. The other style is owner-drawn, served
 * through WM_MEASUREITEM and WM_DRAWITEM in Reflected.
 */
#include "ui/ComboBox.h"

#include "ui/Application.h"
#include "ui/Form.h"

#include <commctrl.h>

// The edit field of a csDropDown box: its keys go to the box's handlers.
LRESULT CALLBACK ComboEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR ref)
{
    // ref is the TComboBox pointer given to SetWindowSubclass in CreateWnd.
    auto* box = reinterpret_cast<TComboBox*>(ref);
    // Exceptions from the handlers are reported and the message is dropped, so none leaves through
    // the system's callback.
    try {
        switch (msg) {
        case WM_KEYDOWN:
            if (box->OnKeyDown) {
                WORD key = WORD(wParam);
                box->OnKeyDown(*box, key, KeyboardShiftState());
                // A handler that sets key to 0 swallows the key; a key it changed is passed on in
                // place of the original.
                if (key == 0)
                    return 0;
                wParam = key;
            }
            break;
        case WM_CHAR:
            // When RunKeyPress returns false, the character is not passed on to the edit field.
            if (box->OnKeyPress && !RunKeyPress(box->OnKeyPress, *box, wParam))
                return 0;
            break;
        case WM_GETDLGCODE: {
            LRESULT code = DefSubclassProc(hwnd, msg, wParam, lParam);
            // DLGC_WANTMESSAGE is added when DialogKeyUnclaimed says so for the message at hand,
            // so that the edit field gets that key.
            if (lParam && DialogKeyUnclaimed(*box, *reinterpret_cast<const MSG*>(lParam), code))
                code |= DLGC_WANTMESSAGE;
            return code;
        }
        case WM_NCDESTROY:
            // The subclass is removed as the edit window goes, under the same id 1 it was set
            // with.
            RemoveWindowSubclass(hwnd, ComboEditProc, 1);
            break;
        }
    } catch (const std::exception& e) {
        ReportCallbackException(&e);
        return 0;
    } catch (...) {
        ReportCallbackException(nullptr);
        return 0;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

TComboBox::TComboBox(TComponent* owner, const TComboBoxArgs& args)
    : TControl(owner, args.Control), itemHeight_(args.ItemHeight), style_(args.Style)
{
    SetColor(clWindow);
    DefaultSize(args.Control, 145, 22);
}

void TComboBox::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = L"COMBOBOX";
    p.Style |= WS_TABSTOP | WS_VSCROLL | CBS_HASSTRINGS;
    // Only the list style is owner-drawn, with fixed-height items; the edit style draws its own
    // text.
    p.Style |= style_ == csDropDown ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
}

void TComboBox::CreateWnd()
{
    if (style_ == csDropDown) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        if (GetComboBoxInfo(Handle(), &info) && info.hwndItem)
            SetWindowSubclass(info.hwndItem, ComboEditProc, 1, DWORD_PTR(this));
    } else {
        // The item height asked for while the window was being made could not
        // reach this object yet: set it now, for the field and for the items.
        SendMessageW(Handle(), CB_SETITEMHEIGHT, WPARAM(-1), itemHeight_);
        // The call with -1 sizes the selection field; this one, with 0, sizes the list items.
        SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, itemHeight_);
    }
    for (const auto& item : items_.Items())
        AddToWindow(item.Text, item.Object);
    SendMessageW(Handle(), CB_SETCURSEL, WPARAM(itemIndex_), 0);
}

void TComboBox::AddToWindow(const AnsiString& text, intptr_t data)
{
    // CB_ADDSTRING returns the index where the string landed, and the value is set at that index.
    LRESULT i = SendMessageW(Handle(), CB_ADDSTRING, 0, LPARAM(ToWide(text).c_str()));
    SendMessageW(Handle(), CB_SETITEMDATA, WPARAM(i), LPARAM(data));
}

int TComboBox::AddItem(const AnsiString& text, intptr_t data)
{
    int index = items_.AddObject(text, data);
    if (HandleAllocated())
        AddToWindow(text, data);
    return index;
}

void TComboBox::DeleteItem(int index)
{
    if (index < 0 || index >= items_.Count())
        return;
    items_.Delete(index);
    // The kept selection follows the deletion: deleting item 1 with item 3 selected leaves item 2
    // selected; deleting the selected item clears the selection.
    if (itemIndex_ == index)
        itemIndex_ = -1;
    else if (itemIndex_ > index)
        --itemIndex_;
    if (HandleAllocated())
        SendMessageW(Handle(), CB_DELETESTRING, WPARAM(index), 0);
}

void TComboBox::SetItemText(int index, const AnsiString& text)
{
    if (index < 0 || index >= items_.Count())
        return;
    items_.SetString(index, text);
    if (!HandleAllocated())
        return;
    // The window's selection is read before the string is replaced and is put back when it was the
    // replaced item.
    int selected = ItemIndex();
    SendMessageW(Handle(), CB_DELETESTRING, WPARAM(index), 0);
    SendMessageW(Handle(), CB_INSERTSTRING, WPARAM(index), LPARAM(ToWide(text).c_str()));
    SendMessageW(Handle(), CB_SETITEMDATA, WPARAM(index), LPARAM(items_.Objects(index)));
    if (selected == index)
        SendMessageW(Handle(), CB_SETCURSEL, WPARAM(selected), 0);
}

void TComboBox::Clear()
{
    items_.Clear();
    itemIndex_ = -1;
    if (HandleAllocated())
        SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
}

int TComboBox::ItemIndex() const
{
    return HandleAllocated() ? int(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)) : itemIndex_;
}

void TComboBox::SetItemIndex(int index)
{
    // Any index outside the items is kept as -1, that is, no selection.
    itemIndex_ = index >= 0 && index < items_.Count() ? index : -1;
    if (HandleAllocated())
        SendMessageW(Handle(), CB_SETCURSEL, WPARAM(index), 0);
}

void TComboBox::SetItemHeight(int height)
{
    itemHeight_ = height;
    if (HandleAllocated()) {
        SendMessageW(Handle(), CB_SETITEMHEIGHT, WPARAM(-1), height);
        SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, height);
        Invalidate();
    }
}

bool TComboBox::DroppedDown() const
{
    return HandleAllocated() && SendMessageW(Handle(), CB_GETDROPPEDSTATE, 0, 0);
}

void TComboBox::SetDroppedDown(bool value)
{
    if (HandleAllocated())
        SendMessageW(Handle(), CB_SHOWDROPDOWN, value, 0);
}

AnsiString TComboBox::Text() const
{
    if (!HandleAllocated()) {
        int i = itemIndex_;
        // Without a window, the drop-down style's text is its caption, which SetText also sets;
        // the list style shows the kept selected item, or nothing.
        return style_ == csDropDown ? Caption() : i >= 0 ? items_[i] : AnsiString();
    }
    int n = GetWindowTextLengthW(Handle());
    // One more character holds GetWindowTextW's terminator, which the resize cuts off again.
    WideString text(size_t(n) + 1, L'\0');
    GetWindowTextW(Handle(), text.data(), n + 1);
    text.resize(size_t(n));
    return ToAnsi(text);
}

void TComboBox::SetText(const AnsiString& text) { SetCaption(text); }

void TComboBox::SetDroppedWidth(int width)
{
    if (HandleAllocated())
        SendMessageW(Handle(), CB_SETDROPPEDWIDTH, WPARAM(width), 0);
}

void TComboBox::Click() { Change(); }

void TComboBox::Change()
{
    if (OnChange)
        OnChange(*this);
}

void TComboBox::DrawItem(int index, const RECT& rect, UINT, TCanvas& canvas)
{
    canvas.FillRect(rect);
    if (index >= 0 && index < items_.Count())
        canvas.TextOut(rect.left + 2, rect.top, items_[index]);
}

bool TComboBox::Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (msg) {
    case WM_COMMAND:
        switch (HIWORD(wParam)) {
        case CBN_SELCHANGE:
            // The edit field takes the chosen item's text only after this
            // notice: give it now, so the handlers read what was chosen.
            if (style_ == csDropDown && ItemIndex() >= 0 && ItemIndex() < items_.Count())
                SetCaption(items_[ItemIndex()]);
            Click();
            if (OnSelect)
                OnSelect(*this);
            break;
        case CBN_DROPDOWN: DropDown(); break;
        case CBN_CLOSEUP: CloseUp(); break;
        default: return false;
        }
        result = 0;
        return true;
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        TCanvas canvas(dis->hDC);
        canvas.Font = Font();
        bool selected = (dis->itemState & ODS_SELECTED) != 0;
        canvas.BrushColor = selected ? clHighlight : Color();
        if (selected)
            canvas.Font.Color = clHighlightText;
        else if (!Enabled())
            canvas.Font.Color = clGrayText;
        DrawItem(int(dis->itemID), dis->rcItem, dis->itemState, canvas);
        // The focus frame is left out when the item state carries ODS_NOFOCUSRECT.
        if ((dis->itemState & ODS_FOCUS) && !(dis->itemState & ODS_NOFOCUSRECT))
            DrawFocusRect(dis->hDC, &dis->rcItem);
        result = TRUE;
        return true;
    }
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(itemHeight_);
        result = TRUE;
        return true;
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:
        // The list and the edit field are painted in the control's colour: the text background
        // through SetBkColor, the rest with its cached brush.
        SetBkColor(HDC(wParam), ColorToRGB(Color()));
        result = LRESULT(CachedBrush(Color()));
        return true;
    }
    return false;
}
