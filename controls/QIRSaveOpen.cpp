/*
 * Wraps an open dialog and a save dialog made with the component's owner and drives them: filters,
 * start folders, the overwrite question, a name check before the save dialog closes, and hiding
 * files from the open list by a caller's predicate. Each run restores the process's current folder
 * through CurrentFolderScope. On OK, each run stores the reached folder as the dialog's next
 * start. Handlers go on the dialogs either for one Execute (OnShow), until the dialog closes (the
 * item filter), or for the component's lifetime (OnCanClose). The destructor and Notification keep
 * the component from touching freed dialogs and from leaving its handlers on live ones.
 */
#include "controls/QIRSaveOpen.h"

#include "controls/ourio.h"
#include "datafiles/Dpath.h"
#include "messages/Zmsg.h"
#include "messages/Unamefile.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <commctrl.h>
#include <dlgs.h>
#include <shlobj.h>
#include <shlwapi.h>

TQIRSaveOpen* SaveOpen = nullptr;

namespace {

// The process's current folder, set back when a dialog's run is over,
// whatever its outcome: the dialog moves it with the user.
class CurrentFolderScope {
public:
    CurrentFolderScope() : saved_(GetCurrentDir()) {}
    ~CurrentFolderScope() { SetCurrentDir(saved_); }
    CurrentFolderScope(const CurrentFolderScope&) = delete;
    CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

private:
    AnsiString saved_;
};

// After OK: the dialog starts next time where the user left it.
void KeepReachedFolder(TOpenDialog& dialog) { dialog.InitialDir = GetCurrentDir(); }

// The file-name box: edt1 (1152) in the older dialogs; newer ones replaced
// it with the combo box cmb13 (1148).
int FileNameBox(HWND dialog) { return GetDlgItem(dialog, edt1) ? edt1 : cmb13; }
// The item text buffer is one character longer than this, for the terminator.
constexpr int MaxItemText = 260;

// Returns true for a major version above 5. A failed query counts as 5 or below, which selects the
// list-view filtering and skips ShowFix.
bool WindowsAbove5()
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const bool known = GetVersionExA(&info) != FALSE;
#pragma GCC diagnostic pop
    return known && info.dwMajorVersion > 5;
}

// The name before the first point of its name part: c:\my.dir\rep.xls is
// c:\my.dir\rep, not c:\my.
AnsiString CutAtNamePoint(const AnsiString& path)
{
    const AnsiString folder = ExtractFilePath(path);
    AnsiString name = ExtractFileName(path);
    const size_t point = name.find('.');
    // A name without a point comes back unchanged.
    if (point != AnsiString::npos)
        name.resize(point);
    return folder + name;
}

} // namespace

TQIRSaveOpen::TQIRSaveOpen(TComponent* owner) : TComponent(owner) { InitCostructor(GetAliasPath("DATA")); }

TQIRSaveOpen::TQIRSaveOpen(TComponent* owner, const AnsiString& folder) : TComponent(owner)
{
    InitCostructor(folder);
}

TQIRSaveOpen::~TQIRSaveOpen()
{
    // The dialogs may outlive the component (they belong to its owner): they
    // keep no handler of it.
    if (SaveDlg) {
        SaveDlg->OnCanClose = nullptr;
        RemoveFreeNotification(SaveDlg);
    }
    if (OpenDlg) {
        // OnShow gets back the handler saved by the last OpenDlgExec.
        OpenDlg->OnShow = OldOnShow;
        OpenDlg->OnClose = nullptr;
        OpenDlg->OnFolderChange = nullptr;
        OpenDlg->OnIncludeItem = nullptr;
        RemoveFreeNotification(OpenDlg);
    }
}

void TQIRSaveOpen::Notification(TComponent* component, TOperation operation)
{
    // Only removals matter: a dialog freed by the owner is forgotten, so the destructor does not
    // touch it.
    if (operation != opRemove)
        return;
    if (component == OpenDlg)
        OpenDlg = nullptr;
    if (component == SaveDlg)
        SaveDlg = nullptr;
}

void TQIRSaveOpen::InitCostructor(const AnsiString& folder)
{
    // Without an owner, the component owns the dialogs itself, and they are freed with it, so no
    // free notification is registered.
    TComponent& dialogOwner = Owner() ? *Owner() : *this;
    OpenDlg = &TComponent::Make<TOpenDialog>(dialogOwner);
    SaveDlg = &TComponent::Make<TSaveDialog>(dialogOwner);
    if (Owner()) {
        FreeNotification(OpenDlg);
        FreeNotification(SaveDlg);
    }
    // OnCanClose stays for the component's lifetime, so every save run is checked by
    // SaveDialogCanClose.
    SaveDlg->OnCanClose = [this](TOpenDialog& sender, bool& canClose) { SaveDialogCanClose(sender, canClose); };
    bAllowUnderscore = true;
    OpenDir = folder;
    // The save folder and the output name start as the open folder.
    SaveDir = OpenDir;
    OutName = SaveDir;
    SyncFilter(SaveOpenAllFiles);
    bWinVer6 = WindowsAbove5();
}

