/*
 * Gives the destination dialog its folder list, and the drive queries and text helpers it shares
 * with the drive list. Every drive question goes through DriveQuery(), which is the Windows-backed
 * object unless SetDriveQuery installed another. The folder list keeps one folder_ and turns it
 * into items: the root, then the ancestors, then the folder itself, then its sorted sub-folders.
 * Each item stores a pointer to one of three member bitmaps, and that pointer alone tells the
 * item's kind. A change of folder runs SetFolder or SelectDrive, then BuildFolderList, then
 * NotifyChange, which refreshes the path label and calls OnChange.
 */
#include "updater/destination/uSelFolderEx.h"

#include "controls/UDataModule.h"
#include "rtl/DirectoryWalk.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <algorithm>

// ---- drive queries ----

namespace {

WideString WideRoot(const AnsiString& root) { return ToWide(root); }

class SystemDriveQuery : public IDriveQuery {
public:
    DWORD LogicalDrives() override { return GetLogicalDrives(); }

    bool DosDevice(char letter, AnsiString& target) override
    {
        wchar_t device[3] = {wchar_t(UpCase1251(letter)), L':', 0};
        wchar_t buffer[512] = {};
        ErrorModeScope quiet;
        // QueryDosDeviceW returns 0 on failure; the device name is "X:" with no trailing
        // backslash.
        if (QueryDosDeviceW(device, buffer, 512) == 0)
            return false;
        target = ToAnsi(buffer);
        return true;
    }

    bool RootExists(const AnsiString& root) override
    {
        ErrorModeScope quiet;
        // The error-mode scope keeps an empty removable drive from raising a system message box
        // while its root is probed.
        return DirectoryExists(root);
    }

    UINT DriveType(const AnsiString& root) override
    {
        ErrorModeScope quiet;
        return GetDriveTypeW(WideRoot(root).c_str());
    }

    bool VolumeLabel(const AnsiString& root, AnsiString& label) override
    {
        wchar_t name[261] = {};
        ErrorModeScope quiet;
        if (!GetVolumeInformationW(WideRoot(root).c_str(), name, 261, nullptr, nullptr, nullptr, nullptr, 0))
            return false;
        label = ToAnsi(name);
        return true;
    }

    bool FileSystemFlags(const AnsiString& root, DWORD& flags) override
    {
        ErrorModeScope quiet;
        return GetVolumeInformationW(WideRoot(root).c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) != 0;
    }

    bool RemoteName(char letter, AnsiString& name) override
    {
        // The network library is reached at run time: most runs never need it.
        using GetConnectionFn = DWORD(WINAPI*)(LPCWSTR, LPWSTR, LPDWORD);
        // Both statics are set once, on the first call; when the library or its export is missing,
        // every later call returns false without loading again.
        static HMODULE mpr = LoadLibraryW(L"mpr.dll");
        static auto getConnection = mpr ? reinterpret_cast<GetConnectionFn>(reinterpret_cast<void*>(
                                              GetProcAddress(mpr, "WNetGetConnectionW")))
                                        : nullptr;
        if (!getConnection)
            return false;
        wchar_t device[3] = {wchar_t(UpCase1251(letter)), L':', 0};
        wchar_t buffer[261] = {};
        // The size is counted in characters and must match the buffer's 261.
        DWORD size = 261;
        ErrorModeScope quiet;
        if (getConnection(device, buffer, &size) != NO_ERROR)
            return false;
        name = ToAnsi(buffer);
        return true;
    }

    bool FreeBytes(const AnsiString& path, uint64_t& bytes) override
    {
        ULARGE_INTEGER available{};
        ErrorModeScope quiet;
        // The path may be any folder on the volume, not only its root. The figure is the space
        // available to the calling user, not the volume's total free space.
        if (!GetDiskFreeSpaceExW(WideRoot(path).c_str(), &available, nullptr, nullptr))
            return false;
        bytes = available.QuadPart;
        return true;
    }
};

// Null means the system object answers; see DriveQuery.
IDriveQuery* g_driveQuery = nullptr;

} // namespace

