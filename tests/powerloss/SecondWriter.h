#pragma once
// A writer in a process of its own, as a second program sharing a record
// file: this test program started again, making the steps it is sent
// (WriterSteps.h) one at a time and answering each.
#include "../support/ProcessDriver.h"
#include "../support/TempFolder.h"

#include "rtl/AnsiString.h"
#include "rtl/Handle.h"

#include <memory>

class SecondWriter {
public:
    // Starts the process.
    SecondWriter();
    // Tells it to end, and ends it if it does not.
    ~SecondWriter();
    SecondWriter(const SecondWriter&) = delete;
    SecondWriter& operator=(const SecondWriter&) = delete;

    // The step's answer as WriterSteps::Do gives it; "no answer" once the
    // process ended or gave none within half a minute.
    AnsiString Do(const AnsiString& step);

private:
    TempFolder mailbox_; // the step and its answer; the process's current folder
    UniqueHandle sent_, answered_;
    std::unique_ptr<ProcessDriver> process_;
    bool silent_ = false;
};

// The started process's side: makes the steps it is sent until it is told
// to end (or none comes for a minute). False when this process was not
// started as a second writer.
bool ServeAsSecondWriter();
