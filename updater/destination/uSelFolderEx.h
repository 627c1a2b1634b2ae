#pragma once
// The folder list and the drive list of the destination dialog, the drive
// queries behind them, and their text routines (a path fitted to a width,
// a byte count as a short size text, a drive's free space).
#include "rtl/AnsiString.h"
#include "rtl/StringList.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"
#include "ui/ComboBox.h"
#include "ui/Label.h"
#include "ui/ListBox.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <windows.h>

// What the lists ask about drives. The system's answers come from Windows,
// each with the critical-error boxes switched off; tests give their own.
class IDriveQuery {
public:
    virtual ~IDriveQuery() = default;
    virtual DWORD LogicalDrives() = 0; // bit 0: A
    // The device behind "X:"; false when the query fails.
    virtual bool DosDevice(char letter, AnsiString& target) = 0;
    virtual bool RootExists(const AnsiString& root) = 0; // "X:\"
    virtual UINT DriveType(const AnsiString& root) = 0;  // DRIVE_*
    virtual bool VolumeLabel(const AnsiString& root, AnsiString& label) = 0;
    virtual bool FileSystemFlags(const AnsiString& root, DWORD& flags) = 0;
    // The network name behind "X:"; false when it cannot be read.
    virtual bool RemoteName(char letter, AnsiString& name) = 0;
    virtual bool FreeBytes(const AnsiString& path, uint64_t& bytes) = 0; // available to this user
};

IDriveQuery& DriveQuery();
// Puts another source of drive answers in place; nullptr restores the system's.
void SetDriveQuery(IDriveQuery* query);

// Switches the system's critical-error boxes (drive not ready) off for the
// scope's life.
class ErrorModeScope {
public:
    ErrorModeScope() : old_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~ErrorModeScope() { SetErrorMode(old_); }
    ErrorModeScope(const ErrorModeScope&) = delete;
    ErrorModeScope& operator=(const ErrorModeScope&) = delete;

private:
    UINT old_;
};

// The drive of a path: "C:" of "C:\A\", "\\srv\share" of "\\srv\share\A\";
// empty when it has none.
AnsiString DrivePart(const AnsiString& path);
// folder + name with one backslash between.
AnsiString JoinPath(const AnsiString& folder, const AnsiString& name);
// Adds the names of the folder's sub-folders (not hidden or system ones, and
// not links or junctions, which lead out of the tree).
void ReadFolderNames(const AnsiString& folder, TStringList& list);
// The path shortened with "\...\" from its front until it fits the width;
// it may stay wider when nothing is left to drop.
AnsiString FitPathToWidth(const AnsiString& path, TCanvas& canvas, int width);
AnsiString FitPathToWidth(const AnsiString& path, const std::function<int(const AnsiString&)>& textWidth, int width);
// One shortening step of the folder part.
void DropFirstFolder(AnsiString& folders);
// "~", the size rounded up to two decimals and its unit ("~1.5 Кб"); the
// decimal separator is the user's, or the one given.
AnsiString SizeToText(uint64_t bytes);
AnsiString SizeToText(uint64_t bytes, char decimalSeparator);
// The free space on the path's drive as SizeToText gives it; ~0 б when it
// cannot be read.
AnsiString DiskFreeText(const AnsiString& path);
// The volume label of the drive in double quotes, upper-cased (lower-cased
// for a lower-case letter); empty when it has none or cannot be read.
AnsiString DriveVolumeText(char letter);
// The network name of a mapped drive, upper-cased, in double quotes; the
// volume label when the name cannot be read.
AnsiString NetDriveRemoteName(char letter);

// A handler that knows whom it calls, so two can be compared.
struct TNotifyClosure {
    void* Data = nullptr;
    void (*Code)(void*, TControl&) = nullptr;
    explicit operator bool() const { return Code != nullptr; }
    void operator()(TControl& sender) const { Code(Data, sender); }
    bool operator==(const TNotifyClosure&) const = default;
};
template <auto Method, class T>
TNotifyClosure Closure(T* object)
{
    return {object, [](void* o, TControl& sender) { (static_cast<T*>(o)->*Method)(sender); }};
}