IDriveQuery& DriveQuery()
{
    static SystemDriveQuery system;
    // The system object is a function-local static, built on the first call.
    return g_driveQuery ? *g_driveQuery : system;
}

void SetDriveQuery(IDriveQuery* query) { g_driveQuery = query; }

// ---- text routines ----

AnsiString JoinPath(const AnsiString& folder, const AnsiString& name)
{
    // "C:\" + "A" gives "C:\A"; "C:\A" + "B" gives "C:\A\B"; an empty folder gives "\B".
    if (!folder.empty() && folder.back() == '\\')
        return folder + name;
    return folder + "\\" + name;
}

void ReadFolderNames(const AnsiString& folder, TStringList& list)
{
    ErrorModeScope quiet;
    for (const DirEntry& entry : DirectoryWalk(JoinPath(folder, "*.*"))) {
        // Hidden and system folders are not offered; links and junctions
        // would lead the user out of the tree (or round in a circle).
        if (entry.IsFolder() && !entry.IsHiddenOrSystem() && !entry.IsReparsePoint())
            list.Add(entry.Name);
    }
}

// One step of the shortening ladder: "\A\B\C\" becomes "\...\B\C\", then "\...\C\", then "\...\";
// the bare "...\" becomes empty. A lone "\" is cleared.
void DropFirstFolder(AnsiString& folders)
{
    if (folders == "\\") {
        folders.clear();
        return;
    }
    const bool rooted = !folders.empty() && folders[0] == '\\';
    if (rooted)
        folders.erase(0, 1);
    if (!folders.empty() && folders[0] == '.')
        folders.erase(0, 4);
    size_t p = folders.find('\\');
    if (p != AnsiString::npos)
        folders = "...\\" + folders.substr(p + 1);
    else
        folders.clear();
    if (rooted)
        folders = "\\" + folders;
}

// Trace for "C:\A\B\f" while it is too wide: "C:\...\B\f", then "C:\...\f", then "...\f" (the
// drive is dropped at the "\...\" stage), then "f". The loop stops once nothing is left to drop,
// even if the text is still wider than the width.
AnsiString FitPathToWidth(const AnsiString& path, const std::function<int(const AnsiString&)>& textWidth, int width)
{
    AnsiString result = path;
    size_t slash = path.rfind('\\');
    AnsiString folders = slash == AnsiString::npos ? AnsiString() : path.substr(0, slash + 1);
    AnsiString name = slash == AnsiString::npos ? path : path.substr(slash + 1);
    AnsiString drive;
    if (folders.size() > 1 && folders[1] == ':') {
        drive = folders.substr(0, 2);
        folders.erase(0, 2);
    }
    // The width is measured before the first step, so a path that already fits comes back
    // unchanged.
    while ((!folders.empty() || !drive.empty()) && textWidth(result) > width) {
        if (folders == "\\...\\") {
            drive.clear();
            folders = "...\\";
        } else if (!folders.empty()) {
            DropFirstFolder(folders);
        } else {
            drive.clear();
        }
        result = drive + folders + name;
    }
    return result;
}

AnsiString FitPathToWidth(const AnsiString& path, TCanvas& canvas, int width)
{
    return FitPathToWidth(path, [&](const AnsiString& text) { return canvas.TextWidth(text); }, width);
}

AnsiString SizeToText(uint64_t bytes, char decimalSeparator)
{
    struct Unit {
        uint64_t size;
        const char* text;
    };
    static const Unit units[] = {{uint64_t(1) << 40, " Тб"}, {uint64_t(1) << 30, " Гб"}, {uint64_t(1) << 20, " Мб"},
                                 {1024, " Кб"}};
    uint64_t divisor = 1;
    const char* unit = " б";
    // The first unit the size strictly exceeds wins, so exactly 1024 bytes stays in bytes ("~1024
    // б").
    for (const Unit& u : units)
        if (bytes > u.size) {
            divisor = u.size;
            unit = u.text;
            break;
        }
    // Rounded up to hundredths in whole numbers: exact where a floating
    // rounding could tip a value over the next hundredth.
    const uint64_t whole = bytes / divisor;
    const uint64_t rest = bytes % divisor;
    // 1536 bytes: divisor 1024, whole 1, rest 512, and (51200 + 1023) / 1024 = 50, so 150
    // hundredths gives "~1.5". 1025 bytes gives 101 hundredths, "~1.01", because any remainder
    // rounds up. No product overflows: for the largest unit, whole stays below 2^24.
    const uint64_t hundredths = whole * 100 + (rest * 100 + divisor - 1) / divisor;
    AnsiString text = "~";
    text += UIntToStr(hundredths / 100);
    const unsigned fraction = unsigned(hundredths % 100);
    // A zero fraction prints no separator. A trailing zero digit is dropped, while a leading one
    // is kept: 5 hundredths prints ".05".
    if (fraction != 0) {
        text += decimalSeparator;
        text += char('0' + fraction / 10);
        if (fraction % 10)
            text += char('0' + fraction % 10);
    }
    return text + unit;
}

