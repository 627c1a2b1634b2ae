#pragma once
// Links inside test trees: a junction (a folder reparse point made with the
// file-system control call) and a symbolic link. Each returns false when the
// system cannot make one, so a test can say what it could not check.
#include "rtl/AnsiString.h"

#include <windows.h>

// A new folder at link that is a junction to the existing folder target.
bool MakeJunction(const AnsiString& link, const AnsiString& target);
// A symbolic link at link to target (a folder link when folder is true).
bool MakeSymbolicLink(const AnsiString& link, const AnsiString& target, bool folder);

// A folder link for a test tree, made wherever the tests run: a junction
// where the system makes one; under Wine, which makes neither junctions nor
// symbolic links, a symbolic link made on the host with ln -s (Wine's own
// name mapping gives the host paths), which Wine shows as a folder with the
// reparse-point attribute. The link, not what it points to, goes with the
// object (Wine cannot remove a host link from its side).
class FolderLink {
public:
    FolderLink(const AnsiString& link, const AnsiString& target);
    ~FolderLink();
    FolderLink(const FolderLink&) = delete;
    FolderLink& operator=(const FolderLink&) = delete;

    bool Made() const { return made_; }

private:
    AnsiString link_;
    bool host_ = false;
    bool made_ = false;
};

// The attributes of a path; INVALID_FILE_ATTRIBUTES when it is missing.
DWORD AttributesOf(const AnsiString& path);
