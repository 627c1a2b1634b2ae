#pragma once
// A timer of the window thread: OnTimer fires every Interval milliseconds
// while it is enabled. It keeps a hidden message window of its own, so it
// needs no form to carry it.
#include "ui/Component.h"

#include <functional>
#include <windows.h>

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner, UINT interval = 1000, bool enabled = true);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    UINT Interval() const { return interval_; }
    void SetInterval(UINT ms);

    std::function<void(TTimer& sender)> OnTimer;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Restart();
    HWND window_ = nullptr;
    UINT interval_;
    bool enabled_;
};
