/*
 * Runs the common open or save dialog and turns its hook notices into events. Execute fills an
 * OPENFILENAMEW from the public fields and passes this object in lCustData; HookProc finds it
 * there on WM_INITDIALOG, and Hook stores it in the hook dialog's DWLP_USER for later messages.
 * Hook dispatches notices to OnShow, OnFolderChange, OnCanClose, OnIncludeItem and OnClose. After
 * a choice, TakeNames splits the returned buffer into Files() and FileName.
 */
#include "ui/FileDialog.h"

#include "ui/Application.h"

#include <string>
#include <vector>

namespace {

// Room for many chosen names: the dialog fails when they do not fit.
constexpr size_t NameBufferChars = 65536;

// "Text|*.txt|All|*.*" as the dialog wants it: parts ended by zeros, the
// whole by a second zero.
std::wstring FilterParts(const AnsiString& filter)
{
    // Each bar becomes a zero in place: "Text|*.txt|All|*.*" turns into four zero-ended parts, the
    // first zero pushed ending the last part and the second ending the list.
    std::wstring parts = ToWide(filter);
    for (wchar_t& c : parts)
        if (c == L'|')
            c = L'\0';
    parts.push_back(L'\0');
    parts.push_back(L'\0');
    return parts;
}

// An event run on a copy: a handler may replace or clear itself.
template <class Event, class... Args>
void Fire(const Event& event, Args&&... args)
{
    // Copying first lets a handler that reassigns or clears the event go on running on its copy;
    // an empty event is skipped.
    if (Event copy = event)
        copy(std::forward<Args>(args)...);
}

} // namespace

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute()
{
    std::vector<wchar_t> buffer(NameBufferChars, L'\0');
    // The name is cut to leave at least two zeros at the buffer's end, so it stays zero-terminated
    // however long FileName is.
    const std::wstring name = ToWide(FileName).substr(0, NameBufferChars - 2);
    std::copy(name.begin(), name.end(), buffer.begin());
    const std::wstring filter = FilterParts(Filter);
    const std::wstring initialDir = ToWide(InitialDir);
    const std::wstring title = ToWide(Title);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = Filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = DWORD(FilterIndex);
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = DWORD(buffer.size());
    ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    // OFN_ENABLEHOOK is what makes the dialog call lpfnHook; with OFN_EXPLORER the hook receives
    // the CDN_ notices that Hook handles.
    ofn.Flags = Options | OFN_EXPLORER | OFN_ENABLEHOOK;
    ofn.lpfnHook = &TOpenDialog::HookProc;
    ofn.lCustData = LPARAM(this);

    const bool chosen = RunDialog(ofn);
    // The dialog is gone once the call returns, so Handle reads null from here on whatever the
    // hook did.
    handle_ = nullptr;
    if (chosen) {
        // The filter the user last picked becomes the starting one for the next Execute.
        FilterIndex = int(ofn.nFilterIndex);
        TakeNames(buffer.data());
    }
    return chosen;
}

// One name is a whole path; several are the folder, then each name.
void TOpenDialog::TakeNames(const wchar_t* buffer)
{
    files_.Clear();
    const std::wstring first(buffer);
    const wchar_t* next = buffer + first.size() + 1;
    // With multiple selection, a second string after the first means the first is the folder and
    // the rest are names: "C:\Docs", "a.txt", "b.txt" give C:\Docs\a.txt and C:\Docs\b.txt. A
    // single choice has an empty string right after its full path.
    if ((Options & OFN_ALLOWMULTISELECT) && *next) {
        const AnsiString folder = ToAnsi(first);
        const AnsiString prefix = !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
        for (; *next; next += wcslen(next) + 1)
            files_.Add(prefix + ToAnsi(next));
    } else {
        files_.Add(ToAnsi(first));
    }
    // Both branches add at least one name, so files_[0] exists.
    FileName = files_[0];
}

UINT_PTR CALLBACK TOpenDialog::HookProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam)
{
    // Only WM_INITDIALOG carries the OPENFILENAMEW; every later message finds the object in
    // DWLP_USER, which Hook stores. Messages that arrive before WM_INITDIALOG find none and get 0.
    auto* self = msg == WM_INITDIALOG
                     ? reinterpret_cast<TOpenDialog*>(reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData)
                     : reinterpret_cast<TOpenDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self)
        return 0;
    // Windows calls back into us here: nothing may cross back into its frames.
    try {
        return self->Hook(hwnd, msg, lParam);
    } catch (const std::exception& e) {
        ReportCallbackException(&e);
    } catch (...) {
        ReportCallbackException(nullptr);
    }
    return 0;
}

UINT_PTR TOpenDialog::Hook(HWND hwnd, UINT msg, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        // Stored so HookProc can find the object for every later message.
        SetWindowLongPtrW(hwnd, DWLP_USER, LONG_PTR(this));
        handle_ = hwnd;
        return TRUE;
    case WM_DESTROY:
        Fire(OnClose, *this);
        handle_ = nullptr;
        // Cleared after OnClose, so any message after this one finds no object.
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        return 0;
    case WM_NOTIFY:
        break;
    default:
        return 0;
    }
    const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
    switch (notice->hdr.code) {
    case CDN_INITDONE:
        Fire(OnShow, *this);
        return 0;
    case CDN_FOLDERCHANGE:
        Fire(OnFolderChange, *this);
        return 0;
    case CDN_FILEOK: {
        if (notice->lpOFN && notice->lpOFN->lpstrFile)
            FileName = ToAnsi(notice->lpOFN->lpstrFile);
        bool canClose = true;
        Fire(OnCanClose, *this, canClose);
        // A dialog procedure answers notices through DWLP_MSGRESULT; nonzero for CDN_FILEOK keeps
        // the dialog open.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, canClose ? 0 : 1);
        return canClose ? 0 : 1;
    }
    case CDN_INCLUDEITEM: {
        bool include = true;
        Fire(OnIncludeItem, *reinterpret_cast<const OFNOTIFYEXW*>(lParam), include);
        // For CDN_INCLUDEITEM the sense is reversed: nonzero lists the item, zero leaves it out.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, include ? 1 : 0);
        return include ? 1 : 0;
    }
    default:
        return 0;
    }
}