AnsiString SizeToText(uint64_t bytes)
{
    wchar_t sep[8] = {};
    char separator = '.';
    // The returned count includes the terminator, so more than 1 means a non-empty separator. Only
    // its first ANSI character is used, and '.' is the fallback.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, sep, 8) > 1) {
        AnsiString s = ToAnsi(sep);
        if (!s.empty())
            separator = s[0];
    }
    return SizeToText(bytes, separator);
}

AnsiString DiskFreeText(const AnsiString& path)
{
    uint64_t bytes = 0;
    if (!DriveQuery().FreeBytes(path, bytes))
        bytes = 0;
    return SizeToText(bytes);
}

AnsiString DriveVolumeText(char letter)
{
    AnsiString label;
    if (!DriveQuery().VolumeLabel(AnsiString(1, letter) + ":\\", label))
        label.clear();
    // The label's case follows the letter's case, so "d" gives a lower-case label.
    label = (letter >= 'a') ? AnsiLowerCase(label) : AnsiUpperCase(label);
    if (!label.empty())
        label = "\"" + label + "\"";
    return label;
}

AnsiString NetDriveRemoteName(char letter)
{
    AnsiString name;
    if (!DriveQuery().RemoteName(UpCase1251(letter), name))
        return DriveVolumeText(letter);
    name = AnsiUpperCase(name);
    if (!name.empty())
        name = "\"" + name + "\"";
    return name;
}

// ---- the folder list ----

AnsiString DrivePart(const AnsiString& path)
{
    // "C:\A" gives "C:". "\\srv\share\A" gives "\\srv\share". A UNC path without a share part,
    // such as "\\srv", comes back whole.
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2);
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        size_t server = path.find('\\', 2);
        if (server == AnsiString::npos)
            return path;
        size_t share = path.find('\\', server + 1);
        return share == AnsiString::npos ? path : path.substr(0, share);
    }
    return AnsiString();
}

namespace {

int CountBackslashes(const AnsiString& s) { return int(std::count(s.begin(), s.end(), '\\')); }

// One picture of the image module as a bitmap whose bottom-left pixel (a
// colour no picture uses) is its transparent colour.
void MakeFolderImage(TBitmap& bitmap, int index)
{
    // With no data module, the bitmap stays empty, and DrawItem then leaves 20 pixels where the
    // picture would go.
    if (!DM_Misc)
        return;
    bitmap = DM_Misc->_ImgLs16x16->Picture(index, RGB(255, 0, 255));
    bitmap.Transparent = true;
}

} // namespace

TFolderListBoxEx::TFolderListBoxEx(TComponent* owner, const TControlArgs& args)
    : TListBox(owner, {.Control = args, .OwnerDrawFixed = true})
{
    DefaultSize(args, 145, 97);
    MakeFolderImage(closedImage_, eil16x16_FdClsB);
    MakeFolderImage(openImage_, eil16x16_FdOpnB);
    currentImage_.LoadFromResourceName(GetModuleHandleW(nullptr), "ACURFLDR");
    currentImage_.Transparent = true;
    // Items are built only once the window exists (see CreateWnd); this NotifyChange runs before
    // any label or handler can be attached.
    folder_ = GetCurrentDir();
    FitItemHeight();
    NotifyChange();
}

TFolderListBoxEx::~TFolderListBoxEx() = default;

