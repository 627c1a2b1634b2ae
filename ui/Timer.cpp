/*
 * Each timer owns a hidden message-only window whose user data points back at the object. The
 * system timer is set on that window, and its WM_TIMER messages become OnTimer calls. Changing
 * Enabled or Interval goes through Restart, which drops the running timer and starts a new one
 * with the current values.
 */
#include "ui/Timer.h"

#include "ui/Application.h"

#include <exception>

namespace {

constexpr UINT_PTR TimerId = 1;

} // namespace

TTimer::TTimer(TComponent* owner, UINT interval, bool enabled)
    : TComponent(owner), interval_(interval), enabled_(enabled)
{
    // The window class is registered once, when the first timer is made; the static keeps its name
    // for every later timer.
    static const wchar_t* const className = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &TTimer::WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QirTimerWindow";
        RegisterClassW(&wc);
        return L"QirTimerWindow";
    }();
    window_ = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    // Without a window the timer never fires, because Restart and the destructor both do nothing
    // when window_ is null.
    if (window_)
        SetWindowLongPtrW(window_, GWLP_USERDATA, LONG_PTR(this));
    Restart();
}

TTimer::~TTimer()
{
    if (window_) {
        KillTimer(window_, TimerId);
        DestroyWindow(window_);
    }
}

void TTimer::SetEnabled(bool value)
{
    enabled_ = value;
    Restart();
}

void TTimer::SetInterval(UINT ms)
{
    interval_ = ms;
    Restart();
}

void TTimer::Restart()
{
    if (!window_)
        return;
    KillTimer(window_, TimerId);
    // An interval of 0 stops the timer just as disabling it does.
    if (enabled_ && interval_ > 0)
        SetTimer(window_, TimerId, interval_, nullptr);
}

LRESULT CALLBACK TTimer::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER && wParam == TimerId) {
        auto* timer = reinterpret_cast<TTimer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Exceptions from the handler are reported here, so none passes out through the window
        // procedure.
        try {
            // Enabled is checked again, so a WM_TIMER still queued after the timer was disabled
            // does nothing.
            if (timer && timer->enabled_ && timer->OnTimer)
                timer->OnTimer(*timer);
        } catch (const std::exception& e) {
            ReportCallbackException(&e);
        } catch (...) {
            ReportCallbackException(nullptr);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
