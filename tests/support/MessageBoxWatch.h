#pragma once
// The system message boxes that the calling thread shows (the framework's
// plain ShowMessage), answered from a thread of their own as a person
// would: each box is read, its picture kept as screenshots\<name>-<n>.bmp,
// and its OK button pressed.
#include "WindowDriver.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class MessageBoxWatch {
public:
    explicit MessageBoxWatch(const AnsiString& pictureName);
    ~MessageBoxWatch();
    MessageBoxWatch(const MessageBoxWatch&) = delete;
    MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;

    std::vector<SeenDialog> Seen() const;
    std::vector<AnsiString> Pictures() const;

private:
    void Watch();

    const DWORD thread_;
    const AnsiString name_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<SeenDialog> seen_;
    std::vector<AnsiString> pictures_;
    std::thread watcher_;
};

// Takes a quit message that the code under test posted (the application
// told to end) off the queue; true when there was one.
bool TakeQuitMessage();
