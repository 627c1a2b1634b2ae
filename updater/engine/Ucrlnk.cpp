/*
 * Finds the user's desktop folder and makes, reads and deletes shortcut files there through the
 * shell link object. Every exported call maps a name to desktop folder + name + ".lnk" through
 * ShortcutFile, which refuses names with separators or wildcards and asks GetDesktopFolder
 * (registry first, then shell). ComScope initialises the component system for one call, and the
 * ComRef locals, declared after it, are released before it uninitialises. A shortcut is written as
 * a new copy beside its name and renamed into place, so the delete and exists checks look at that
 * copy as well.
 */
#include "updater/engine/Ucrlnk.h"

#include "datafiles/Dnewcopy.h"
#include "rtl/DirectoryWalk.h"
#include "rtl/DiskCalls.h"
#include "rtl/FileUtils.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <iterator>
#include <utility>
#include <windows.h>

namespace {

// The component object system of the calling thread, for one call. A thread
// already running another apartment model can still use the shell objects;
// only a successful initialisation is balanced.
class ComScope {
public:
    ComScope() : hr_(CoInitialize(nullptr)) {}
    ~ComScope()
    {
        if (SUCCEEDED(hr_))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    // RPC_E_CHANGED_MODE means the thread already runs another apartment model: the shell objects
    // can be used, but the failed result is not balanced by CoUninitialize.
    bool Usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT hr_;
};

// One interface pointer, released once by its owner.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef()
    {
        if (p_)
            p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* operator->() const { return p_; }
    T* Get() const { return p_; }
    // Out is meant for an empty ComRef; a pointer it already holds would not be released when the
    // call overwrites it.
    void** Out() { return reinterpret_cast<void**>(&p_); }

private:
    T* p_ = nullptr;
};

bool CreateLinkObject(ComRef<IShellLinkW>& link)
{
    return SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.Out()));
}

// Upper case by the rules of the user's locale.
WideString UpperUserLocale(const WideString& text)
{
    if (text.empty())
        return text;
    WideString out(text.size(), L'\0');
    int n = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, text.c_str(), int(text.size()), out.data(),
                         int(out.size()));
    // LCMapStringW returns the number of characters written; 0 on failure yields an empty string.
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

AnsiString WindowsFolder()
{
    wchar_t buffer[MAX_PATH + 1];
    UINT n = GetWindowsDirectoryW(buffer, MAX_PATH + 1);
    // A result above MAX_PATH is the size a longer buffer would need, so it is treated like
    // failure.
    return n == 0 || n > MAX_PATH ? AnsiString() : ToAnsi(std::wstring_view(buffer, n));
}

AnsiString ShellFolder(int csidl)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return {};
    return ToAnsi(buffer);
}

} // namespace

void GetDesktopFolderFromRegistry(bool& failed, AnsiString& folder)
{
    // failed is set first so that every early return reports failure.
    failed = true;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return;
    // 1040 bytes, zeroed, and one terminator more that the value can never fill.
    wchar_t value[1040 / sizeof(wchar_t) + 1] = {};
    DWORD type = 0, bytes = 1040;
    LONG rc = RegQueryValueExW(key, L"Desktop", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return;
    // For a value that is not REG_SZ, three folder names under Windows are tried in turn; the last
    // one is kept even when missing, and the check below rejects it.
    if (type == REG_SZ) {
        folder = ToAnsi(value);
    } else if (AnsiString windows = WindowsFolder(); windows.empty()) {
        folder.clear();
    } else {
        folder = windows + "\\DESKTOP";
        if (!DirectoryExists(folder))
            folder = windows + "\\Рабочий стол";
        if (!DirectoryExists(folder))
            folder = windows + "\\Робочий стіл";
    }
    if (!folder.empty() && DirectoryExists(folder)) {
        failed = false;
        // The folder ends in a backslash so callers can append a file name directly.
        folder = WithBackslash(folder);
    }
}

void GetDesktopFolderFromShell(bool& failed, AnsiString& folder)
{
    failed = true;
    folder.clear();
    ComScope com;
    if (!com.Usable())
        return;
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_DESKTOP}) {
        AnsiString path = ShellFolder(csidl);
        if (!path.empty() && DirectoryExists(path)) {
            failed = false;
            folder = WithBackslash(path);
            return;
        }
    }
}

void GetDesktopFolder(bool& failed, AnsiString& folder)
{
    GetDesktopFolderFromRegistry(failed, folder);
    if (failed)
        GetDesktopFolderFromShell(failed, folder);
}