void TFolderListBoxEx::Notification(TComponent* component, TOperation operation)
{
    TListBox::Notification(component, operation);
    // Clears the link to a component being freed, so no dangling pointer to it remains.
    if (operation != opRemove)
        return;
    if (component == static_cast<TComponent*>(LinkedDriveList))
        LinkedDriveList = nullptr;
    if (component == pathLabel_)
        pathLabel_ = nullptr;
}

void TFolderListBoxEx::SetPathLabel(TLabel* label)
{
    // Moves the free notification from the old label to the new one, so Notification can clear
    // pathLabel_ when its label is freed.
    if (pathLabel_)
        RemoveFreeNotification(pathLabel_);
    pathLabel_ = label;
    if (label)
        FreeNotification(label);
    UpdatePathLabel();
}

void TFolderListBoxEx::SetOnPathShown(TNotifyClosure handler)
{
    // Closures compare by object and code, so setting the same handler again does not call it a
    // second time.
    if (handler == onPathShown_)
        return;
    onPathShown_ = handler;
    if (onPathShown_)
        onPathShown_(*this);
}

void TFolderListBoxEx::FitItemHeight()
{
    const int t = FontCellHeight(Font());
    const int h = currentImage_.Height();
    // A font cell of 13 with a 16-pixel picture gives 17. A cell of 20 gives 20. Equal sizes take
    // the picture's height plus 1.
    SetItemHeight(t > h ? t : h + 1);
}

void TFolderListBoxEx::FontChanged()
{
    TListBox::FontChanged();
    FitItemHeight();
}

void TFolderListBoxEx::BuildFolderList()
{
    struct UpdateScope {
        TListBox& list;
        // Ends the update even if filling throws. It is closed before SetItemIndex, so the
        // selection acts on a list that is already redrawn.
        explicit UpdateScope(TListBox& l) : list(l) { list.BeginUpdate(); }
        ~UpdateScope() { list.EndUpdate(); }
    };
    int current;
    {
        UpdateScope update(*this);
        Clear();
        const AnsiString root = DrivePart(folder_) + "\\";
        DWORD flags = 0;
        if (DriveQuery().FileSystemFlags(root, flags)) {
            // Names are shown upper-cased (see DisplayName) only when the volume neither preserves
            // case nor searches by it.
            KeepCase = (flags & (FILE_CASE_PRESERVED_NAMES | FILE_CASE_SENSITIVE_SEARCH)) != 0;
            CaseSensitive = (flags & FILE_CASE_SENSITIVE_SEARCH) != 0;
        } else {
            // Unknown volume: show names as they are, compare them without case.
            KeepCase = true;
            CaseSensitive = false;
        }
        AnsiString rest;
        int level;
        if (root.size() > 1 && root[1] == ':') {
            AddItem(root, intptr_t(&openImage_));
            rest = folder_.size() > root.size() ? folder_.substr(root.size()) : AnsiString();
            level = 1;
        } else {
            rest = folder_;
            level = 0;
        }
        // "C:\A\B" gives "C:\" and "A" with the open picture and "B" with the current picture, so
        // current is 2. For "C:\" the root is the only chain item, and current is 0.
        if (!rest.empty()) {
            if (rest.back() != '\\') {
                for (size_t p; (p = rest.find('\\')) != AnsiString::npos;) {
                    AnsiString part = rest.substr(0, p);
                    if (level == 0)
                        part += "\\";
                    rest.erase(0, p + 1);
                    AddItem(part, intptr_t(&openImage_));
                    ++level;
                }
            }
            AddItem(rest, intptr_t(&currentImage_));
        }
        current = Count() - 1;
        TStringList names;
        ReadFolderNames(folder_, names);
        std::vector<WideString> sorted;
        for (const auto& item : names.Items())
            sorted.push_back(ToWide(item.Text));
        // Stable, so names that differ only in case keep the order in which they were read.
        std::stable_sort(sorted.begin(), sorted.end(), [](const WideString& a, const WideString& b) {
            return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), int(a.size()), b.c_str(),
                                  int(b.size())) == CSTR_LESS_THAN;
        });
        for (const WideString& name : sorted)
            AddItem(ToAnsi(name), intptr_t(&closedImage_));
    }
    // SetItemIndex needs the window; before CreateWnd only the items are filled.
    if (HandleAllocated()) {
        SetItemIndex(current);
        UpdatePathLabel();
    }
}

