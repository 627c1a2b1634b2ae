#pragma once
// Handles released once, by their owner. Each kind says how it is released
// (its traits); the owner is move-only, since a copy would release the
// handle twice. An empty owner holds null: failure values such as
// INVALID_HANDLE_VALUE are taken as null.
#include <windows.h>

#include <cstddef>
#include <utility>

template <class Traits>
class OwnedHandle {
public:
    using Type = typename Traits::Type;

    OwnedHandle() = default;
    explicit OwnedHandle(Type h) : h_(Adopt(h)) {}
    ~OwnedHandle() { Close(); }
    OwnedHandle(OwnedHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& o) noexcept
    {
        if (this != &o) {
            Close();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    Type Get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    friend bool operator==(const OwnedHandle& h, std::nullptr_t) { return h.h_ == nullptr; }
    // Gives the handle up; the caller releases it.
    Type Release() { return std::exchange(h_, nullptr); }
    void Close()
    {
        if (h_)
            Traits::Free(h_);
        h_ = nullptr;
    }
    void Reset(Type h)
    {
        Close();
        h_ = Adopt(h);
    }

private:
    static Type Adopt(Type h) { return h == Traits::Failed() ? nullptr : h; }
    Type h_ = nullptr;
};

struct KernelHandleTraits {
    using Type = HANDLE;
    static HANDLE Failed() { return INVALID_HANDLE_VALUE; }
    static void Free(HANDLE h) { CloseHandle(h); }
};
// A kernel handle: a file, a mapping, a mutex, a process.
using UniqueHandle = OwnedHandle<KernelHandleTraits>;

struct FindHandleTraits {
    using Type = HANDLE;
    static HANDLE Failed() { return INVALID_HANDLE_VALUE; }
    static void Free(HANDLE h) { FindClose(h); }
};
// A file search of FindFirstFileW (see DirectoryWalk for the entries).
using FindHandle = OwnedHandle<FindHandleTraits>;
