/*
 * Wraps the system EDIT class. FillCreateParams and CreateWnd set it up when the window is made;
 * text and selection calls talk to the window by message once it exists and fall back to the
 * caption or zero before that. Notices that the parent passes back arrive in Reflected.
 */
#include "ui/Edit.h"

void TEdit::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = L"EDIT";
    p.Style |= WS_TABSTOP | ES_AUTOHSCROLL | (ReadOnly ? ES_READONLY : 0);
    if (Border)
        p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TEdit::CreateWnd()
{
    // EM_LIMITTEXT needs the window, so the limit is applied here; a MaxLength of 0 leaves the
    // control's own limit.
    if (MaxLength > 0)
        SendMessageW(Handle(), EM_LIMITTEXT, WPARAM(MaxLength), 0);
}

AnsiString TEdit::Text() const
{
    if (!HandleAllocated())
        return Caption();
    int n = GetWindowTextLengthW(Handle());
    // The buffer leaves room for the closing zero, which resize then drops: with n = 5 it holds 6
    // characters and ends 5 long.
    WideString text(size_t(n) + 1, L'\0');
    GetWindowTextW(Handle(), text.data(), n + 1);
    text.resize(size_t(n));
    return ToAnsi(text);
}

int TEdit::SelStart() const
{
    if (!HandleAllocated())
        return 0;
    DWORD start = 0;
    SendMessageW(Handle(), EM_GETSEL, WPARAM(&start), 0);
    return int(start);
}

int TEdit::SelLength() const
{
    if (!HandleAllocated())
        return 0;
    DWORD start = 0, end = 0;
    SendMessageW(Handle(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    // EM_GETSEL gives start and end; a selection from 2 to 7 returns 5, and a bare caret returns
    // 0.
    return int(end - start);
}

void TEdit::SetSel(int start, int length)
{
    if (HandleAllocated())
        SendMessageW(Handle(), EM_SETSEL, WPARAM(start), LPARAM(start + length));
}

void TEdit::ReplaceSel(const AnsiString& text)
{
    if (HandleAllocated())
        SendMessageW(Handle(), EM_REPLACESEL, TRUE, LPARAM(ToWide(text).c_str()));
}

bool TEdit::Reflected(UINT msg, WPARAM wParam, LPARAM, LRESULT& result)
{
    if (msg == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
        if (OnChange)
            OnChange(*this);
        result = 0;
        return true;
    }
    if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORSTATIC) {
        result = PaintColours(HDC(wParam));
        return true;
    }
    return false;
}

LRESULT TEdit::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The base runs first so the edit's own double-click handling has selected the word before
    // OnDblClick sees it.
    const LRESULT result = TControl::WndProc(msg, wParam, lParam);
    if (msg == WM_LBUTTONDBLCLK && OnDblClick)
        OnDblClick(*this);
    return result;
}
