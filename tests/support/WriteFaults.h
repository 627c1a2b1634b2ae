#pragma once
// A failing disk for the library's files (the seams SFileFault and
// NewCopyFault): the call numbered failAt (from 1) among those counted
// fails as Windows refuses it on a full disk, a removed drive or a dropped
// share; a lasting fault fails that one and every later one, as a drive
// that is gone. 0 fails nothing and only counts.
#include "rtl/AnsiString.h"

#include <functional>
#include <memory>

class WriteFaults {
public:
    // The writes to the file name.
    WriteFaults(const AnsiString& name, int failAt, bool lasting = false);
    // Every call that changes a file in folder (with its final backslash):
    // writes, flushes and changes of size, and new copies put in place.
    static WriteFaults OnDisk(const AnsiString& folder, int failAt, bool lasting = false);
    ~WriteFaults();
    WriteFaults(const WriteFaults&) = delete;
    WriteFaults& operator=(const WriteFaults&) = delete;

    int Count() const { return *count_; }

private:
    WriteFaults(std::function<bool(const AnsiString& name, bool write)> counted, int failAt, bool lasting);

    std::shared_ptr<int> count_;
};
