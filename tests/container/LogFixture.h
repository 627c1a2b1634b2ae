#pragma once
// A log window for the engine's steps, in Russian, with one numbered step
// of the caller already written so that the step's own lines stand one
// level below it, as in a run.
#include "controls/UZLangBox.h"
#include "messages/Utslang.h"
#include "updater/engine/uExecutor.h"
#include "updater/logwindow/uMain.h"
#include "updater/uTexts.h"

#include <vector>

struct StepLog {
    TComponent owner;
    TFLog* log;
    size_t first;
    explicit StepLog(int langIF = 1) : log(&TComponent::Make<TFLog>(owner))
    {
        FLog = log;
        SetInterfaceLanguage(langIF);
        log->AddLogLine("caller", lfStep);
        first = size_t(log->LBLog->Count());
    }
    ~StepLog()
    {
        FLog = nullptr;
        RecoveryFileName = "qir_0.0.0.txt";
        ProtocolFileName = "Протокол_qir_0.0.0.txt";
    }
    // The lines the step wrote.
    std::vector<AnsiString> Lines() const
    {
        std::vector<AnsiString> out;
        const TStringList& items = log->LBLog->Items();
        for (int i = int(first); i < items.Count(); ++i)
            out.push_back(items[i]);
        return out;
    }
    bool Has(const AnsiString& line) const
    {
        for (const AnsiString& l : Lines())
            if (l == line)
                return true;
        return false;
    }
    AnsiString Last() const
    {
        auto l = Lines();
        return l.empty() ? AnsiString() : l.back();
    }
};
