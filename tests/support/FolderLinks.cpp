#include "FolderLinks.h"

#include "rtl/LittleEndian.h"

#include <functional>
#include <string>
#include <vector>
#include <windows.h>
#include <winioctl.h>

#ifndef IO_REPARSE_TAG_MOUNT_POINT
#define IO_REPARSE_TAG_MOUNT_POINT 0xA0000003L
#endif

namespace {

// Runs a host program under Wine (Wine starts a host executable given by
// its DOS name) with the options and the host names of the paths, and waits
// until done() holds; false when this is not Wine or the program cannot be
// started.
bool RunOnHost(const char* program, const std::vector<const wchar_t*>& options, const std::vector<AnsiString>& dosPaths,
               const std::function<bool()>& done)
{
    using UnixName = char*(CDECL*)(const wchar_t*);
    using DosName = wchar_t*(CDECL*)(const char*);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // Through void*: FARPROC is a placeholder type, not the function's own.
    auto unixName =
        reinterpret_cast<UnixName>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    auto dosName = reinterpret_cast<DosName>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (!unixName || !dosName)
        return false;
    wchar_t* exe = dosName(program);
    if (!exe)
        return false;
    std::wstring application = exe;
    HeapFree(GetProcessHeap(), 0, exe);
    std::wstring commandLine = L"\"" + application + L"\"";
    for (const wchar_t* option : options)
        commandLine += L" " + std::wstring(option);
    for (const AnsiString& path : dosPaths) {
        char* unix = unixName(ToWide(path).c_str());
        if (!unix)
            return false;
        // Host names are UTF-8 in the tests' locales.
        int n = MultiByteToWideChar(CP_UTF8, 0, unix, -1, nullptr, 0);
        std::wstring wide(size_t(n > 0 ? n : 1), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, unix, -1, wide.data(), n);
        HeapFree(GetProcessHeap(), 0, unix);
        wide.resize(wcslen(wide.c_str()));
        commandLine += L" \"" + wide + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The handle of a host process does not wait for it: watch the result.
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        Sleep(10);
    }
    return done();
}

bool IsLink(const AnsiString& path)
{
    DWORD attr = AttributesOf(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT);
}

void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) { SetLeU16(&b.at(at), v); }
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { SetLeU32(&b.at(at), v); }

} // namespace

bool MakeJunction(const AnsiString& link, const AnsiString& target)
{
    WideString wideLink = ToWide(link);
    if (!CreateDirectoryW(wideLink.c_str(), nullptr))
        return false;
    // The mount-point reparse buffer: tag, data length, reserved, then the
    // offsets and lengths of the substitute ("\??\" form) and print names,
    // then both names, each with a terminating NUL.
    WideString substitute = L"\\??\\" + ToWide(target);
    WideString print = ToWide(target);
    const size_t header = 8, offsets = 8;
    size_t subBytes = substitute.size() * 2, printBytes = print.size() * 2;
    size_t pathBytes = subBytes + 2 + printBytes + 2;
    std::vector<uint8_t> buffer(header + offsets + pathBytes, 0);
    PutU32(buffer, 0, IO_REPARSE_TAG_MOUNT_POINT);
    PutU16(buffer, 4, uint16_t(offsets + pathBytes));
    PutU16(buffer, 8, 0);
    PutU16(buffer, 10, uint16_t(subBytes));
    PutU16(buffer, 12, uint16_t(subBytes + 2));
    PutU16(buffer, 14, uint16_t(printBytes));
    size_t at = header + offsets;
    for (wchar_t c : substitute) {
        PutU16(buffer, at, uint16_t(c));
        at += 2;
    }
    at += 2;
    for (wchar_t c : print) {
        PutU16(buffer, at, uint16_t(c));
        at += 2;
    }
    HANDLE h = CreateFileW(wideLink.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    bool ok = false;
    if (h != INVALID_HANDLE_VALUE) {
        DWORD returned = 0;
        ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(), DWORD(buffer.size()), nullptr, 0,
                             &returned, nullptr) != 0;
        CloseHandle(h);
    }
    DWORD attr = GetFileAttributesW(wideLink.c_str());
    ok = ok && attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT);
    if (!ok)
        RemoveDirectoryW(wideLink.c_str());
    return ok;
}

bool MakeSymbolicLink(const AnsiString& link, const AnsiString& target, bool folder)
{
    DWORD flags = folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    if (!CreateSymbolicLinkW(ToWide(link).c_str(), ToWide(target).c_str(), flags))
        return false;
    DWORD attr = GetFileAttributesW(ToWide(link).c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT);
}

DWORD AttributesOf(const AnsiString& path) { return GetFileAttributesW(ToWide(path).c_str()); }

FolderLink::FolderLink(const AnsiString& link, const AnsiString& target) : link_(link)
{
    if (MakeJunction(link, target)) {
        made_ = true;
        return;
    }
    host_ = made_ = RunOnHost("/bin/ln", {L"-s"}, {target, link}, [&] { return IsLink(link); });
}

FolderLink::~FolderLink()
{
    if (!made_)
        return;
    if (!host_)
        RemoveDirectoryW(ToWide(link_).c_str());
    else
        RunOnHost("/bin/rm", {}, {link_}, [&] { return AttributesOf(link_) == INVALID_FILE_ATTRIBUTES; });
}
