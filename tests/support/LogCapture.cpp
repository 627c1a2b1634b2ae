/*
 * Creates the log form for a test and installs it as the global FLog. It reads back only the lines
 * added after construction or after the last Clear. Each line is returned without a leading number
 * such as "3. ", and IsRed checks the colour of a line by its index from that same start.
 */
#include "LogCapture.h"

#include "updater/uTexts.h"

#include <cctype>

LogCapture::LogCapture() : log_(&TComponent::Make<TFLog>(owner_))
{
    FLog = log_;
    SetInterfaceLanguage(1); // the window took the system's
    first_ = log_->LBLog->Count();
}

LogCapture::~LogCapture()
{
    // FLog is reset only when it still points to this capture's form.
    if (FLog == log_)
        FLog = nullptr;
}

std::vector<AnsiString> LogCapture::Lines() const
{
    std::vector<AnsiString> lines;
    const TStringList& items = log_->LBLog->Items();
    for (int i = first_; i < items.Count(); ++i) {
        const AnsiString& shown = items[i];
        size_t n = 0;
        while (n < shown.size() && (std::isdigit(uint8_t(shown[n])) || shown[n] == '.'))
            ++n;
        // "3. Done" ends the scan at n = 2, where shown[2] is a space and shown[1] is '.', so the
        // line becomes "Done". "1.2 x" has no '.' before its space and stays whole.
        bool numbered = n > 0 && n < shown.size() && shown[n] == ' ' && shown[n - 1] == '.' &&
                        std::isdigit(uint8_t(shown[0]));
        lines.push_back(numbered ? shown.substr(n + 1) : shown);
    }
    return lines;
}

bool LogCapture::IsRed(size_t index) const
{
    // The style byte of each line is kept in the list's object slot, and only colour value 3
    // counts as red.
    uint8_t style = uint8_t(log_->LBLog->Items().Objects(first_ + int(index)));
    return LineStyle::Colour(style) == 3;
}

void LogCapture::Clear() { first_ = log_->LBLog->Count(); }
