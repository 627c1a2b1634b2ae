#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the test ends; and whole-file byte helpers.
#include "rtl/AnsiString.h"
#include "rtl/Exception.h"

#include <functional>
#include <optional>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const AnsiString& Path() const { return path_; } // ends with "\"
    AnsiString operator/(const AnsiString& name) const { return path_ + name; }

private:
    AnsiString path_;
};

// Removes a folder tree, read-only files included; links in it are removed
// as links, what they point to is left alone.
void RemoveTree(const AnsiString& folder);

// Replaces the file with exactly these bytes.
void WriteBytes(const AnsiString& file, const AnsiString& bytes);
// The whole file; empty when it cannot be read.
AnsiString ReadBytes(const AnsiString& file);

// The library's exception that f raised, or nothing when it returned.
std::optional<Exception> Raised(const std::function<void()>& f);
// The message number of what Raised caught; -1 when nothing was raised.
inline int RaisedNumber(const std::optional<Exception>& e) { return e ? e->HelpContext : -1; }
