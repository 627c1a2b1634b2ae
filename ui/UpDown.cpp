/*
 * The control keeps range, position and buddy in fields and sends each one to the window whenever
 * a window exists. CreateWnd pushes all three to a newly made window, so values set before the
 * handle existed are not lost.
 */
#include "ui/UpDown.h"

#include <commctrl.h>

TUpDown::TUpDown(TComponent* owner, const TUpDownArgs& args)
    : TControl(owner, args.Control), min_(args.Min), max_(args.Max), position_(args.Position),
      thousands_(args.Thousands)
{
    DefaultSize(args.Control, 17, 21);
}

void TUpDown::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = UPDOWN_CLASSW;
    // UDS_SETBUDDYINT makes the control write its position as text into the buddy; UDS_NOTHOUSANDS
    // is added only when Thousands is false.
    p.Style |= UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_SETBUDDYINT | (thousands_ ? 0 : UDS_NOTHOUSANDS);
}

void TUpDown::CreateWnd()
{
    SendMessageW(Handle(), UDM_SETRANGE32, WPARAM(min_), LPARAM(max_));
    SendMessageW(Handle(), UDM_SETPOS32, 0, LPARAM(position_));
    // A buddy whose window does not exist yet is not attached here.
    if (buddy_ && buddy_->HandleAllocated())
        SendMessageW(Handle(), UDM_SETBUDDY, WPARAM(buddy_->Handle()), 0);
}

void TUpDown::SetRange(int min, int max)
{
    min_ = min;
    max_ = max;
    if (HandleAllocated())
        SendMessageW(Handle(), UDM_SETRANGE32, WPARAM(min), LPARAM(max));
}

int TUpDown::Position() const
{
    // Before a window exists, the stored field is the answer.
    if (!HandleAllocated())
        return position_;
    // A buddy's text that is no number in the range leaves the last one.
    return int(SendMessageW(Handle(), UDM_GETPOS32, 0, 0));
}

void TUpDown::SetPosition(int value)
{
    position_ = value;
    if (HandleAllocated())
        SendMessageW(Handle(), UDM_SETPOS32, 0, LPARAM(value));
}

void TUpDown::SetAssociate(TControl* buddy)
{
    buddy_ = buddy;
    if (HandleAllocated() && buddy && buddy->HandleAllocated())
        SendMessageW(Handle(), UDM_SETBUDDY, WPARAM(buddy->Handle()), 0);
}
