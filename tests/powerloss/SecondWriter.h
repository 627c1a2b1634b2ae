#pragma once
// A writer in a process of its own, as a second program sharing a record
// file: this test program started again, making the steps it is sent
// (WriterSteps.h) one at a time and answering each.
#include "../support/ProcessDriver.h"
#include "../support/TempFolder.h"

#include "rtl/AnsiString.h"
#include "rtl/Handle.h"

#include <gtest/gtest.h>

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

// A suite of tests, each with a parameter, some with their writer B
// elsewhere: one process serves every test that asks for it, and ends with
// the suite.
template <class Param>
class SecondWriterSuite : public testing::TestWithParam<Param> {
protected:
    static void TearDownTestSuite() { elsewhere_.reset(); }
    static SecondWriter& Elsewhere()
    {
        if (!elsewhere_)
            elsewhere_ = std::make_unique<SecondWriter>();
        return *elsewhere_;
    }

private:
    static inline std::unique_ptr<SecondWriter> elsewhere_;
};

// The started process's side: makes the steps it is sent until it is told
// to end (or none comes for a minute). False when this process was not
// started as a second writer.
bool ServeAsSecondWriter();
