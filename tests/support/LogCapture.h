#pragma once
// The updater's log window made for an engine test: it becomes FLog with
// Russian texts, and hands back the lines the test caused. The interface
// languages are put back as they were when it goes.
#include "Scopes.h"
#include "rtl/AnsiString.h"
#include "ui/Component.h"
#include "updater/logwindow/uMain.h"

#include <vector>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines added since the window was made (or since Clear), each
    // without its step numbers: "1.2. Text" gives "Text"; a detail line
    // keeps its "..." prefix.
    std::vector<AnsiString> Lines() const;
    // Whether the line at index (as in Lines) is red.
    bool IsRed(size_t index) const;
    void Clear();

    TFLog& Log() { return *log_; }

private:
    LangScope lang_{1};
    TComponent owner_;
    TFLog* log_;
    int first_ = 0;
};
