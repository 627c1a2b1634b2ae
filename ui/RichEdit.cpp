#include "ui/RichEdit.h"

#include <richedit.h>
#include <utility>
#include <vector>

TRichEdit::TRichEdit(TComponent* owner, const TRichEditArgs& args) : TControl(owner, args.Control), readOnly_(args.ReadOnly)
{
    // The class lives in its own library, loaded once for the program's life.
    static const HMODULE library = LoadLibraryW(L"riched20.dll");
    (void)library;
}

void TRichEdit::FillCreateParams(CreateParamsW& p)
{
    p.ClassName = RICHEDIT_CLASSW;
    p.Style |= WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
               ES_NOHIDESEL | (readOnly_ ? ES_READONLY : 0);
    p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TRichEdit::CreateWnd()
{
    SendMessageW(Handle(), EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE, 0);
    SendMessageW(Handle(), EM_SETTARGETDEVICE, 0, 1); // no word wrap: the lines stay as they are
    SendMessageW(Handle(), EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
    ApplyColour();
    if (!textToBe_.empty())
        SetText(std::exchange(textToBe_, AnsiString()));
}

void TRichEdit::ApplyColour()
{
    if (HandleAllocated())
        SendMessageW(Handle(), EM_SETBKGNDCOLOR, 0, LPARAM(ColorToRGB(Color())));
}

LRESULT TRichEdit::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SHOWWINDOW || msg == WM_SYSCOLORCHANGE)
        ApplyColour();
    return TControl::WndProc(msg, wParam, lParam);
}

AnsiString TRichEdit::Text() const
{
    if (!HandleAllocated())
        return textToBe_;
    GETTEXTLENGTHEX len{GTL_DEFAULT | GTL_NUMCHARS, 1200};
    const LRESULT n = SendMessageW(Handle(), EM_GETTEXTLENGTHEX, WPARAM(&len), 0);
    std::vector<wchar_t> buffer(size_t(n) + 1);
    GETTEXTEX get{};
    get.cb = DWORD(buffer.size() * sizeof(wchar_t));
    get.flags = GT_USECRLF;
    get.codepage = 1200;
    SendMessageW(Handle(), EM_GETTEXTEX, WPARAM(&get), LPARAM(buffer.data()));
    return ToAnsi(WideString(buffer.data()));
}

void TRichEdit::SetText(const AnsiString& text)
{
    if (!HandleAllocated()) {
        textToBe_ = text;
        return;
    }
    SetWindowTextW(Handle(), ToWide(text).c_str());
}

int TRichEdit::LineCount() const
{
    if (!HandleAllocated())
        return 0;
    return int(SendMessageW(Handle(), EM_GETLINECOUNT, 0, 0));
}

AnsiString TRichEdit::Line(int i) const
{
    if (!HandleAllocated() || i < 0 || i >= LineCount())
        return "";
    const LRESULT start = SendMessageW(Handle(), EM_LINEINDEX, WPARAM(i), 0);
    const LRESULT length = SendMessageW(Handle(), EM_LINELENGTH, WPARAM(start), 0);
    std::vector<wchar_t> buffer(size_t(length) + 2, 0);
    *reinterpret_cast<WORD*>(buffer.data()) = WORD(buffer.size());
    const LRESULT got = SendMessageW(Handle(), EM_GETLINE, WPARAM(i), LPARAM(buffer.data()));
    WideString line(buffer.data(), size_t(got));
    while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n'))
        line.pop_back();
    return ToAnsi(line);
}

int TRichEdit::SelStart() const
{
    if (!HandleAllocated())
        return 0;
    CHARRANGE range{};
    SendMessageW(Handle(), EM_EXGETSEL, 0, LPARAM(&range));
    return int(range.cpMin);
}

void TRichEdit::SetSelStart(int pos)
{
    if (!HandleAllocated())
        return;
    CHARRANGE range{pos, pos};
    SendMessageW(Handle(), EM_EXSETSEL, 0, LPARAM(&range));
    SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}
