/*
 * Keeps the range and position in fields, and sends them to the progress-bar window only once it
 * exists, so values set before the window is made still reach it through CreateWnd.
 */
#include "ui/ProgressBar.h"

#include <commctrl.h>

void TProgressBar::FillCreateParams(CreateParamsW& p) { p.ClassName = PROGRESS_CLASSW; }

void TProgressBar::CreateWnd()
{
    SendMessageW(Handle(), PBM_SETRANGE32, WPARAM(min_), LPARAM(max_));
    SendMessageW(Handle(), PBM_SETPOS, WPARAM(position_), 0);
}

void TProgressBar::SetRange(int min, int max)
{
    min_ = min;
    max_ = max;
    if (HandleAllocated())
        SendMessageW(Handle(), PBM_SETRANGE32, WPARAM(min_), LPARAM(max_));
}

void TProgressBar::SetPosition(int position)
{
    // The position is clamped to the range. With 0..100, a value of 150 gives 100 and -5 gives 0.
    position_ = position < min_ ? min_ : position > max_ ? max_ : position;
    if (HandleAllocated() && updateCount_ == 0)
        SendMessageW(Handle(), PBM_SETPOS, WPARAM(position_), 0);
}

void TProgressBar::BeginUpdate() { ++updateCount_; }

void TProgressBar::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0 && HandleAllocated())
        SendMessageW(Handle(), PBM_SETPOS, WPARAM(position_), 0);
}