void TFolderListBoxEx::CreateWnd()
{
    TListBox::CreateWnd();
    BuildFolderList();
    // For "C:\A\B", two backslashes select item 2, the folder's own item.
    SetItemIndex(CountBackslashes(folder_));
}

const TBitmap* TFolderListBoxEx::ItemImage(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return reinterpret_cast<const TBitmap*>(Items().Objects(index));
}

TFolderListBoxEx::TItemKind TFolderListBoxEx::ItemKind(int index) const
{
    const TBitmap* image = ItemImage(index);
    // The kind is decided by pointer identity with the member bitmaps, never by the pictures'
    // contents.
    if (image == &openImage_)
        return ikOpen;
    if (image == &currentImage_)
        return ikCurrent;
    if (image == &closedImage_)
        return ikSub;
    return ikNone;
}

int TFolderListBoxEx::ItemIndent(int index) const
{
    // For "C:\A\B" the chain sits at 2, 6 and 10, and the sub-folders sit at 6 + 4·2 = 14, one
    // step right of the folder.
    if (ItemKind(index) == ikSub)
        return 6 + 4 * CountBackslashes(folder_);
    return index * 4 + 2;
}

AnsiString TFolderListBoxEx::DisplayName(const AnsiString& name) const
{
    return KeepCase || CaseSensitive ? name : AnsiUpperCase(name);
}

int TFolderListBoxEx::CompareFolders(const AnsiString& a, const AnsiString& b) const
{
    WideString wa = ToWide(a), wb = ToWide(b);
    int r = CompareStringW(LOCALE_USER_DEFAULT, CaseSensitive ? 0 : NORM_IGNORECASE, wa.c_str(), int(wa.size()),
                           wb.c_str(), int(wb.size()));
    // CompareStringW gives 1, 2 or 3 for less, equal or greater, so subtracting CSTR_EQUAL gives
    // -1, 0 or 1. On failure it gives 0, and the comparison falls back to exact equality,
    // reporting 1 for unequal.
    return r == 0 ? (a == b ? 0 : 1) : r - CSTR_EQUAL;
}

AnsiString TFolderListBoxEx::GetItemPath(int index) const
{
    if (index < 0 || index >= Count())
        return AnsiString();
    const AnsiString drive = DrivePart(folder_);
    if (index == 0)
        return drive + "\\";
    switch (ItemKind(index)) {
    case ikSub: return JoinPath(folder_, Items()[index]);
    case ikCurrent: return folder_;
    default: break;
    }
    // For "C:\A\B\C", index 1 ends at the second backslash of "\A\B\C" and gives "C:\A"; index 2
    // gives "C:\A\B".
    const AnsiString d = folder_.substr(drive.size());
    int seen = 0;
    for (size_t i = 0; i < d.size(); ++i)
        if (d[i] == '\\' && ++seen == index + 1)
            return drive + d.substr(0, i);
    return folder_;
}

void TFolderListBoxEx::OpenCurrent() { OpenFolder(GetItemPath(ItemIndex())); }

void TFolderListBoxEx::OpenFolder(const AnsiString& path)
{
    // Reopening the folder already shown, or an empty path, does nothing; the comparison follows
    // the volume's case rule.
    if (path.empty() || CompareFolders(path, folder_) == 0)
        return;
    char d;
    if (path.size() >= 2 && path[1] == ':' && IsCharAlphaW(wchar_t(static_cast<unsigned char>(path[0]))))
        d = path[0];
    else if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        d = 0;
    else
        d = CurrentDrive();
    if (d != CurrentDrive()) {
        // While the drive is switched, any SelectDrive reached only moves folder_, so the list is
        // rebuilt once, by SetFolder.
        SuppressRebuild = true;
        if (LinkedDriveList)
            LinkedDriveList->SelectDrive(d);
        else
            SelectDrive(d);
    }
    SuppressRebuild = false;
    SetFolder(path);
}

