#pragma once
// The common open and save dialogs, explorer-style, with a hook that turns
// their notices into events: shown, folder entered, an item about to be
// listed, asked to close with a name, closed. While a dialog is up, Handle
// is the hook's own child dialog; the dialog window is its parent.
#include "rtl/AnsiString.h"
#include "rtl/StringList.h"
#include "ui/Component.h"

#include <functional>
#include <windows.h>
#include <commdlg.h>

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
    ~TOpenDialog() override;

    using TDialogEvent = std::function<void(TOpenDialog& sender)>;
    using TCanCloseEvent = std::function<void(TOpenDialog& sender, bool& canClose)>;
    using TIncludeItemEvent = std::function<void(const OFNOTIFYEXW& notice, bool& include)>;

    // Runs the dialog modally; true when the user chose a name.
    bool Execute();

    // In: the name in the file-name box at start. Out: the chosen name (with
    // several chosen, the first).
    AnsiString FileName;
    AnsiString InitialDir;
    // Pairs of description and mask, all separated by "|".
    AnsiString Filter;
    int FilterIndex = 1;
    AnsiString Title;
    // OFN_ flags; the explorer look and the hook are always added.
    DWORD Options = OFN_HIDEREADONLY | OFN_ENABLESIZING;
    // Every chosen file with its folder, after Execute returned true.
    TStringList* Files() { return &files_; }
    HWND Handle() const { return handle_; }

    TDialogEvent OnShow;
    TDialogEvent OnClose;
    TDialogEvent OnFolderChange;
    // Asked before the dialog closes with a name (FileName already holds it);
    // false keeps the dialog open.
    TCanCloseEvent OnCanClose;
    // With OFN_ENABLEINCLUDENOTIFY: asked for each item the dialog lists;
    // false leaves the item out.
    TIncludeItemEvent OnIncludeItem;

protected:
    virtual bool RunDialog(OPENFILENAMEW& ofn) { return GetOpenFileNameW(&ofn) != FALSE; }

private:
    static UINT_PTR CALLBACK HookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    UINT_PTR Hook(HWND hwnd, UINT msg, LPARAM lParam);
    void TakeNames(const wchar_t* buffer);

    TStringList files_;
    HWND handle_ = nullptr;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

protected:
    bool RunDialog(OPENFILENAMEW& ofn) override { return GetSaveFileNameW(&ofn) != FALSE; }
};