class TDriveComboBoxEx;

// A folder as an indented chain (drive root, ancestors, the folder) over the
// folder's sorted sub-folders; a double click or a typed key opens the
// selected item.
class TFolderListBoxEx : public TListBox {
public:
    using CreateArgs = TControlArgs;
    explicit TFolderListBoxEx(TComponent* owner, const TControlArgs& args = {});
    ~TFolderListBoxEx() override;

    // Set by the drive list that performs this list's drive switches.
    TDriveComboBoxEx* LinkedDriveList = nullptr;
    // While set, SelectDrive changes Folder only.
    bool SuppressRebuild = false;
    bool KeepCase = true;
    bool CaseSensitive = false;

    const AnsiString& Folder() const { return folder_; }
    void SetFolder(const AnsiString& path);
    TLabel* PathLabel() const { return pathLabel_; }
    void SetPathLabel(TLabel* label);
    // Stores the handler and, unless it is the one already held, calls it at once.
    void SetOnPathShown(TNotifyClosure handler);
    TNotifyEvent OnChange;

    void SelectDrive(char letter);
    char CurrentDrive();
    void OpenFolder(const AnsiString& path);
    void OpenCurrent();
    AnsiString GetItemPath(int index) const;
    void BuildFolderList();
    void NotifyChange();
    void UpdatePathLabel();
    void FitItemHeight();
    AnsiString DisplayName(const AnsiString& name) const;
    int CompareFolders(const AnsiString& a, const AnsiString& b) const;

    // Kinds of items, told by their picture.
    enum TItemKind { ikNone, ikOpen, ikCurrent, ikSub };
    TItemKind ItemKind(int index) const;
    // Left edge of an item's picture, from the item's own left edge.
    int ItemIndent(int index) const;

    bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void FontChanged() override;

private:
    void DrawItem(const DRAWITEMSTRUCT& request);
    const TBitmap* ItemImage(int index) const;

    TLabel* pathLabel_ = nullptr;
    TBitmap closedImage_;
    TBitmap openImage_;
    TBitmap currentImage_;
    AnsiString folder_;
    TNotifyClosure onPathShown_;
};

// One drive of the drive list.
struct DriveItem {
    uint8_t IsNetwork = 0;
    AnsiString LongText;  // shown while the list is open: kind, drive, label, free space
    AnsiString ShortText; // shown while it is closed: letter, colon, label
};

// The computer's local, removable and network drives with picture, letter
// and label; choosing one moves the linked folder list to its root. Follows
// volumes as they arrive and go.
class TDriveComboBoxEx : public TComboBox {
public:
    using CreateArgs = TControlArgs;
    explicit TDriveComboBoxEx(TComponent* owner, const TControlArgs& args = {});
    ~TDriveComboBoxEx() override;

    TFolderListBoxEx* LinkedFolderList() const { return linkedFolderList_; }
    char Drive = 0; // the chosen letter (upper case once chosen); 0: none

    void SetFolderList(TFolderListBoxEx* list);
    void SelectDrive(char letter);
    void BuildDriveList();
    void ClearDriveItems();
    void DriveItemText(const AnsiString& root);
    void FitItemHeight();
    // A volume arrived (DBT_DEVICEARRIVAL) or went (DBT_DEVICEREMOVECOMPLETE).
    void DeviceChanged(WPARAM event, DWORD unitMask);

    const DriveItem* Item(int index) const;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void DrawItem(int index, const RECT& rect, UINT state, TCanvas& canvas) override;
    void Click() override;
    void DropDown() override;
    void CloseUp() override;
    void FontChanged() override;

private:
    int FindDrive(char letter) const;
    void ShowTexts(bool longTexts);

    TFolderListBoxEx* linkedFolderList_ = nullptr;
    TBitmap localDriveImage_;
    TBitmap networkDriveImage_;
    std::vector<std::unique_ptr<DriveItem>> records_; // in item order
    TFont fittedFont_;
    bool fitted_ = false;
};
