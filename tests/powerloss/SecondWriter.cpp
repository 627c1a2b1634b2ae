/*
 * Runs a second writer as this test program started again, filtered to the disabled SecondWriter
 * tests, and trades one step at a time with it through two files in a temporary folder and two
 * named events. The parent writes the step file, sets Sent, then waits on Answered and reads the
 * answer file. The child, in ServeAsSecondWriter, waits on Sent, reads the step, runs it through
 * WriterSteps, writes the answer and sets Answered. The step "end" makes the child leave its loop.
 */
#include "SecondWriter.h"

#include "WriterSteps.h"

#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <cstdlib>

namespace {

// The variable that tells the started process the names of its two events.
const char* const EventsVariable = "QIR_SECOND_WRITER";
const char* const StepFile = "step.txt";
const char* const AnswerFile = "answer.txt";
// The served loop breaks on this step before WriterSteps ever sees it.
const char* const EndStep = "end";

// For example, base "QirSecondWriter1234-1" and "Sent" give the session-local name
// "Local\QirSecondWriter1234-1Sent".
WideString EventName(const AnsiString& base, const char* which) { return ToWide("Local\\" + base + which); }

} // namespace

SecondWriter::SecondWriter()
{
    static int started = 0;
    // The process id and the counter keep the names apart between processes and between writers of
    // one process: the second writer in process 1234 gets "QirSecondWriter1234-2".
    const AnsiString base = "QirSecondWriter" + IntToStr(int64_t(GetCurrentProcessId())) + "-" + IntToStr(++started);
    // Both events reset themselves and start unset, so each SetEvent releases exactly one wait,
    // which gives one signal per step.
    sent_.Reset(CreateEventW(nullptr, FALSE, FALSE, EventName(base, "Sent").c_str()));
    answered_.Reset(CreateEventW(nullptr, FALSE, FALSE, EventName(base, "Answered").c_str()));
    // The child learns the event names from the variable and runs in the mailbox folder, which it
    // then takes as its current folder.
    process_ = std::make_unique<ProcessDriver>(
        ModuleFileName(), "--gtest_filter=DISABLED_SecondWriter.* --gtest_also_run_disabled_tests --gtest_brief=1",
        mailbox_.Path(), EnvironmentVars{{EventsVariable, base}});
}

SecondWriter::~SecondWriter()
{
    // Sends "end" only to a process that started, then gives it ten seconds to leave.
    if (process_->Started()) {
        WriteBytes(mailbox_ / StepFile, EndStep);
        SetEvent(sent_.Get());
        process_->WaitForExit(10000);
    }
    process_.reset();
}

AnsiString SecondWriter::Do(const AnsiString& step)
{
    if (!process_->Started())
        return "not started: " + IntToStr(int64_t(process_->StartError()));
    // Once a step went unanswered, later steps return at once instead of waiting another half
    // minute each.
    if (silent_)
        return "no answer";
    // The step must be on disk before the event is set, since the child reads the file as soon as
    // it wakes.
    WriteBytes(mailbox_ / StepFile, step);
    SetEvent(sent_.Get());
    // A process that ended (or hangs) answers no later step either.
    for (int waited = 0; WaitForSingleObject(answered_.Get(), 100) != WAIT_OBJECT_0; waited += 100)
        if (waited >= 30000 || process_->WaitForExit(0) != -1) {
            // Polling every 100 ms gives up after 300 polls, or as soon as WaitForExit reports
            // anything but -1.
            silent_ = true;
            return "no answer";
        }
    return ReadBytes(mailbox_ / AnswerFile);
}

bool ServeAsSecondWriter()
{
    const char* base = std::getenv(EventsVariable);
    // Without the variable this is an ordinary test run.
    if (!base)
        return false;
    UniqueHandle sent(OpenEventW(SYNCHRONIZE, FALSE, EventName(base, "Sent").c_str()));
    // The child only waits on Sent and only sets Answered, so each is opened with just that right.
    UniqueHandle answered(OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(base, "Answered").c_str()));
    if (!sent || !answered)
        return false;
    const AnsiString mailbox = WithBackslash(GetCurrentDir());
    WriterSteps steps;
    // A minute with no step ends the loop, and the function still returns true.
    while (WaitForSingleObject(sent.Get(), 60000) == WAIT_OBJECT_0) {
        const AnsiString step = ReadBytes(mailbox + StepFile);
        if (step == EndStep)
            break;
        WriteBytes(mailbox + AnswerFile, steps.Do(step));
        SetEvent(answered.Get());
    }
    return true;
}
