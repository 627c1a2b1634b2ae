#pragma once
// A file that another program keeps open for reading while a test runs,
// sharing it as that program chooses: with nobody (every opening of the
// file fails), with readers only (no writer gets in), or with readers and
// writers but not with deletion (the file can be written, but Windows
// refuses to delete it or to rename another file onto it).
#include "rtl/AnsiString.h"
#include "rtl/Handle.h"

#include <windows.h>

class HeldOpen {
public:
    HeldOpen(const AnsiString& path, DWORD share)
        : handle_(CreateFileW(ToWide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }

    bool Held() const { return bool(handle_); }
    // The program closes the file.
    void Release() { handle_.Close(); }

private:
    UniqueHandle handle_;
};
