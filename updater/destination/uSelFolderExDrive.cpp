// The drive list of the destination dialog.
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "updater/destination/uSelFolderEx.h"

#include <algorithm>
#include <dbt.h>

namespace {

// Kind words picked by the switch in DriveItemText: index 0 for fixed drives, 1 for remote drives,
// 2 for removable drives.
const char* const DriveKindWords[] = {"Локальний", "Мережевий", "З'ємний"};

// The root form that RootExists and DriveType are asked with: 'C' gives "C:\".
AnsiString Root(char letter) { return AnsiString(1, letter) + ":\\"; }

} // namespace

TDriveComboBoxEx::TDriveComboBoxEx(TComponent* owner, const TControlArgs& args) : TComboBox(owner, {.Control = args})
{
    localDriveImage_.LoadFromResourceName(GetModuleHandleW(nullptr), "DNORMAL");
    localDriveImage_.Transparent = true;
    networkDriveImage_.LoadFromResourceName(GetModuleHandleW(nullptr), "DNETWORK");
    networkDriveImage_.Transparent = true;
    AnsiString dir = GetCurrentDir();
    // Drive starts as 0 when the current directory is empty or a UNC path starting with a
    // backslash; CreateWnd's SelectDrive then changes nothing, because letter 0 is ignored.
    Drive = dir.empty() || dir[0] == '\\' ? 0 : dir[0];
    FitItemHeight();
}

TDriveComboBoxEx::~TDriveComboBoxEx()
{
    // The folder list is unlinked first, so it no longer points back at this control, and only
    // then are the items dropped.
    SetFolderList(nullptr);
    ClearDriveItems();
}

const DriveItem* TDriveComboBoxEx::Item(int index) const
{
    // Items and records_ are kept in the same order, so a combo index is also a record index; any
    // other index yields nullptr.
    if (index < 0 || index >= int(records_.size()))
        return nullptr;
    return records_[size_t(index)].get();
}

void TDriveComboBoxEx::FitItemHeight()
{
    // Row height is the font cell plus 2, raised to the picture height plus 2 when the picture is
    // taller: cell 13 and picture 16 give 15, which is below 16, so 18.
    int h = FontCellHeight(Font()) + 2;
    if (h < localDriveImage_.Height())
        h = localDriveImage_.Height() + 2;
    SetItemHeight(h);
    // The remembered font lets FontChanged skip refitting and rebuilding when the font has not
    // really changed.
    fittedFont_ = Font();
    fitted_ = true;
}

void TDriveComboBoxEx::FontChanged()
{
    TComboBox::FontChanged();
    if (fitted_ && fittedFont_ == Font())
        return;
    FitItemHeight();
    // The texts are measured again with the new font: rebuild as a new window would.
    if (HandleAllocated()) {
        BuildDriveList();
        char drive = Drive;
        // Drive is cleared so that SelectDrive's early return for an unchanged letter cannot skip
        // setting the item, the linked folder list and Change on the rebuilt list.
        Drive = 0;
        SelectDrive(drive);
    }
}

void TDriveComboBoxEx::CreateWnd()
{
    TComboBox::CreateWnd();
    ClearDriveItems();
    BuildDriveList();
    SelectDrive(Drive);
}

// Each combo item's data is the raw pointer of its record, so items and records are always dropped
// together.
void TDriveComboBoxEx::ClearDriveItems()
{
    Clear();
    records_.clear();
}

void TDriveComboBoxEx::BuildDriveList()
{
    ClearDriveItems();
    IDriveQuery& drives = DriveQuery();
    // Bit i of the mask stands for letter 'A' + i; only the 26 letter bits are tested.
    const DWORD mask = drives.LogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (DWORD(1) << i)))
            continue;
        const char letter = char('A' + i);
        AnsiString target;
        // A substituted drive points at "\??\<folder>"; a drive whose device
        // cannot be asked for is taken as a real one.
        if (drives.DosDevice(letter, target) && target.size() > 1 && target[1] == '?')
            continue;
        DriveItemText(Root(letter));
    }
}