void TQIRSaveOpen::SyncFilter(const AnsiString& filter)
{
    // An empty filter falls back to all files. The titles are reset every time because OpenMulti
    // changes the open dialog's title.
    Filter = filter.empty() ? AnsiString(SaveOpenAllFiles) : filter;
    OpenDlg->Filter = Filter;
    SaveDlg->Filter = Filter;
    OpenDlg->Title = SaveOpenOpenTitle;
    SaveDlg->Title = SaveOpenSaveTitle;
}

void TQIRSaveOpen::SetInitialDir(const AnsiString& openDir, const AnsiString& saveDir)
{
    OpenDir = openDir;
    OpenDlg->InitialDir = openDir;
    SaveDir = saveDir;
    SaveDlg->InitialDir = saveDir;
}

void TQIRSaveOpen::ChangeOutDir(const AnsiString& folder)
{
    if (folder.empty())
        return;
    SaveDlg->InitialDir = folder;
    SaveDir = folder;
    OutName = folder;
}

void TQIRSaveOpen::RestoreOutDir() { SaveDlg->InitialDir = SaveDir; }

void TQIRSaveOpen::TakeFilterExt(const AnsiString& filter)
{
    // FilterExt is cleared first, so an empty filter leaves no extension to add or match and keeps
    // the dialog's filter.
    FilterExt.clear();
    if (filter.empty())
        return;
    SyncFilter(filter);
    // The extension runs from the last point: "Sheets|*.xls" gives ".xls", and only the last
    // pattern counts. "*.*" gives ".*", which ItemHidden takes as matching every file.
    const size_t point = Filter.rfind('.');
    if (point != AnsiString::npos)
        FilterExt = Filter.substr(point);
}

bool TQIRSaveOpen::SaveDialog(const AnsiString& filter, const AnsiString& fileName)
{
    CurrentFolderScope folder;
    SaveDlg->FileName = fileName;
    if (!filter.empty())
        SyncFilter(filter);
    // On cancel, OutName and the start folder stay as they were.
    if (!SaveDlg->Execute())
        return false;
    KeepReachedFolder(*SaveDlg);
    OutName = SaveDlg->FileName;
    return true;
}

bool TQIRSaveOpen::SaveLoop(const std::function<AnsiString(const AnsiString& chosen)>& tested)
{
    // Repeats until the user cancels or a name is accepted. tested maps the chosen name to the
    // file to be written. A candidate without an extension gets FilterExt. An existing file asks
    // MsgAskOverwrite, and a refusal shows the dialog again. The folder scope ends before the
    // question.
    for (;;) {
        {
            CurrentFolderScope folder;
            if (!SaveDlg->Execute())
                return false;
            KeepReachedFolder(*SaveDlg);
        }
        AnsiString candidate = tested(SaveDlg->FileName);
        if (ExtractFileExt(candidate).empty())
            candidate += FilterExt;
        if (!FileExists(candidate) || OutSel(candidate, MsgAskOverwrite)) {
            // OutName keeps the name as chosen, not the candidate with its suffix or extension.
            OutName = SaveDlg->FileName;
            return true;
        }
    }
}

bool TQIRSaveOpen::SaveDialog(const AnsiString& filter, bool allowUnderscore, const AnsiString& fileName)
{
    bAllowUnderscore = allowUnderscore;
    SaveDlg->FileName = fileName;
    TakeFilterExt(filter);
    return SaveLoop([](const AnsiString& chosen) { return chosen; });
}

bool TQIRSaveOpen::SaveDialog(const AnsiString& filter, bool allowUnderscore, const AnsiString& fileName,
                              const AnsiString& suffix)
{
    bAllowUnderscore = allowUnderscore;
    SaveDlg->FileName = fileName;
    TakeFilterExt(filter);
    return SaveLoop([&suffix](const AnsiString& chosen) {
        AnsiString cut = CutAtNamePoint(chosen);
        // The suffix is added unless it has exactly three characters and the cut name already ends
        // with it. With suffix "_01", "rep.xls" becomes "rep_01" and "rep_01.xls" stays "rep_01";
        // SaveLoop then adds FilterExt, say ".xls".
        const bool hasSuffix = suffix.size() == 3 && cut.size() > 3 && cut.ends_with(suffix);
        if (!hasSuffix)
            cut += suffix;
        return cut;
    });
}

