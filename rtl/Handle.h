#pragma once
// Handles released once, by their owner. Each kind names how it is released
// (Free, a function object that may carry what the release needs); the
// owner is move-only, since a copy would release the handle twice. An empty
// owner holds null; for the kinds whose makers fail with
// INVALID_HANDLE_VALUE, that value is taken as null.
#include <windows.h>

#include <cstddef>
#include <utility>

template <class H, class Free, bool InvalidMeansFailed = false>
class OwnedHandle {
public:
    using Type = H;

    OwnedHandle() = default;
    explicit OwnedHandle(H h, Free free = Free()) : h_(Adopt(h)), free_(free) {}
    ~OwnedHandle() { Close(); }
    OwnedHandle(OwnedHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)), free_(o.free_) {}
    OwnedHandle& operator=(OwnedHandle&& o) noexcept
    {
        if (this != &o) {
            Close();
            h_ = std::exchange(o.h_, nullptr);
            free_ = o.free_;
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    H Get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    friend bool operator==(const OwnedHandle& h, std::nullptr_t) { return h.h_ == nullptr; }
    // Gives the handle up; the caller releases it.
    H Release() { return std::exchange(h_, nullptr); }
    void Close()
    {
        if (h_)
            free_(h_);
        h_ = nullptr;
    }
    void Reset(H h)
    {
        Close();
        h_ = Adopt(h);
    }

private:
    static H Adopt(H h) { return InvalidMeansFailed && h == INVALID_HANDLE_VALUE ? nullptr : h; }
    H h_ = nullptr;
    [[no_unique_address]] Free free_{};
};

struct CloseKernelHandle {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
// A kernel handle: a file, a mapping, a mutex, a process.
using UniqueHandle = OwnedHandle<HANDLE, CloseKernelHandle, true>;

struct CloseFindHandle {
    void operator()(HANDLE h) const { FindClose(h); }
};
// A file search of FindFirstFileW (see DirectoryWalk for the entries).
using FindHandle = OwnedHandle<HANDLE, CloseFindHandle, true>;