void TDriveComboBoxEx::DriveItemText(const AnsiString& root)
{
    if (root.empty())
        return;
    ErrorModeScope quiet;
    IDriveQuery& drives = DriveQuery();
    // A root that does not exist, such as an empty removable drive, adds no item.
    if (!drives.RootExists(root))
        return;
    const char letter = root[0];
    auto item = std::make_unique<DriveItem>();
    const char* kind;
    AnsiString label;
    switch (drives.DriveType(root)) {
    case DRIVE_FIXED:
        kind = DriveKindWords[0];
        label = DriveVolumeText(letter);
        break;
    case DRIVE_REMOVABLE:
        kind = DriveKindWords[2];
        label = DriveVolumeText(letter);
        break;
    case DRIVE_REMOTE:
        kind = DriveKindWords[1];
        label = NetDriveRemoteName(letter);
        item->IsNetwork = 1;
        break;
    // Other drive types (optical, RAM, unknown) are not listed.
    default: return;
    }
    item->LongText = AnsiString(kind) + " диск (" + letter + ":)";
    item->ShortText = AnsiString(1, letter) + ":";
    if (!label.empty()) {
        item->ShortText += " " + label;
        item->LongText += " " + label;
    }
    // Free space goes only into the long text of non-network drives.
    if (!item->IsNetwork)
        item->LongText += ", cвободно " + DiskFreeText(root);
    // An item added while the list is open (a device arrival) gets the long form like the items
    // already shown.
    const AnsiString& shown = DroppedDown() ? item->LongText : item->ShortText;
    // Only the pointer is stored as item data; records_ keeps ownership.
    AddItem(shown, intptr_t(item.get()));
    records_.push_back(std::move(item));
}

int TDriveComboBoxEx::FindDrive(char letter) const
{
    const char up = UpCase1251(letter);
    for (size_t i = 0; i < records_.size(); ++i) {
        const AnsiString& s = records_[i]->ShortText;
        // The letter is compared case-insensitively and must be followed by ':'; the result is -1
        // when no record matches.
        if (s.size() >= 2 && UpCase1251(s[0]) == up && s[1] == ':')
            return int(i);
    }
    return -1;
}

void TDriveComboBoxEx::SelectDrive(char letter)
{
    if (letter == 0 || !DriveQuery().RootExists(Root(letter)))
        return;
    const char up = UpCase1251(letter);
    // When the same drive is already chosen, this return avoids a repeated Change and a reload of
    // the folder list.
    if (ItemIndex() >= 0 && up == Drive)
        return;
    // Drive is set even when no item matches the letter, for example a drive of an unlisted type;
    // the item index then stays as it was.
    Drive = up;
    int index = FindDrive(up);
    if (index >= 0)
        SetItemIndex(index);
    if (linkedFolderList_)
        linkedFolderList_->SelectDrive(Drive);
    Change();
}

void TDriveComboBoxEx::Click()
{
    if (OnClick)
        OnClick(*this);
    // The letter comes from the item itself, not from its shown text: while
    // the list is open that text begins with the kind word.
    if (const DriveItem* item = Item(ItemIndex()))
        SelectDrive(item->ShortText[0]);
}

void TDriveComboBoxEx::ShowTexts(bool longTexts)
{
    for (int i = 0; i < int(records_.size()); ++i)
        SetItemText(i, longTexts ? records_[size_t(i)]->LongText : records_[size_t(i)]->ShortText);
}

void TDriveComboBoxEx::DropDown()
{
    ShowTexts(true);
    // The open list is as wide as its longest text, and no narrower than the control.
    int widest = 0;
    TCanvas canvas = TCanvas::ForWindow(nullptr);
    canvas.Font = Font();
    for (const auto& record : records_)
        widest = std::max(widest, canvas.TextWidth(record->LongText));
    const int imageWidth = localDriveImage_.Empty() ? 16 : localDriveImage_.Width();
    // The list width is the widest long text plus picture, text gap and scroll bar: 200 + 16 + 6 +
    // 4 + 17 = 243; a wider control keeps its own width.
    SetDroppedWidth(std::max(Width(), widest + imageWidth + 6 + 4 + GetSystemMetrics(SM_CXVSCROLL)));
}

void TDriveComboBoxEx::CloseUp()
{
    SetDroppedWidth(Width());
    ShowTexts(false);
    // A choice made with the keys in the open list counts as well.
    if (const DriveItem* item = Item(ItemIndex()); item && UpCase1251(item->ShortText[0]) != Drive)
        SelectDrive(item->ShortText[0]);
}