void TFolderListBoxEx::SetFolder(const AnsiString& path)
{
    {
        ErrorModeScope quiet;
        // The choice is the requested path if it exists, else the present folder if it still
        // exists, else the working folder. The list is rebuilt and notified even when nothing
        // changed.
        AnsiString target = DirectoryExists(folder_) ? folder_ : GetCurrentDir();
        if (!path.empty() && DirectoryExists(path))
            target = path;
        folder_ = target;
    }
    BuildFolderList();
    NotifyChange();
}

void TFolderListBoxEx::SelectDrive(char letter)
{
    // The same letter in either case changes nothing. Letter 0 (a UNC path) and a missing root
    // keep folder_ but still rebuild unless suppressed.
    if (UpCase1251(letter) == UpCase1251(CurrentDrive()))
        return;
    if (letter != 0) {
        AnsiString root = AnsiString(1, letter) + ":\\";
        if (DriveQuery().RootExists(root))
            folder_ = root;
    }
    if (!SuppressRebuild) {
        BuildFolderList();
        NotifyChange();
    }
}

char TFolderListBoxEx::CurrentDrive()
{
    // An empty folder is refilled from the working folder and announced first. The result is the
    // path's first character, which is not a letter for a UNC path.
    if (folder_.empty()) {
        folder_ = GetCurrentDir();
        NotifyChange();
    }
    return folder_.empty() ? 0 : folder_[0];
}

void TFolderListBoxEx::NotifyChange()
{
    UpdatePathLabel();
    if (OnChange)
        OnChange(*this);
}

void TFolderListBoxEx::UpdatePathLabel()
{
    if (pathLabel_) {
        pathLabel_->SetWidth(Width());
        // The text is measured on a screen canvas with the label's font, so the fitted path
        // matches what the label draws at the list's width.
        TCanvas canvas = TCanvas::ForWindow(nullptr);
        canvas.Font = pathLabel_->Font();
        pathLabel_->SetCaption(FitPathToWidth(folder_, canvas, Width()));
    }
    if (onPathShown_)
        onPathShown_(*this);
}

void TFolderListBoxEx::DrawItem(const DRAWITEMSTRUCT& request)
{
    const int index = int(request.itemID);
    const RECT& rect = request.rcItem;
    const bool selected = (request.itemState & ODS_SELECTED) != 0;
    TCanvas canvas(request.hDC);
    canvas.Font = Font();
    canvas.BrushColor = selected ? clHighlight : Color();
    if (selected)
        canvas.Font.Color = clHighlightText;
    // The background is filled before the index check, so an empty list still paints its selection
    // rectangle.
    canvas.FillRect(rect);
    if (index < 0 || index >= Count())
        return;
    const int x = ItemIndent(index);
    const TBitmap* image = ItemImage(index);
    int textLeft = rect.left + x + 20;
    if (image && !image->Empty()) {
        // The picture is centred vertically; the text starts 4 pixels after it.
        canvas.Draw(rect.left + x, (rect.top + rect.bottom - image->Height()) / 2, *image);
        textLeft = rect.left + x + image->Width() + 4;
    }
    canvas.TextOut(textLeft, rect.top, DisplayName(Items()[index]));
    if ((request.itemState & ODS_FOCUS) && !(request.itemState & ODS_NOFOCUSRECT))
        DrawFocusRect(request.hDC, &rect);
}

bool TFolderListBoxEx::Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // The double-click notification reaches the list reflected from its parent, and opens the
    // selected item.
    if (msg == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK) {
        OpenCurrent();
        result = 0;
        return true;
    }
    if (msg == WM_DRAWITEM) {
        DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        result = TRUE;
        return true;
    }
    return TListBox::Reflected(msg, wParam, lParam, result);
}

LRESULT TFolderListBoxEx::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CHAR) {
        // The list's own type-ahead first, then the selected item is opened.
        LRESULT result = TListBox::WndProc(msg, wParam, lParam);
        // Because opening rebuilds the list, each typed key moves into the folder that the
        // type-ahead selected.
        OpenCurrent();
        return result;
    }
    return TListBox::WndProc(msg, wParam, lParam);
}