AnsiString TQIRSaveOpen::GetSaveSName() const { return SaveDlg->FileName; }

AnsiString TQIRSaveOpen::GetSaveFileNameA()
{
    // A name with a point loses everything from the first point of its name part, and the dialog
    // keeps the cut name.
    if (ExtractFileName(SaveDlg->FileName).find('.') != AnsiString::npos)
        SaveDlg->FileName = CutAtNamePoint(SaveDlg->FileName);
    return SaveDlg->FileName;
}

bool TQIRSaveOpen::OpenDlgExec()
{
    // The caller's OnShow is saved and put back after Execute, even when Execute throws.
    // OpenDlgShow therefore runs only for this component's runs, and it chains to the saved
    // handler.
    OldOnShow = OpenDlg->OnShow;
    OpenDlg->OnShow = [this](TOpenDialog& sender) { OpenDlgShow(sender); };
    // ShowFix acts at most once per run, even if OnShow comes more than once.
    bShowFixDone = false;
    bool chosen = false;
    try {
        chosen = OpenDlg->Execute();
    } catch (...) {
        OpenDlg->OnShow = OldOnShow;
        throw;
    }
    OpenDlg->OnShow = OldOnShow;
    return chosen;
}

bool TQIRSaveOpen::RunOpen()
{
    CurrentFolderScope folder;
    if (!OpenDlgExec())
        return false;
    KeepReachedFolder(*OpenDlg);
    return true;
}

bool TQIRSaveOpen::OpenDialog(const AnsiString& filter)
{
    OpenDlg->Options &= ~DWORD(OFN_ALLOWMULTISELECT);
    OpenDlg->FileName.clear();
    if (!filter.empty())
        SyncFilter(filter);
    return RunOpen();
}

// For one run: pOpenDialogClose takes the handlers away again.
void TQIRSaveOpen::InstallItemFilter(THideItem hideItem, void* data)
{
    HideItem = std::move(hideItem);
    HideItemData = data;
    // On newer dialogs, items are filtered one by one through include notifications; on older
    // ones, the list view is edited after each folder change.
    if (bWinVer6) {
        OpenDlg->OnIncludeItem = [this](const OFNOTIFYEXW& notice, bool& include) {
            pOpenDialogIncludeItem(notice, include);
        };
        OpenDlg->Options |= OFN_ENABLEINCLUDENOTIFY;
    } else {
        OpenDlg->OnFolderChange = [this](TOpenDialog& sender) { pOpenDialogFolderChange(sender); };
    }
    OpenDlg->OnClose = [this](TOpenDialog& sender) { pOpenDialogClose(sender); };
}

bool TQIRSaveOpen::OpenDialogEx(const AnsiString& filter, THideItem hideItem, void* data)
{
    OpenDlg->Options &= ~DWORD(OFN_ALLOWMULTISELECT);
    InstallItemFilter(std::move(hideItem), data);
    TakeFilterExt(filter);
    return RunOpen();
}

bool TQIRSaveOpen::OpenMulti(const AnsiString& filter, THideItem hideItem, void* data)
{
    OpenDlg->FileName.clear();
    OpenDlg->Options |= OFN_ALLOWMULTISELECT;
    InstallItemFilter(std::move(hideItem), data);
    TakeFilterExt(filter);
    OpenDlg->Title = SaveOpenMultiTitle;
    return RunOpen();
}

AnsiString TQIRSaveOpen::GetOpenFileNameA() const { return OpenDlg->FileName; }

TStringList* TQIRSaveOpen::GetOpenFileNames() { return OpenDlg->Files(); }

void TQIRSaveOpen::pOpenDialogClose(TOpenDialog& sender)
{
    // Takes off every handler InstallItemFilter put on, so a later OpenDialog runs unfiltered.
    OpenDlg->OnFolderChange = nullptr;
    OpenDlg->Options &= ~DWORD(OFN_ENABLEINCLUDENOTIFY);
    OpenDlg->OnIncludeItem = nullptr;
    OpenDlg->OnClose = nullptr;
}

void TQIRSaveOpen::SaveDialogCanClose(TOpenDialog& sender, bool& canClose)
{
    // Both names are compared upper-cased, and a true result keeps the dialog open.
    // bAllowUnderscore is passed as 1 or 0.
    if (CheckNameFile(AnsiUpperCase(SaveDlg->FileName), AnsiUpperCase(SaveDlg->InitialDir), bAllowUnderscore ? 1 : 0))
        canClose = false;
}

