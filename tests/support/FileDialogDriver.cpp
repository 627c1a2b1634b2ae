#include "FileDialogDriver.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

namespace {

constexpr int StepTimeoutMs = 15000;

struct Search {
    AnsiString Caption;
    bool AnyCaption = false;
    HWND Found = nullptr;
};

// A visible, enabled dialog of the thread with this caption (any caption):
// a system dialog, or one of our own forms (the library's message box).
HWND FindDialog(DWORD thread, const AnsiString& caption, bool anyCaption = false)
{
    Search search{caption, anyCaption};
    EnumThreadWindows(
        thread,
        [](HWND h, LPARAM p) {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t cls[16] = {};
            GetClassNameW(h, cls, 16);
            wchar_t text[256] = {};
            GetWindowTextW(h, text, 256);
            const bool dialog = std::wstring(cls) == L"#32770" || (!s->AnyCaption && std::wstring(cls) == L"QirWindow");
            if (dialog && IsWindowVisible(h) && IsWindowEnabled(h) &&
                (s->AnyCaption || ToAnsi(text) == s->Caption)) {
                s->Found = h;
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&search));
    return search.Found;
}

HWND FileList(HWND dialog)
{
    HWND view = FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr);
    return view ? FindWindowExW(view, nullptr, L"SysListView32", nullptr) : nullptr;
}

} // namespace

DialogScript::DialogScript(std::vector<Step> steps)
    : thread_(GetCurrentThreadId()), steps_(std::move(steps)), runner_([this] { Run(); })
{
}

DialogScript::~DialogScript()
{
    stop_ = true;
    runner_.join();
}

void DialogScript::Run()
{
    for (const Step& step : steps_) {
        HWND dialog = nullptr;
        for (int waited = 0; !stop_ && waited < StepTimeoutMs && !dialog; waited += 20) {
            dialog = FindDialog(thread_, step.Caption);
            if (!dialog)
                Sleep(20);
        }
        if (!dialog)
            break;
        Sleep(150); // let it paint and fill its list as a person would see it
        step.Act(dialog);
        ++done_;
        for (int i = 0; i < 150 && IsWindow(dialog) && IsWindowVisible(dialog) && IsWindowEnabled(dialog); ++i)
            Sleep(20);
    }
    // Whatever is left open when the steps are over (or one never found its
    // dialog) is cancelled, so that a failing test ends instead of waiting.
    int openFor = 0;
    while (!stop_) {
        HWND left = FindDialog(thread_, {}, true);
        openFor = left ? openFor + 20 : 0;
        if (openFor >= 3000) {
            ++unexpected_;
            PostMessageW(left, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            openFor = 0;
        }
        Sleep(20);
    }
}

// The name box: edt1 in older dialogs, the combo box cmb13 in newer ones.
int NameBox(HWND dialog) { return GetDlgItem(dialog, edt1) ? edt1 : cmb13; }

void TypeFileName(HWND dialog, const AnsiString& text)
{
    SendMessageW(dialog, CDM_SETCONTROLTEXT, NameBox(dialog), LPARAM(ToWide(text).c_str()));
}

void PressOk(HWND dialog) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDOK))); }

void PressCancel(HWND dialog)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
}

AnsiString DialogFolder(HWND dialog)
{
    wchar_t path[MAX_PATH] = {};
    if (SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, LPARAM(path)) <= 0)
        return {};
    return ToAnsi(path);
}

bool GoToFolder(HWND dialog, const AnsiString& folder)
{
    TypeFileName(dialog, folder);
    PressOk(dialog);
    std::string want = folder;
    if (want.size() > 3 && want.back() == '\\')
        want.pop_back();
    for (int i = 0; i < 250; ++i) {
        if (_stricmp(DialogFolder(dialog).c_str(), want.c_str()) == 0) {
            Sleep(150); // the list fills after the folder changed
            return true;
        }
        Sleep(20);
    }
    return false;
}

std::vector<AnsiString> ListedNames(HWND dialog)
{
    std::vector<AnsiString> names;
    HWND list = FileList(dialog);
    if (!list)
        return names;
    const int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH] = {};
        LVITEMW item{};
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(i), LPARAM(&item));
        names.push_back(ToAnsi(text));
    }
    return names;
}

void AnswerBox(HWND box, int id) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(box, id))); }
