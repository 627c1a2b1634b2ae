/*
 * A modal dialog that picks where an updated package goes. A drive list and a folder list choose
 * the parent folder, two edits name the new folder and its desktop shortcut, and OK hands the
 * result out in DstFolder and LnkName. Prepare sets the caption, base name and needed bytes;
 * Execute shows the dialog, whose FormShow lays it out, centres it and runs FolderPathChanged
 * once. Each folder the list shows proposes free names and turns the path labels red when it
 * cannot take the package. Red font on LblPath is the state CheckDestination reads.
 */
#include "updater/destination/Useldstqir.h"

#include "messages/Utslang.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "ui/Application.h"
#include "ui/BevelPanel.h"
#include "ui/Canvas.h"
#include "updater/engine/Ucrlnk.h"
#include "updater/engine/Uroutines.h"
#include "updater/logwindow/uMsgForm.h"
#include "updater/uTexts.h"

#include <algorithm>
#include <limits>

// Folder names with nested parts joined by a backslash. The array holds InstallSubfolderCount
// entries, so extra initialisers fail to compile and missing ones stay null.
const char* const InstallSubfolders[InstallSubfolderCount] = {
    "Cfg",      "Doc",       "Exe",          "INF\\ImDocUse", "INF\\Base",  "INF\\LBN",    "INF\\EXAMPLE",
    "INF\\Etalon", "INF\\Frg_Std", "INF\\IFrg_Use", "INF\\Updt", "INF\\LRR", "INF\\USERNSI", "INF\\AutoSave"};

// The destructor clears this pointer when it points at the form being destroyed.
TFrm_SelDst* Frm_SelDst = nullptr;

namespace {

// Why a name is refused: the text ids of the reasons.
enum NameReason { nrFolderEmpty = 1228, nrFolderTaken = 1230, nrLinkEmpty = 1232, nrLinkTaken = 1234 };

// The reason's text alone, for an empty name.
AnsiString ReasonText(NameReason reason) { return LoadLangStr(reason); }
// The reason's text formatted with the name or path that is refused.
AnsiString ReasonText(NameReason reason, const AnsiString& name) { return FormatText1(reason, name); }

// Sets an explicit red font on the control, which ends its use of the parent's font until
// PaintNormal restores it.
void PaintRed(TControl& c)
{
    TFont font = c.Font();
    font.Color = clRed;
    c.SetFont(font);
}

void PaintNormal(TControl& c) { c.SetParentFont(true); }

// Red font colour is the mark of a refused path or name; CheckDestination reads it on LblPath.
bool IsRed(const TControl& c) { return c.Font().Color == clRed; }

// Without the system's box for a drive that is not ready.
bool FolderExistsQuietly(const AnsiString& path)
{
    ErrorModeScope quiet;
    return DirectoryExists(path);
}

// The height of a line with both tall letters and a descender, measured on a screen canvas; it
// sizes the label rows and Panel2.
int LineHeight(const TFont& font)
{
    TCanvas canvas = TCanvas::ForWindow(nullptr);
    canvas.Font = font;
    return canvas.TextHeight("Wy");
}

// Static texts keep their alignment in the window's style. A caption wider
// than its place (the font may be a substitute) grows to the left, as a
// label that sizes itself does, so it is never cut.
void RightJustify(TLabel& label)
{
    HWND h = label.Handle();
    if (!h)
        return;
    LONG style = GetWindowLongW(h, GWL_STYLE);
    // Clearing SS_TYPEMASK first leaves SS_RIGHT as the only static type.
    SetWindowLongW(h, GWL_STYLE, (style & ~LONG(SS_TYPEMASK)) | SS_RIGHT);
    TCanvas canvas = TCanvas::ForWindow(nullptr);
    canvas.Font = label.Font();
    const int need = canvas.TextWidth(label.Caption()) + 2;
    if (need > label.Width()) {
        const int right = label.Left() + label.Width();
        // Example: a label at left 42 and width 165 ends at 207; a caption needing 200 pixels
        // moves its left edge to 7. The left edge never goes below 2.
        const int left = std::max(2, right - need);
        label.SetBounds(left, label.Top(), right - left, label.Height());
    }
    InvalidateRect(h, nullptr, TRUE);
}

// Raises a flag for the length of a scope, so that text set by code does not run the edit's change
// handler; the destructor lowers it again even when the scope is left by an exception.
struct Mute {
    bool& flag;
    explicit Mute(bool& f) : flag(f) { flag = true; }
    ~Mute() { flag = false; }
};

} // namespace

