#pragma once
// The one walk over the entries of a folder: what a search pattern
// ("C:\dir\*", "C:\dir\name") finds, in the file system's order, without
// "." and "..". Each entry comes with its name, attributes and size, so
// callers can pass over hidden entries and links.
//
//     for (const DirEntry& entry : DirectoryWalk(folder + "*"))
//         ...
#include "rtl/AnsiString.h"
#include "rtl/Handle.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <windows.h>

struct DirEntry {
    AnsiString Name;      // as the file system spells it
    AnsiString ShortName; // its 8.3 alias; empty when the name needs none
    DWORD Attributes = 0;
    uint64_t Size = 0;

    bool IsFolder() const { return (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    // A link or junction: what it points to is not below its folder.
    bool IsReparsePoint() const { return (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
    bool IsHiddenOrSystem() const { return (Attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0; }
};

// One pass: the search starts with the object and is closed with it.
class DirectoryWalk {
public:
    explicit DirectoryWalk(const AnsiString& pattern);

    class Iterator {
    public:
        using value_type = DirEntry;
        using difference_type = std::ptrdiff_t;
        const DirEntry& operator*() const { return walk_->entry_; }
        const DirEntry* operator->() const { return &walk_->entry_; }
        Iterator& operator++()
        {
            if (!walk_->Advance())
                walk_ = nullptr;
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return walk_ == nullptr; }

    private:
        friend class DirectoryWalk;
        explicit Iterator(DirectoryWalk* walk) : walk_(walk) {}
        DirectoryWalk* walk_;
    };

    Iterator begin() { return Iterator(Advance() ? this : nullptr); }
    std::default_sentinel_t end() const { return {}; }

private:
    // Reads the next entry other than "." and ".." into entry_.
    bool Advance();

    WIN32_FIND_DATAW data_{}; // before find_: the search's start fills it
    FindHandle find_;
    bool unread_ = false;     // data_ holds the first entry, not yet taken
    DirEntry entry_;
};