AnsiString ShortcutFile(const AnsiString& name)
{
    if (!IsShortcutName(name))
        return {};
    bool failed = true;
    AnsiString folder;
    GetDesktopFolder(failed, folder);
    if (failed || folder.empty())
        return {};
    // Folder "D:\Desk\" and name "App" give "D:\Desk\App.lnk".
    return folder + name + ".lnk";
}

bool IsShortcutName(const AnsiString& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (uint8_t(c) < 0x20 || AnsiString("\\/:*?\"<>|").find(c) != AnsiString::npos)
            return false;
    return true;
}

bool DesktopShortcutExists(const AnsiString& name)
{
    AnsiString file = ShortcutFile(name);
    if (file.empty())
        return false;
    // Found through its own name, not through a short alias of another.
    DirectoryWalk found(file);
    auto first = found.begin();
    // Both names are upper-cased in the user's locale before comparing, so a case difference still
    // counts as the same shortcut.
    return first != found.end() && UpperUserLocale(ToWide(first->Name)) == UpperUserLocale(ToWide(name + ".lnk"));
}

AnsiString GetDesktopShortcutTarget(const AnsiString& name)
{
    AnsiString file = ShortcutFile(name);
    if (file.empty())
        return {};
    ComScope com;
    if (!com.Usable())
        return {};
    ComRef<IShellLinkW> link;
    ComRef<IPersistFile> persist;
    wchar_t path[1024] = {};
    // The chain stops at the first failing step; GetPath gives S_FALSE when the link has no path,
    // and this is taken as failure.
    if (!CreateLinkObject(link) || FAILED(link->QueryInterface(IID_IPersistFile, persist.Out())) ||
        FAILED(persist->Load(ToWide(file).c_str(), STGM_READ)) ||
        link->GetPath(path, int(std::size(path)), nullptr, SLGP_UNCPRIORITY) != S_OK)
        return {};
    return ToAnsi(UpperUserLocale(path));
}

bool DeleteDesktopShortcut(const AnsiString& name)
{
    // A name that cannot be a shortcut's has none to delete.
    if (!IsShortcutName(name))
        return true;
    AnsiString file = ShortcutFile(name);
    if (file.empty())
        return false;
    bool gone = true;
    // Both the shortcut and its new copy are removed; a missing file counts as gone, and a file
    // that stays makes the result false.
    for (const AnsiString& f : {file, NewCopyOf(file)})
        if (FileExists(f) && !Disk::Delete(f))
            gone = false;
    return gone;
}

bool DesktopShortcutOrCopyExists(const AnsiString& name)
{
    const AnsiString file = ShortcutFile(name);
    return DesktopShortcutExists(name) || (!file.empty() && FileExists(NewCopyOf(file)));
}

bool CreateShellLink(const AnsiString& target, const AnsiString& workingFolder, const WideString& linkFile,
                     const AnsiString& arguments, const AnsiString& description)
{
    ComScope com;
    if (!com.Usable())
        return false;
    ComRef<IShellLinkW> link;
    ComRef<IPersistFile> persist;
    // The link is saved only after every field was set, because && stops the chain at the first
    // failure.
    return CreateLinkObject(link) && SUCCEEDED(link->SetPath(ToWide(target).c_str())) &&
           SUCCEEDED(link->SetWorkingDirectory(ToWide(workingFolder).c_str())) &&
           SUCCEEDED(link->SetDescription(ToWide(description).c_str())) &&
           SUCCEEDED(link->SetArguments(ToWide(arguments).c_str())) && SUCCEEDED(link->SetShowCmd(SW_SHOW)) &&
           SUCCEEDED(link->QueryInterface(IID_IPersistFile, persist.Out())) &&
           Disk::SaveShortcut(*persist.Get(), linkFile);
}

bool CreateDesktopShortcut(const AnsiString& target, const AnsiString& name, const AnsiString& workingFolder)
{
    AnsiString file = ShortcutFile(name);
    if (file.empty())
        return false;
    const AnsiString copy = NewCopyOf(file);
    const bool made = CreateShellLink(target, workingFolder, ToWide(copy), "", name) && FlushFileToDisk(copy) &&
                      ReplaceFileDurably(copy, file);
    // On any failed step the new copy is removed, so only a complete shortcut is left.
    if (!made && FileExists(copy))
        DeleteFile(copy);
    // The desktop window repaints any pending area, whether or not the shortcut was made.
    UpdateWindow(GetDesktopWindow());
    return made;
}