// Drops control characters below 32 and the characters Windows refuses in file names, so a:b?c
// gives abc; bytes above 127 are kept.
AnsiString FilterFileName(const AnsiString& text)
{
    static const AnsiString forbidden = "\"*/:<>?\\|";
    AnsiString out;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 32 && forbidden.find(c) == AnsiString::npos)
            out += c;
    return out;
}

bool HasProductAncestor(const AnsiString& path)
{
    ErrorModeScope quiet;
    AnsiString q = path;
    for (;;) {
        size_t i = q.rfind('\\');
        if (i == AnsiString::npos || i == 0)
            return false;
        q.resize(i);
        if (q.size() == 2 && q[0] == '\\')
            return false; // the "\\" of a network path: no folder left
        if (FileExists(q + "\\EXE\\qir.exe"))
            return true;
    }
}

TFrm_SelDst::TFrm_SelDst(TComponent* owner) : TForm(owner)
{
    {
        LoadingScope loading(*this);
        BuildComponents();
        FinishCreate();
    }
    // A small caption bar, as a tool window has.
    SetWindowLongW(Handle(), GWL_EXSTYLE, GetWindowLongW(Handle(), GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
    // SWP_FRAMECHANGED makes the window recompute its frame, so the new extended style takes
    // effect.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // RightJustify needs a window handle, so it runs after the form is built.
    RightJustify(*Lbl_NQIRF);
    RightJustify(*Lbl_NQIRL);

    DriveList = &Make<TDriveComboBoxEx>(*this);
    DriveList->Name = "DriveList";
    DriveList->SetParent(pnDrive);
    // The panel's height becomes the combo's height plus the bevel on both sides.
    pnDrive->SetHeight(DriveList->Height() + 2 * TBevelPanel::BevelWidth);

    FolderList = &Make<TFolderListBoxEx>(*this);
    FolderList->Name = "FolderList";
    FolderList->SetAlign(alClient);
    FolderList->SetParent(pnFolders);

    // The drive list moves the folder list; the folder list writes its path into Lbl_Sel and calls
    // FolderPathChanged for each path it shows.
    DriveList->SetFolderList(FolderList);
    FolderList->SetPathLabel(Lbl_Sel);
    FolderList->SetOnPathShown(Closure<&TFrm_SelDst::FolderPathChanged>(this));
}

TFrm_SelDst::~TFrm_SelDst()
{
    // The lists outlive this object's fields: they must not call back.
    if (FolderList)
        FolderList->SetOnPathShown({});
    // The handle goes while the fields still exist, before the global pointer is cleared.
    DestroyHandle();
    if (Frm_SelDst == this)
        Frm_SelDst = nullptr;
}

// Builds a fixed 723-by-508 layout. At the form level the tab order is folders 0, Panel2 1, drive
// 2, the two check boxes 3 and 4, names 5 and buttons 6; inside Panel1 and PnMain the order starts
// again at 0.
void TFrm_SelDst::BuildComponents()
{
    Name = "Frm_SelDst";
    BorderStyle = bsDialog;
    SetClientSize(723, 508);
    SetColor(clBtnFace);
    SetFont(TFont{.Name = "MS Sans Serif"});
    OnShow = [this](TControl& s) { FormShow(s); };
    OnCloseQuery = [this](TForm& s, bool& canClose) { FormCloseQuery(s, canClose); };
    const int line = LineHeight(Font());
    const int bevels = 2 * TBevelPanel::BevelWidth;

    pnDrive = &Make<TBevelPanel>(*this);
    pnDrive->Name = "pnDrive";
    pnDrive->SetBounds(0, 0, 723, 41);
    pnDrive->SetAlign(alTop);
    pnDrive->SetTabOrder(2);
    pnDrive->SetParent(this);

    pnFolders = &Make<TPanel>(*this);
    pnFolders->Name = "pnFolders";
    pnFolders->SetBounds(0, 41, 723, 313);
    pnFolders->SetAlign(alTop);
    // A person starts in the folder list: the first place in tab order is
    // the one place that gives it the keyboard when the dialog opens (the
    // form names no first control).
    pnFolders->SetTabOrder(0);
    pnFolders->SetParent(this);

    Panel2 = &Make<TBevelPanel>(*this);
    Panel2->Name = "Panel2";
    // Room for two text rows, LblPath above Lbl_Sel, plus the bevels.
    Panel2->SetBounds(0, 354, 723, 2 * line + bevels);
    Panel2->SetAlign(alTop);
    Panel2->SetTabOrder(1);
    Panel2->SetParent(this);

    LblPath = &Make<TZLabel>(*this);
    LblPath->Name = "LblPath";
    LblPath->SetBounds(0, 0, 719, line);
    LblPath->SetAlign(alTop);
    LblPath->SetParent(Panel2);

    Lbl_Sel = &Make<TLabel>(*this);
    Lbl_Sel->Name = "Lbl_Sel";
    Lbl_Sel->SetBounds(0, line, 719, line);
    Lbl_Sel->SetAlign(alTop);
    Lbl_Sel->SetParent(Panel2);

    ChkBx_CleanCopy = &Make<TZCheckBox>(*this);
    ChkBx_CleanCopy->Name = "ChkBx_CleanCopy";
    ChkBx_CleanCopy->SetBounds(1, 409, 720, 17);
    ChkBx_CleanCopy->CaptionL().SetLRus("Без копирования строек и оперативной информации (чистая установка)");
    ChkBx_CleanCopy->CaptionL().SetLUkr("Без копіювання будов і оперативної інформації (чисте встановлення)");
    ChkBx_CleanCopy->SetTabOrder(3);
    ChkBx_CleanCopy->SetParent(this);

    ChkBx_NoAutoSaveFolder = &Make<TZCheckBox>(*this);
    ChkBx_NoAutoSaveFolder->Name = "ChkBx_NoAutoSaveFolder";
    ChkBx_NoAutoSaveFolder->SetBounds(1, 428, 720, 17);
    ChkBx_NoAutoSaveFolder->CaptionL().SetLRus("Без копирования содержимого папки \"Автосохранение (AutoSave)\"");
    ChkBx_NoAutoSaveFolder->CaptionL().SetLUkr("Без копіювання вмісту теки \"Автозбереження (AutoSave)\"");
    ChkBx_NoAutoSaveFolder->SetTabOrder(4);
    ChkBx_NoAutoSaveFolder->SetParent(this);

    Panel1 = &Make<TBevelPanel>(*this);
    Panel1->Name = "Panel1";
    // Room for the 21-pixel edits placed at top 2, plus the bevels.
    Panel1->SetBounds(0, 384, 723, 25 + bevels);
    Panel1->SetAlign(alTop);
    Panel1->SetTabOrder(5);
    Panel1->SetParent(this);

    Lbl_NQIRF = &Make<TZLabel>(*this);
    Lbl_NQIRF->Name = "Lbl_NQIRF";
    Lbl_NQIRF->SetBounds(42, 5, 165, line);
    Lbl_NQIRF->CaptionL().SetLRus("Название папки обновленного ПК QIR:");
    Lbl_NQIRF->CaptionL().SetLUkr("Назва теки оновленого ПК QIR:");
    Lbl_NQIRF->SetParent(Panel1);

    Lbl_NQIRL = &Make<TZLabel>(*this);
    Lbl_NQIRL->Name = "Lbl_NQIRL";
    Lbl_NQIRL->SetBounds(390, 6, 169, line);
    Lbl_NQIRL->CaptionL().SetLRus("Название ярлыка на Рабочем столе:");
    Lbl_NQIRL->CaptionL().SetLUkr("Назва ярлика на Робочому столі:");
    Lbl_NQIRL->SetParent(Panel1);

    Ed_NQIRFldr = &Make<TEdit>(*this);
    Ed_NQIRFldr->Name = "Ed_NQIRFldr";
    Ed_NQIRFldr->SetBounds(211, 2, 150, 21);
    // fldrMuted_ is raised while code sets the text, so only typing is filtered and recoloured
    // here.
    Ed_NQIRFldr->OnChange = [this](TControl& s) {
        if (!fldrMuted_)
            Ed_NQIRFldrChange(s);
    };
    Ed_NQIRFldr->SetTabOrder(0);
    Ed_NQIRFldr->SetParent(Panel1);

    Ed_NQIRLnk = &Make<TEdit>(*this);
    Ed_NQIRLnk->Name = "Ed_NQIRLnk";
    Ed_NQIRLnk->SetBounds(564, 2, 150, 21);
    Ed_NQIRLnk->OnChange = [this](TControl& s) {
        if (!lnkMuted_)
            Ed_NQIRLnkChange(s);
    };
    Ed_NQIRLnk->SetTabOrder(1);
    Ed_NQIRLnk->SetParent(Panel1);

    PnMain = &Make<TBevelPanel>(*this);
    PnMain->Name = "PnMain";
    PnMain->SetBounds(0, 467, 723, 41);
    // Bottom-aligned here; FormShow turns it, like the check boxes, into a top-aligned control so
    // that the heights can be summed.
    PnMain->SetAlign(alBottom);
    PnMain->SetTabOrder(6);
    PnMain->SetParent(this);

    Btn_OK = &Make<TZButton>(*this);
    Btn_OK->Name = "Btn_OK";
    Btn_OK->SetBounds(8, 8, 98, 25);
    Btn_OK->WImageNo(eil16x16_Next);
    Btn_OK->CaptionL().SetLRus("Дальше");
    Btn_OK->CaptionL().SetLUkr("Далi");
    Btn_OK->OnClick = [this](TControl& s) { Btn_OKClick(s); };
    Btn_OK->SetTabOrder(0);
    Btn_OK->SetParent(PnMain);

    Btn_Cancel = &Make<TZButton>(*this);
    Btn_Cancel->Name = "Btn_Cancel";
    Btn_Cancel->SetBounds(616, 8, 98, 25);
    Btn_Cancel->WImageNo(eil16x16_Cancel);
    Btn_Cancel->CaptionL().SetLRus("Отмена");
    Btn_Cancel->CaptionL().SetLUkr("Вiдмiна");
    Btn_Cancel->OnClick = [this](TControl& s) { Btn_CancelClick(s); };
    Btn_Cancel->SetTabOrder(1);
    Btn_Cancel->SetParent(PnMain);
    // Escape asks the same question as the button.
    CancelButton = Btn_Cancel;
}

// Must be called before Execute: FormShow proposes names from DefFldrName, and CheckDestination
// compares NeedSize with the free space.
void TFrm_SelDst::Prepare(const AnsiString& caption, const AnsiString& defFldrName, int64_t needSize)
{
    SetCaption(caption);
    DefFldrName = defFldrName;
    NeedSize = needSize;
}

// mrOk is set only by Btn_OKClick after CheckDestination passes, so true means the checks held.
bool TFrm_SelDst::Execute() { return ShowModal() == mrOk; }

void TFrm_SelDst::FormShow(TControl&)
{
    DriveList->SetBounds(0, 0, pnDrive->ClientWidth(), DriveList->Height());
    // Aligned controls stack in the order of their tops, as the design
    // places them: Panel1 lies above the check boxes.
    for (TControl* c : std::initializer_list<TControl*>{ChkBx_CleanCopy, ChkBx_NoAutoSaveFolder, PnMain}) {
        c->SetParent(nullptr);
        c->SetAlign(alTop);
        c->SetParent(this);
    }
    // Every visible top-aligned child adds its height, so the client height fits the stacked
    // panels and check boxes exactly.
    int height = 0;
    for (TControl* c : Controls())
        if (c->Visible() && c->Align() == alTop)
            height += c->Height();
    SetClientSize(723, height);

    // In the middle of the main window, or of the screen when there is none.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    TForm* main = Application ? Application->MainForm : nullptr;
    if (main && main != this && main->HandleAllocated() && IsWindowVisible(main->Handle()))
        GetWindowRect(main->Handle(), &area);
    RECT own;
    GetWindowRect(Handle(), &own);
    const int w = own.right - own.left, h = own.bottom - own.top;
    // Centres the dialog on the area and clamps it to 0: an area from 100 to 900 and a dialog 729
    // wide give x = (1000 - 729) / 2 = 135.
    const int x = std::max(0, int(area.left + area.right - w) / 2);
    const int y = std::max(0, int(area.top + area.bottom - h) / 2);
    SetWindowPos(Handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // The defaults follow the name base given after construction.
    FolderPathChanged(*FolderList);
}

// Any sender other than the folder list is ignored. An empty folder, or one that does not exist,
// is unusable, and no names are proposed for it. An existing folder is also unusable when it or
// one of its parents holds the program.
void TFrm_SelDst::FolderPathChanged(TControl& sender)
{
    auto* list = dynamic_cast<TFolderListBoxEx*>(&sender);
    if (!list)
        return;
    ChosenFolder = list->Folder();
    bool usable = false;
    if (!ChosenFolder.empty()) {
        ChosenFolder = WithBackslash(ChosenFolder);
        if (FolderExistsQuietly(ChosenFolder)) {
            DefaultFolderName();
            DefaultShortcutName();
            // The folder name is proposed before the shortcut name, because NewProgramPath reads
            // the folder name from its edit.
            usable = !HasProductAncestor(ChosenFolder);
        }
    }
    if (usable) {
        PaintNormal(*LblPath);
        PaintNormal(*Lbl_Sel);
        // LblPath shows one text for a usable folder and another, in red, for an unusable one.
        LblPath->SetCaption(LoadLangStr(1164));
    } else {
        ShowFolderUnusable();
    }
}

void TFrm_SelDst::ShowFolderUnusable()
{
    PaintRed(*Lbl_Sel);
    PaintRed(*LblPath);
    LblPath->SetCaption(LoadLangStr(1166));
}

// Tries DefFldrName, then DefFldrName_1, DefFldrName_2 and so on, and takes the first name under
// ChosenFolder that is neither a folder nor a file.
void TFrm_SelDst::DefaultFolderName()
{
    int n = 0;
    {
        ErrorModeScope quiet;
        AnsiString candidate = ChosenFolder + DefFldrName;
        // A file of that name blocks the folder as much as a folder does.
        while (DirectoryExists(candidate) || FileExists(candidate)) {
            ++n;
            candidate = ChosenFolder + DefFldrName + "_" + IntToStr(n);
        }
    }
    {
        // Muted so that setting the text does not run the filter and colouring of typed input; the
        // colouring follows explicitly.
        Mute mute(fldrMuted_);
        Ed_NQIRFldr->SetText(n == 0 ? DefFldrName : DefFldrName + "_" + IntToStr(n));
    }
    // A name that an earlier edit made red is judged again.
    ColourFolderName();
}

// Numbers the name the same way, but a shortcut that already leads to the new folder's program
// counts as free and keeps its name.
void TFrm_SelDst::DefaultShortcutName()
{
    AnsiString name = DefFldrName;
    const AnsiString target = NewProgramPath();
    int n = 0;
    while (DesktopShortcutExists(name)) {
        if (GetDesktopShortcutTarget(name) == target)
            break; // it already leads to the new folder's program
        ++n;
        name = DefFldrName + "_" + IntToStr(n);
    }
    {
        Mute mute(lnkMuted_);
        Ed_NQIRLnk->SetText(name);
    }
    ColourShortcutName();
}

// ChosenFolder already ends in a backslash. The result is upper case and is compared with a
// shortcut's target by exact string equality.
AnsiString TFrm_SelDst::NewProgramPath() const
{
    return AnsiUpperCase(ChosenFolder + Trim(Ed_NQIRFldr->Text()) + "\\EXE\\qir.exe");
}

// An empty result means the name is usable; an existing folder or file of that name under
// ChosenFolder refuses it.
AnsiString TFrm_SelDst::FolderNameProblem(const AnsiString& name) const
{
    if (name.empty())
        return ReasonText(nrFolderEmpty);
    const AnsiString path = ChosenFolder + name;
    ErrorModeScope quiet;
    if (DirectoryExists(path) || FileExists(path))
        return ReasonText(nrFolderTaken, path);
    return AnsiString();
}

// Refuses an empty name, and refuses a desktop shortcut of that name whose target differs from
// NewProgramPath.
AnsiString TFrm_SelDst::ShortcutNameProblem(const AnsiString& name) const
{
    if (name.empty())
        return ReasonText(nrLinkEmpty);
    // One that already leads to the new folder's program is simply made anew.
    if (DesktopShortcutExists(name) && GetDesktopShortcutTarget(name) != NewProgramPath())
        return ReasonText(nrLinkTaken, name);
    return AnsiString();
}

// The edit and its label turn red or return to normal together.
void TFrm_SelDst::ColourFolderName()
{
    const bool bad = !FolderNameProblem(Trim(Ed_NQIRFldr->Text())).empty();
    for (TControl* c : std::initializer_list<TControl*>{Ed_NQIRFldr, Lbl_NQIRF})
        bad ? PaintRed(*c) : PaintNormal(*c);
}

void TFrm_SelDst::ColourShortcutName()
{
    const bool bad = !ShortcutNameProblem(Trim(Ed_NQIRLnk->Text())).empty();
    for (TControl* c : std::initializer_list<TControl*>{Ed_NQIRLnk, Lbl_NQIRL})
        bad ? PaintRed(*c) : PaintNormal(*c);
}

// Filters typed text and puts the caret back where the user was. keepSelection keeps the
// selection's length, less the removed characters.
void TFrm_SelDst::FilterEdit(TEdit& edit, bool keepSelection)
{
    const AnsiString t = edit.Text();
    // No trimming here: a blank typed at the end would be gone before the
    // next letter. The name is trimmed where it is judged and used.
    const AnsiString f = FilterFileName(t);
    if (f == t)
        return;
    DWORD start = 0, end = 0;
    SendMessageW(edit.Handle(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    const int r = int(t.size()) - int(f.size());
    // Example: typing a colon into ab at the end gives ab: with the caret at 3; one character is
    // removed, so the caret goes to 2, right after b. Positions are clamped to 0 and to the
    // filtered length.
    const int s = std::max(0, int(start) - r);
    const int l = keepSelection ? std::max(0, int(end) - int(start) - r) : 0;
    // The mute flag belongs to whichever edit is filtered, so SetText does not call back into this
    // handler.
    Mute mute(&edit == Ed_NQIRFldr ? fldrMuted_ : lnkMuted_);
    edit.SetText(f);
    const int from = std::min(s, int(f.size()));
    SendMessageW(edit.Handle(), EM_SETSEL, WPARAM(from), LPARAM(std::min(from + l, int(f.size()))));
}

// The text is filtered before the names are coloured, so the colour judges the filtered name.
void TFrm_SelDst::Ed_NQIRFldrChange(TControl&)
{
    FilterEdit(*Ed_NQIRFldr, true);
    ColourFolderName();
    // The shortcut that may be kept is the one to this folder's program.
    ColourShortcutName();
}

void TFrm_SelDst::Ed_NQIRLnkChange(TControl&)
{
    FilterEdit(*Ed_NQIRLnk, false);
    ColourShortcutName();
}

// Checks in order: free space on the drive, then the chosen folder, then the folder name, then the
// shortcut name. The first failure shows its message and returns false.
bool TFrm_SelDst::CheckDestination()
{
    // The root of the drive part of ChosenFolder, with a backslash added.
    const AnsiString root = DrivePart(ChosenFolder) + "\\";
    uint64_t free = 0;
    // When the free space cannot be read it counts as 0, so any need of 0 bytes or more is
    // refused.
    if (!DriveQuery().FreeBytes(root, free))
        free = 0;
    // Free bytes above the int64 maximum are capped, so the signed comparison with NeedSize holds.
    const int64_t available = free > uint64_t(std::numeric_limits<int64_t>::max())
                                  ? std::numeric_limits<int64_t>::max()
                                  : int64_t(free);
    // Equal counts as too little: needing 100 bytes with exactly 100 free is refused.
    if (NeedSize >= available) {
        ShowErrorBox(FormatText3(1094, root, FormatBytesGrouped(' ', available), FormatBytesGrouped(' ', NeedSize)));
        return false;
    }
    // The folder may have gone, or a package come, since it was chosen.
    if (!IsRed(*LblPath) && (!FolderExistsQuietly(ChosenFolder) || HasProductAncestor(ChosenFolder)))
        ShowFolderUnusable();
    // LblPath is red either from FolderPathChanged or from the recheck just above; the message
    // repeats its text and adds the folder in quotes.
    if (IsRed(*LblPath)) {
        ShowErrorBox(LoadLangStr(1166) + "\r\n\"" + ChosenFolder + "\"");
        return false;
    }
    // A name that cannot be used says why.
    const AnsiString folderProblem = FolderNameProblem(Trim(Ed_NQIRFldr->Text()));
    const AnsiString linkProblem = ShortcutNameProblem(Trim(Ed_NQIRLnk->Text()));
    // Both edits are coloured before any message, so both show red even when only the folder name
    // is reported.
    ColourFolderName();
    ColourShortcutName();
    if (!folderProblem.empty()) {
        ShowErrorBox(folderProblem);
        Ed_NQIRFldr->SetFocus();
        return false;
    }
    if (!linkProblem.empty()) {
        ShowErrorBox(linkProblem);
        Ed_NQIRLnk->SetFocus();
        return false;
    }
    return true;
}

void TFrm_SelDst::Btn_OKClick(TControl&)
{
    if (!CheckDestination())
        return;
    // The fields keep the blanks typed; the names go on without the outer ones.
    DstFolder = ChosenFolder + Trim(Ed_NQIRFldr->Text());
    LnkName = Trim(Ed_NQIRLnk->Text());
    // Setting mrOk ends the modal loop, and FormCloseQuery lets it through without asking.
    ModalResult = mrOk;
}

// Close goes through FormCloseQuery, so Cancel and Escape ask the same question.
void TFrm_SelDst::Btn_CancelClick(TControl&) { Close(); }

void TFrm_SelDst::FormCloseQuery(TForm&, bool& canClose)
{
    // An accepted OK closes without the question.
    if (ModalResult == mrOk)
        return;
    // The question before giving up (text 1238), and the program's name.
    const AnsiString question = LoadLangStr(1238) + "\r\n" + ExtractFileName(ModuleFileName()) + "?";
    if (AskYesNo(question)) {
        ModalResult = mrCancel;
    } else {
        // mrNone keeps the modal loop running after the user answers no.
        ModalResult = mrNone;
        canClose = false;
    }
}
