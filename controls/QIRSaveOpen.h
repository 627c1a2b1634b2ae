#pragma once
// TQIRSaveOpen: one open and one save dialog of the library's forms with a
// shared filter and fixed Russian titles. On top of the plain dialogs:
// - the save dialog does not close on a name with forbidden characters
//   (CheckNameFile); two of its forms ask before a file is overwritten,
//   testing the typed name completed with a suffix and the filter's
//   extension;
// - the folder the user reached becomes the dialog's next initial folder
//   after OK, and the process's current folder is set back to what it was
//   after every run (OK or Cancel);
// - the open dialog can leave out files through a caller's predicate: on
//   Windows 6 and later through the include-item notice, before that by
//   deleting them from the dialog's list after each change of folder;
// - on Windows 6 and later the open dialog is taken to OpenDir when it
//   shows (its folder typed into the name box and OK pressed).
// The dialogs belong to the component's owner (to the component when it
// has none).
#include "rtl/AnsiString.h"
#include "ui/Component.h"
#include "ui/FileDialog.h"

#include <functional>

class TQIRSaveOpen : public TComponent {
public:
    // Starts in the folder of the alias "DATA"; raises message 7 when the
    // alias is not registered.
    explicit TQIRSaveOpen(TComponent* owner);
    TQIRSaveOpen(TComponent* owner, const AnsiString& folder);
    ~TQIRSaveOpen() override;

    // True hides the file (its full path) from the open dialog's list.
    using THideItem = std::function<bool(const AnsiString& path, void* data)>;

    void InitCostructor(const AnsiString& folder);
    // Both dialogs get the filter (the default one for an empty text) and
    // their titles back.
    void SyncFilter(const AnsiString& filter);
    void SetInitialDir(const AnsiString& openDir, const AnsiString& saveDir);
    // The save dialog's folder, kept for RestoreOutDir; empty changes nothing.
    void ChangeOutDir(const AnsiString& folder);
    void RestoreOutDir();

    // The save dialog; true when a name was chosen (OutName then holds it).
    // Without the underscore flag: no overwrite question.
    bool SaveDialog(const AnsiString& filter, const AnsiString& fileName);
    // With it: the flag says whether "_" is allowed in the name; a name of an
    // existing file (without extension: with the filter's) is asked about,
    // No shows the dialog again.
    bool SaveDialog(const AnsiString& filter, bool allowUnderscore, const AnsiString& fileName);
    // The same, the tested name being the chosen one cut before the first
    // point of its name part, with suffix (not doubled when the name already
    // ends in a three-character suffix) and the filter's extension.
    bool SaveDialog(const AnsiString& filter, bool allowUnderscore, const AnsiString& fileName,
                    const AnsiString& suffix);
    AnsiString GetSaveSName() const;
    // The save dialog's name cut before the first point of its name part
    // (the dialog keeps the shortened name).
    AnsiString GetSaveFileNameA();

    // The open dialog for one file, without filtering.
    bool OpenDialog(const AnsiString& filter);
    // For one file, leaving out what hideItem hides; the previous name stays
    // in the name box.
    bool OpenDialogEx(const AnsiString& filter, THideItem hideItem, void* data);
    // For several files, filtered the same way, from an empty name box.
    bool OpenMulti(const AnsiString& filter, THideItem hideItem, void* data);
    AnsiString GetOpenFileNameA() const;
    TStringList* GetOpenFileNames();
    bool OpenDlgExec();

    // Takes the dialog to folder once per showing (Windows 6 and later).
    void ShowFix(TOpenDialog* dialog, const AnsiString& folder, bool& done);

    // The dialogs' handlers.
    void SaveDialogCanClose(TOpenDialog& sender, bool& canClose);
    void OpenDlgShow(TOpenDialog& sender);
    void pOpenDialogClose(TOpenDialog& sender);
    void pOpenDialogIncludeItem(const OFNOTIFYEXW& notice, bool& include);
    void pOpenDialogFolderChange(TOpenDialog& sender);

    TOpenDialog* OpenDlg = nullptr;
    TSaveDialog* SaveDlg = nullptr;
    // Windows' major version is above 5: chooses the item filter and the
    // folder fix. Set from the system; a test may set it.
    bool bWinVer6 = false;
    bool bShowFixDone = false;
    TOpenDialog::TDialogEvent OldOnShow;
    AnsiString OpenDir;
    AnsiString SaveDir;
    AnsiString Filter;
    bool bAllowUnderscore = true;
    THideItem HideItem;
    void* HideItemData = nullptr;
    // The filter from its last point: ".*" for the default filter, ".smt"
    // for one ending in *.smt, empty when no filter was given.
    AnsiString FilterExt;
    // The output folder; after a save, the chosen name.
    AnsiString OutName;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void TakeFilterExt(const AnsiString& filter);
    void InstallItemFilter(THideItem hideItem, void* data);
    // The item filter of both mechanisms: true when the item of this name in
    // the current folder is to be left out.
    bool ItemHidden(const AnsiString& name) const;
    bool SaveLoop(const std::function<AnsiString(const AnsiString& chosen)>& tested);
    bool RunOpen();
};

// The default filter and the dialogs' titles.
inline constexpr const char* SaveOpenAllFiles = "Все файлы (*.*)|*.*";
inline constexpr const char* SaveOpenOpenTitle = "Открыть файл";
inline constexpr const char* SaveOpenSaveTitle = "Сохранить файл как";
inline constexpr const char* SaveOpenMultiTitle = "Выбор группы файлов";
// The overwrite question (a question number: the message file's 2001).
inline constexpr int MsgAskOverwrite = 1;

// One shared instance for a program that wants one; nothing here sets it.
extern TQIRSaveOpen* SaveOpen;