bool TQIRSaveOpen::ItemHidden(const AnsiString& name) const
{
    // The name is resolved against the current folder, which the dialog moves as the user browses.
    // Folders are never hidden.
    AnsiString path = AddSlash(GetCurrentDir()) + name;
    if (DirectoryExists(path))
        return false;
    bool ask = false;
    // With ".*", every file goes to the predicate. A name without an extension is asked about with
    // FilterExt added, and only when that file exists. Otherwise the extension has to match
    // FilterExt, ignoring case.
    if (FilterExt == ".*") {
        ask = true;
    } else {
        const AnsiString ext = ExtractFileExt(path);
        if (ext.empty()) {
            if (FileExists(path + FilterExt)) {
                path += FilterExt;
                ask = true;
            }
        } else {
            ask = AnsiUpperCase(ext) == AnsiUpperCase(FilterExt);
        }
    }
    // Without a predicate nothing is hidden.
    return ask && HideItem && HideItem(path, HideItemData);
}

void TQIRSaveOpen::pOpenDialogIncludeItem(const OFNOTIFYEXW& notice, bool& include)
{
    // The item's name in its folder, as the file system spells it.
    auto* folder = static_cast<IShellFolder*>(notice.psf);
    auto* item = static_cast<PCUITEMID_CHILD>(notice.pidl);
    if (!folder || !item)
        return;
    STRRET name{};
    // Any failure here leaves include as the dialog set it.
    if (FAILED(folder->GetDisplayNameOf(item, SHGDN_INFOLDER | SHGDN_FORPARSING, &name)))
        return;
    wchar_t text[MAX_PATH] = {};
    if (FAILED(StrRetToBufW(&name, item, text, MAX_PATH)) || !text[0])
        return;
    if (ItemHidden(ExtractFileName(ToAnsi(text))))
        include = false;
}

void TQIRSaveOpen::pOpenDialogFolderChange(TOpenDialog& sender)
{
    // The dialog is the parent of OpenDlg's window, and the file list is the list view inside its
    // shell view.
    HWND dialog = GetParent(OpenDlg->Handle());
    HWND view = dialog ? FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr) : nullptr;
    HWND list = view ? FindWindowExW(view, nullptr, L"SysListView32", nullptr) : nullptr;
    if (!list)
        return;
    // From the last item back: deleting one keeps the indexes still to visit.
    for (int i = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) - 1; i >= 0; --i) {
        wchar_t text[MaxItemText + 1] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = MaxItemText;
        SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(i), LPARAM(&item));
        if (ItemHidden(ToAnsi(text)))
            SendMessageW(list, LVM_DELETEITEM, WPARAM(i), 0);
    }
}

void TQIRSaveOpen::OpenDlgShow(TOpenDialog& sender)
{
    // ShowFix runs only when an open folder is set; the caller's OnShow runs after it either way.
    if (!OpenDir.empty())
        ShowFix(OpenDlg, OpenDir, bShowFixDone);
    if (OldOnShow)
        OldOnShow(sender);
}

void TQIRSaveOpen::ShowFix(TOpenDialog* dialog, const AnsiString& folder, bool& done)
{
    // Acts once per run and only on newer dialogs.
    if (done || !bWinVer6)
        return;
    const AnsiString path = WithoutBackslash(folder);
    if (DirectoryExists(path)) {
        HWND window = GetParent(dialog->Handle());
        const std::wstring wide = ToWide(path);
        // Typing the folder into the name box and pressing OK moves the dialog into it. The spec
        // is read back first, so OK is pressed only when the box really holds that folder.
        SendMessageW(window, CDM_SETCONTROLTEXT, FileNameBox(window), LPARAM(wide.c_str()));
        wchar_t spec[MAX_PATH] = {};
        SendMessageW(window, CDM_GETSPEC, MAX_PATH, LPARAM(spec));
        if (spec[0] && SameText(ToAnsi(spec), path)) {
            SendMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
            // The box shows the name the dialog was given again, not the
            // folder typed for the move, and has the keyboard back from the
            // pressed button: a name typed at once goes into it.
            SendMessageW(window, CDM_SETCONTROLTEXT, FileNameBox(window), LPARAM(ToWide(dialog->FileName).c_str()));
            SendMessageW(window, WM_NEXTDLGCTL, WPARAM(GetDlgItem(window, FileNameBox(window))), TRUE);
        }
    }
    // done is set even when the folder does not exist, so there is no retry within the run.
    done = true;
}
