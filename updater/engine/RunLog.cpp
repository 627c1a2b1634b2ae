/*
 * Selects the log the run writes to (a test's log set with SetRunLog, otherwise the main window's)
 * and splits multi-line texts into separate log lines.
 */
#include "updater/engine/RunLog.h"

#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "updater/uTexts.h"

#include <vector>

namespace {
IRunLog* InstalledLog = nullptr;
} // namespace

IRunLog& RunLog() { return InstalledLog ? *InstalledLog : *MainWindowLog(); }

void SetRunLog(IRunLog* log) { InstalledLog = log; }

void IRunLog::AddLogLines(const AnsiString& text, LogFlags flags)
{
    std::vector<AnsiString> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty())
            AddLogLine(lines[i], i == 0 ? flags : LogFlags(flags | lfContinue));
}

void LogText(int id, LogFlags flags)
{
    TStringList lines;
    lines.SetText(LoadLangStr(id));
    for (int i = 0; i < lines.Count(); ++i) {
        AnsiString line = Trim(lines[i]);
        if (!line.empty())
            RunLog().AddLogLine(line, flags);
    }
}
