/*
 * Builds the multi-line field on the plain edit. FillCreateParams turns the wrap and scroll-bar
 * settings into window styles, so changing them goes through Recreate. Recreate remakes the window
 * and keeps the text, selection and focus. The line functions work on the text alone, splitting it
 * into a string list or joining lines with CR LF.
 */
#include "ui/Memo.h"

#include <algorithm>

void TCustomMemo::FillCreateParams(CreateParamsW& p)
{
    TEdit::FillCreateParams(p);
    // The edit's ES_AUTOHSCROLL is cleared and set again only without wrap, since a multi-line
    // edit with that style scrolls sideways instead of wrapping.
    p.Style &= ~DWORD(ES_AUTOHSCROLL);
    p.Style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    if (!wordWrap_)
        p.Style |= ES_AUTOHSCROLL;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
        p.Style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
        p.Style |= WS_HSCROLL;
}

void TCustomMemo::CreateWnd()
{
    TEdit::CreateWnd();
    // Without a limit of its own a memo takes what the window class can hold.
    if (MaxLength <= 0)
        SendMessageW(Handle(), EM_LIMITTEXT, 0, 0);
}

LRESULT TCustomMemo::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Escape goes to the root window as its cancel command and never reaches the edit window; a
    // memo that is itself the root sends nothing.
    if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        if (const HWND form = GetAncestor(Handle(), GA_ROOT); form && form != Handle())
            SendMessageW(form, WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    return TEdit::WndProc(msg, wParam, lParam);
}

TStringList TCustomMemo::Lines() const
{
    TStringList lines;
    lines.SetText(Text());
    return lines;
}

void TCustomMemo::SetLines(const TStringList& lines)
{
    AnsiString text;
    // Example: the lines "a" and "b" become "a\r\nb".
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    SetText(text);
}

void TCustomMemo::AddLine(const AnsiString& line)
{
    AnsiString text = Text();
    // On an empty memo the line becomes the whole text, with no blank first line.
    SetText(text.empty() ? line : text + "\r\n" + line);
}

int TCustomMemo::LineCount() const
{
    // Without a window, the text's own lines are counted, with at least 1 for an empty text.
    if (!HandleAllocated())
        return std::max(1, Lines().Count());
    return int(SendMessageW(Handle(), EM_GETLINECOUNT, 0, 0));
}

void TCustomMemo::Recreate()
{
    // Without its own window or its parent's, there is nothing to remake; the stored values apply
    // when the window is next made.
    if (!HandleAllocated() || !Parent() || !Parent()->HandleAllocated())
        return;
    const AnsiString text = Text();
    const int start = SelStart(), length = SelLength();
    const bool focused = Focused();
    SetCaption(text); // the new window is made with it
    DestroyHandle();
    CreateHandle(Parent()->Handle());
    // Selection and focus are put back only after the new window exists.
    SetSel(start, length);
    if (focused)
        SetFocus();
}

void TCustomMemo::SetWordWrap(bool wrap)
{
    // Setting the same value does not remake the window.
    if (wordWrap_ == wrap)
        return;
    wordWrap_ = wrap;
    Recreate();
}

void TCustomMemo::SetScrollBars(TScrollStyle bars)
{
    if (scrollBars_ == bars)
        return;
    scrollBars_ = bars;
    Recreate();
}
