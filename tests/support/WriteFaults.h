#pragma once
// A failing disk for the library's files (the seams SFileFault and
// NewCopyFault): the call numbered failAt (from 1) among those counted
// fails as Windows refuses it on a full disk, a removed drive or a dropped
// share; a lasting fault fails that one and every later one, as a drive
// that is gone. 0 fails nothing and only counts.
//
// Several may be alive at once (two writers in one process, each with a
// disk of its own): each counts the calls it picks, and a call fails when
// one of them fails it.
#include "datafiles/Dsfile.h"
#include "rtl/AnsiString.h"

#include <functional>
#include <memory>
#include <vector>

class WriteFaults {
public:
    // What fails after the call numbered failAt: nothing more; the first
    // change of size, as the cut that would take back what the failed call
    // left; or every later call.
    enum class Then { Nothing, CutToo, Lasting };

    // The writes to the file name.
    WriteFaults(const AnsiString& name, int failAt, bool lasting = false);
    // Every call that changes a file in folder (with its final backslash):
    // writes, flushes and changes of size, and new copies put in place.
    static WriteFaults OnDisk(const AnsiString& folder, int failAt, bool lasting = false);
    static WriteFaults OnDisk(const AnsiString& folder, int failAt, Then then);
    // The writes, flushes and changes of size through the open files mine
    // picks out (one object's handles: another object on the same file is
    // not counted).
    static WriteFaults OfFiles(std::function<bool(const SFile&)> mine, int failAt, Then then);
    // The calls through the open files mine picks out that fails picks, in
    // their order, by their kind.
    static WriteFaults OfFiles(std::function<bool(const SFile&)> mine, std::function<bool(SFileCall)> fails);
    ~WriteFaults();
    WriteFaults(const WriteFaults&) = delete;
    WriteFaults& operator=(const WriteFaults&) = delete;

    int Count() const { return state_->count; }
    // The calls failed so far.
    int Failed() const { return state_->failed; }

private:
    // A call the faults see: through an open file, or a new copy put in
    // place (File null, Kind Write).
    struct Call {
        const AnsiString& Name;
        const SFile* File;
        SFileCall Kind;
    };
    struct State {
        std::function<bool(const Call&)> counted;
        std::function<bool(int n, const Call&)> fails;
        int count = 0;
        int failed = 0;
        bool Fails(const Call& call);
    };
    WriteFaults(std::function<bool(const Call&)> counted, std::function<bool(int n, const Call&)> fails);
    // The faults alive, in the order they were made.
    static std::vector<State*>& Alive();
    static bool AnyFails(const Call& call);

    std::unique_ptr<State> state_;
};