void TDriveComboBoxEx::DrawItem(int index, const RECT& rect, UINT, TCanvas& canvas)
{
    // The row is filled first, so an index without a record still draws as an empty row.
    canvas.FillRect(rect);
    const DriveItem* item = Item(index);
    if (!item)
        return;
    const TBitmap& image = item->IsNetwork ? networkDriveImage_ : localDriveImage_;
    RECT text = rect;
    if (!image.Empty()) {
        canvas.Draw(rect.left + 2, (rect.top + rect.bottom - image.Height()) / 2, image);
        text.left = rect.left + image.Width() + 6;
    } else {
        // Without a picture, the text still starts 22 pixels in.
        text.left = rect.left + 22;
    }
    SetTextColor(canvas.Handle(), ColorToRGB(canvas.Font.Color));
    SetBkMode(canvas.Handle(), TRANSPARENT);
    // The text comes from the combo item, so it is long or short as ShowTexts last set it.
    canvas.DrawText(Items()[index], text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void TDriveComboBoxEx::DeviceChanged(WPARAM event, DWORD unitMask)
{
    if (unitMask == 0)
        return;
    int bit = 0;
    // Only the lowest set bit is handled: mask 0x10 gives bit 4, letter 'E'; bits from 26 up end
    // the call.
    while (!(unitMask & (DWORD(1) << bit)))
        ++bit;
    if (bit >= 26)
        return;
    const char letter = char('A' + bit);
    if (event == DBT_DEVICEREMOVECOMPLETE) {
        const int gone = FindDrive(letter);
        if (gone >= 0) {
            int selected = ItemIndex();
            DeleteItem(gone);
            records_.erase(records_.begin() + gone);
            // Items after the removed one shift down by one. A removed selected item moves the
            // choice to the one before it: selected 2 and gone 2 give 1; selected 0 and gone 0
            // give -1, which becomes 0.
            if (selected >= gone)
                --selected;
            // The first item went while chosen: the next drive takes its place.
            if (selected < 0 && Count() > 0)
                selected = 0;
            SetItemIndex(selected);
        }
    } else if (event == DBT_DEVICEARRIVAL) {
        if (FindDrive(letter) < 0)
            DriveItemText(Root(letter));
    }
    // The drive of whatever item is now chosen is selected again, so Drive and the folder list
    // follow the new selection.
    if (const DriveItem* item = Item(ItemIndex()))
        SelectDrive(item->ShortText[0]);
}

void TDriveComboBoxEx::SetFolderList(TFolderListBoxEx* list)
{
    // The old list's back pointer and its free notification are removed first, so at most one list
    // points back at this control.
    if (linkedFolderList_) {
        linkedFolderList_->LinkedDriveList = nullptr;
        RemoveFreeNotification(linkedFolderList_);
    }
    linkedFolderList_ = list;
    if (list) {
        list->LinkedDriveList = this;
        FreeNotification(list);
    }
}

void TDriveComboBoxEx::Notification(TComponent* component, TOperation operation)
{
    TComboBox::Notification(component, operation);
    // This clears the link when the linked list is destroyed, which FreeNotification in
    // SetFolderList arranges.
    if (operation == opRemove && component == linkedFolderList_)
        linkedFolderList_ = nullptr;
}

LRESULT TDriveComboBoxEx::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_DESTROY:
        ClearDriveItems();
        break;
    case WM_CTLCOLORLISTBOX: {
        // The open list hangs from the control's right edge.
        HWND list = HWND(lParam);
        RECT own, dropped;
        GetWindowRect(Handle(), &own);
        GetWindowRect(list, &dropped);
        // The popup is moved so its right edge meets the control's: a right edge of 500 and a
        // width of 243 give a left edge of 257.
        if (dropped.right != own.right)
            MoveWindow(list, own.right - (dropped.right - dropped.left), dropped.top, dropped.right - dropped.left,
                       dropped.bottom - dropped.top, TRUE);
        SetBkColor(HDC(wParam), ColorToRGB(Color()));
        return LRESULT(CachedBrush(Color()));
    }
    case WM_DEVICECHANGE:
        if ((wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) && lParam) {
            const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
            if (header->dbch_devicetype == DBT_DEVTYP_VOLUME)
                DeviceChanged(wParam, reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam)->dbcv_unitmask);
        }
        // Every WM_DEVICECHANGE is answered TRUE here and never reaches the base window procedure.
        return TRUE;
    }
    return TComboBox::WndProc(msg, wParam, lParam);
}
