/*
 * Shows numbered library messages in the system message box. creat_msg builds the text, and
 * ShowBox turns each "#" into a line break and shows the box task-modal over the active window
 * with the application's title.
 */
#include "messages/Outmsg.h"

#include "messages/Zmsg.h"
#include "rtl/StrUtils.h"
#include "ui/Application.h"

#include <windows.h>

namespace {

constexpr int ErrorShown = 999;
constexpr int QuestionOffset = 2000;

// "#" breaks the line of a message text.
int ShowBox(const AnsiString& text, UINT style)
{
    const AnsiString lines = StringReplaceAll(text, "#", "\r\n");
    const std::wstring title = ToWide(Application ? Application->Title : AnsiString());
    return MessageBoxW(GetActiveWindow(), ToWide(lines).c_str(), title.c_str(), style | MB_TASKMODAL);
}

} // namespace

void OutErr(const AnsiString& args, int n)
{
    if (n == ErrorShown)
        return;
    ShowBox(creat_msg(args, n), MB_OK | MB_ICONERROR);
}

bool OutSel(const AnsiString& args, int n)
{
    // Number 0 stays 0 instead of becoming 2000.
    const int number = n == 0 ? 0 : n + QuestionOffset;
    return ShowBox(creat_msg(args, number), MB_YESNO | MB_ICONQUESTION) == IDYES;
}
