#pragma once
// The destination dialog of an update: a drive list and a folder list choose
// the place of the updated package, two edits name its folder and its
// desktop shortcut, two check boxes choose a clean installation and whether
// the automatic-save folder is left out. The dialog refuses to go on while
// the drive lacks space, the place lies inside an installed package, or a
// name cannot be used, and says why.
//
// Use by the preparation phase (the language of the captions is the one in
// force when the dialog is made, so make it after the package's
// configuration has set the language):
//
//     auto dlg = std::make_unique<TFrm_SelDst>(Application->MainForm);
//     dlg->Prepare(caption, "QIR5_3103", neededBytes);
//     if (dlg->Execute()) {               // false: the user gave up the run
//         dlg->DestinationFolder();        // chosen folder + new name, no final "\"
//         dlg->LinkName();                 // the desktop shortcut's name
//         dlg->CleanCopy(); dlg->NoAutoSave();
//         dlg->LblPath->Caption(); dlg->Lbl_NQIRL->Caption(); // lines for the log
//     }
//
// The lists start in the process's working folder.
#include "controls/UZButton.h"
#include "controls/UZLabel.h"
#include "controls/uzCheckBox.h"
#include "rtl/AnsiString.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "updater/destination/uSelFolderEx.h"

#include <cstdint>

// The package's standard sub-folders, relative to the package folder; a
// clean installation copies these.
constexpr int InstallSubfolderCount = 14;
extern const char* const InstallSubfolders[InstallSubfolderCount];

// A name as it is typed, with what a file name cannot hold removed: every
// control character and every one of " * / : < > ? \ |. Blanks stay, at
// the ends too (the dialog trims a name where it uses it); letters of the
// code page stay.
AnsiString FilterFileName(const AnsiString& text);
// True when the folder (ending in "\") or one of its ancestors holds an
// installed package, that is an "EXE\qir.exe".
bool HasProductAncestor(const AnsiString& path);

class TFrm_SelDst : public TForm {
public:
    explicit TFrm_SelDst(TComponent* owner);
    ~TFrm_SelDst() override;

    // --- for the preparation phase ---
    // Caption, the base of the default names, the bytes the drive must have free.
    void Prepare(const AnsiString& caption, const AnsiString& defFldrName, int64_t needSize);
    // Shows the dialog modally; true when the user accepted a destination,
    // false when the user gave up (Cancel or the close box, confirmed).
    bool Execute();
    bool Cancelled() const { return ModalResult != mrOk; }
    const AnsiString& DestinationFolder() const { return DstFolder; }
    const AnsiString& LinkName() const { return LnkName; }
    bool CleanCopy() const { return ChkBx_CleanCopy->Checked(); }
    bool NoAutoSave() const { return ChkBx_NoAutoSaveFolder->Checked(); }

    // Components, in the order of the form's design.
    TPanel* pnDrive = nullptr;
    TPanel* pnFolders = nullptr;
    TPanel* Panel2 = nullptr;
    TZLabel* LblPath = nullptr; // the verdict on the chosen folder
    TLabel* Lbl_Sel = nullptr;  // the chosen folder, fitted to the list's width
    TZCheckBox* ChkBx_CleanCopy = nullptr;
    TZCheckBox* ChkBx_NoAutoSaveFolder = nullptr;
    TPanel* Panel1 = nullptr;
    TZLabel* Lbl_NQIRF = nullptr;
    TZLabel* Lbl_NQIRL = nullptr;
    TEdit* Ed_NQIRFldr = nullptr; // the new folder's name
    TEdit* Ed_NQIRLnk = nullptr;  // the shortcut's name
    TPanel* PnMain = nullptr;
    TZButton* Btn_OK = nullptr;
    TZButton* Btn_Cancel = nullptr;

    TDriveComboBoxEx* DriveList = nullptr;
    TFolderListBoxEx* FolderList = nullptr;

    AnsiString ChosenFolder; // the folder list's folder with a final "\"
    AnsiString DstFolder;    // result: ChosenFolder + the new folder's name
    AnsiString LnkName;      // result: the shortcut's name
    AnsiString DefFldrName;  // base of the default names
    int64_t NeedSize = 0;    // bytes the destination drive must have free

    // Handlers.
    void FormShow(TControl& sender);
    void FolderPathChanged(TControl& sender);
    void Ed_NQIRFldrChange(TControl& sender);
    void Ed_NQIRLnkChange(TControl& sender);
    void Btn_OKClick(TControl& sender);
    void Btn_CancelClick(TControl& sender);
    void FormCloseQuery(TForm& sender, bool& canClose);

    // Routines.
    void DefaultFolderName();
    void DefaultShortcutName();
    bool CheckDestination();
    // Why the name cannot be used; empty when it can.
    AnsiString FolderNameProblem(const AnsiString& name) const;
    AnsiString ShortcutNameProblem(const AnsiString& name) const;

private:
    void BuildComponents();
    void ColourFolderName();
    void ColourShortcutName();
    // The path label and the chosen-folder line in red, with the reason.
    void ShowFolderUnusable();
    void FilterEdit(TEdit& edit, bool keepSelection);
    AnsiString NewProgramPath() const;

    bool fldrMuted_ = false; // the edits' change handlers are detached while set
    bool lnkMuted_ = false;
};

// The dialog made at start-up (never shown); the preparation phase makes its own.
extern TFrm_SelDst* Frm_SelDst;
