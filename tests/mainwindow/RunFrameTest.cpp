// One whole run of the log window with stand-in phases: the lines, the
// protocol file, the closing dialogs and the end button, as a person sees
// them at the end of a success, a failure, a cancel and an exception.
#include "Scopes.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "WindowDriver.h"
#include "messages/Utslang.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "updater/logwindow/uMain.h"
#include "updater/uTexts.h"

#include <gtest/gtest.h>

namespace {

// A log window run to its end in a folder of its own (the protocol's
// relative name lands there).
class RunFrame : public testing::Test {
protected:
    // Switches into the temporary folder so the relative protocol name resolves there, then sets
    // the globals the window reads for the recovery and protocol file names.
    void SetUp() override
    {
        savedDir_ = GetCurrentDir();
        SetCurrentDir(dir_.Path());
        LangIF = 1;
        RecoveryFileName = "qir_0.0.0.txt";
        ProtocolFileName = "Протокол_qir_0.0.0.txt";
    }
    void TearDown() override
    {
        // Ends the run and clears the global FLog that Run pointed at the window, before
        // owner_.reset() destroys that window.
        if (log_) {
            log_->RunFinished = true;
            FLog = nullptr;
        }
        owner_.reset();
        SetCurrentDir(savedDir_);
    }

    // Shows the window; its first activation runs the phases to the end.
    TFLog& Run(UpdatePhases phases)
    {
        // Each run gets a fresh owner; replacing owner_ destroys the previous window.
        owner_ = std::make_unique<TComponent>();
        // owner_ owns the TFLog; log_ is a non-owning pointer, valid only until owner_ is reset.
        log_ = &TComponent::Make<TFLog>(*owner_);
        FLog = log_;
        LangIF = 1; // the window set it from the system; these tests read Russian
        log_->Phases = std::move(phases);
        // Showing the window triggers its first activation, which runs the phases. PumpUntil pumps
        // messages until RunFinished is set and fails the expectation if that never happens.
        log_->Show();
        EXPECT_TRUE(PumpUntil([&] { return log_->RunFinished; }));
        return *log_;
    }

    // Returns the list box lines without the first two, so each test compares only what the phases
    // and the closing steps wrote. The list needs at least two lines.
    std::vector<AnsiString> Shown() const
    {
        std::vector<AnsiString> lines;
        for (auto& item : log_->LBLog->Items().Items())
            lines.push_back(item.Text);
        return {lines.begin() + 2, lines.end()};
    }
    AnsiString Protocol() const { return ReadBytes(dir_ / "Протокол_qir_0.0.0.txt"); }
    // "(none)" marks a run that ended without creating the end button, as happens after the
    // updated program is started.
    AnsiString EndCaption() const { return log_->EndButton ? log_->EndButton->Caption() : "(none)"; }

    // Initialised before SetUp runs; it restores both language settings when the fixture is
    // destroyed.
    LangScope lang_{1}; // the window sets both from the system
    TempFolder dir_;
    AnsiString savedDir_;
    std::unique_ptr<TComponent> owner_;
    TFLog* log_ = nullptr;
};

// Wraps a test's prepare function so every run reports mode "Дополнение" and target version
// "3.10.3". Both appear in the expected lines and in the start question.
UpdatePhases Phases(std::function<bool(UpdateJob&)> prepare, std::function<bool(UpdateJob&)> perform = nullptr)
{
    UpdatePhases p;
    p.Prepare = [prepare](UpdateJob& job, const AnsiString&) {
        job.ModeName = "Дополнение";
        job.TargetVersion = "3.10.3";
        return prepare(job);
    };
    // A null perform becomes a step that always succeeds.
    p.Perform = perform ? perform : [](UpdateJob&) { return true; };
    return p;
}

bool Succeed(UpdateJob&) { return true; }

} // namespace

TEST_F(RunFrame, SuccessLogsTheFrameSavesTheProtocolAndAsksToStart)
{
    DialogAnswerer answers;
    // "Нет" declines to start the updated program, so the run ends with the OK end button and no
    // process is launched.
    answers.ThenClick("Нет");
    TFLog& log = Run(Phases([](UpdateJob&) {
        FLog->LogLevelDown();
        FLog->AddLogLine("шаг", lfStep);
        FLog->LogLevelUp();
        return true;
    }));
    std::vector<AnsiString> expected = {"1. Подготовка", "1.1. шаг", "...Подготовка завершена", "2. Дополнение",
                                        "...Дополнение завершено",
                                        "Файл протокола \"Протокол_qir_0.0.0.txt\" сохранен", "Дополнение завершено"};
    EXPECT_EQ(Shown(), expected);
    // The two lines after the saving are only on the screen.
    AnsiString protocol = Protocol();
    const AnsiString last = "\r\n...Дополнение завершено\r\n";
    // Only the file's tail is compared: the last line written before saving must be the second
    // phase's closing line.
    EXPECT_EQ(protocol.substr(protocol.size() - last.size()), last);
    ASSERT_EQ(answers.Seen.size(), 1u);
    EXPECT_EQ(answers.Seen[0].Text, "Дополнение успешно завершено.\r\nЖелаете запустить QIR-5 3.10.3?");
    EXPECT_EQ(EndCaption(), "OK");
    EXPECT_FALSE(log.RunUnsuccessful);
    // After a finished run the end button is visible and the total progress bar is hidden.
    EXPECT_TRUE(IsWindowVisible(log.EndButton->Handle()));
    EXPECT_FALSE(IsWindowVisible(log.PB_Total->Handle()));
}

// The end button's picture stands apart from its caption, as on every
// button with a picture.
TEST_F(RunFrame, TheEndButtonLeavesAGapBetweenItsPictureAndItsCaption)
{
    // Runs once for success and once for failure, since the end button has a different caption for
    // each ("OK" or "Ошибка").
    for (bool fail : {false, true}) {
        DialogAnswerer answers;
        answers.ThenClick("Нет"); // not started after a success
        Run(Phases([fail](UpdateJob&) { return !fail; }));
        TButton& end = *log_->EndButton;
        const WindowPixels shot = CaptureWindow(end.Handle());
        SaveScreenshot(shot, fail ? "end_button_error" : "end_button_ok");
        // The columns with anything on the button's face, in its middle row
        // band, inside the focus frame.
        const int inside = 6;
        // The face colour is sampled 6 pixels in from the left edge at mid-height.
        const COLORREF face = shot.At(inside, shot.Height / 2);
        // ink[x] becomes true for any column that differs from the face colour in a band of 9 rows
        // around the middle.
        std::vector<bool> ink(size_t(shot.Width), false);
        for (int y = shot.Height / 2 - 4; y <= shot.Height / 2 + 4; ++y)
            for (int x = inside; x < shot.Width - inside; ++x)
                if (shot.At(x, y) != face)
                    ink[size_t(x)] = true;
        // Picture, gap, caption: the first run of ink is the picture.
        int x = 0;
        // Three scans: blank columns up to the picture, then the picture's inked columns, then the
        // gap. x stops at the caption's first column, or at Width if no ink follows.
        while (x < shot.Width && !ink[size_t(x)])
            ++x;
        const int pictureLeft = x;
        while (x < shot.Width && ink[size_t(x)])
            ++x;
        const int pictureRight = x;
        while (x < shot.Width && !ink[size_t(x)])
            ++x;
        // The picture run must be 12 to 16 columns wide, followed by at least 4 blank columns
        // before the caption.
        EXPECT_GE(pictureRight - pictureLeft, 12) << (fail ? "error" : "ok");
        EXPECT_LE(pictureRight - pictureLeft, 16) << (fail ? "error" : "ok");
        EXPECT_GE(x - pictureRight, 4) << (fail ? "error" : "ok") << ": the caption touches the picture";
        EXPECT_LT(x, shot.Width - inside) << "no caption";
        // Resets the fixture so the second pass gets a new window, directory and globals. The
        // framework calls TearDown once more after the test.
        TearDown();
        SetUp();
    }
}

// A failure in the first phase: "1. Ошибка" takes the place of the closing line, the protocol is
// saved, and a notice about automatic recovery ends the list.
TEST_F(RunFrame, FailedPreparationEndsWithTheErrorButtonAndTheRecoveryNotice)
{
    DialogAnswerer answers;
    TFLog& log = Run(Phases([](UpdateJob&) {
        FLog->LogLevelDown();
        FLog->AddLogLine("шаг", lfStep);
        FLog->AddLogLine("сбой", lfError);
        FLog->LogLevelUp();
        return false;
    }));
    auto shown = Shown();
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown[3], "1. Ошибка");
    EXPECT_EQ(shown[4], "...Файл протокола \"Протокол_qir_0.0.0.txt\" сохранен");
    // Only the first 23 characters, "...Выполнение программы", are fixed by this test.
    EXPECT_EQ(shown[5].substr(0, 23), "...Выполнение программы");
    EXPECT_EQ(shown.back(), "предпринята попытка автоматического восстановления и очистки данных.");
    EXPECT_EQ(EndCaption(), "Ошибка");
    EXPECT_TRUE(log.RunUnsuccessful);
    EXPECT_TRUE(answers.Seen.empty()); // no recovery stream: no box
    EXPECT_NE(Protocol().find("1. Ошибка\r\n"), AnsiString::npos);
}

TEST_F(RunFrame, FailedExecutionAfterChangesBeganAlsoShowsTheNoticeInABox)
{
    DialogAnswerer answers;
    answers.ThenClick("OK");
    AnsiString recovery = dir_ / "rec.txt";
    Run(Phases(Succeed, [recovery](UpdateJob& job) {
        // Creating a recovery stream during perform makes the failure show its notice in an error
        // box too, which "OK" answers.
        job.RecoveryStream = std::make_unique<TFileStream>(recovery, fmCreate);
        return false;
    }));
    auto shown = Shown();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[2], "2. Дополнение");
    EXPECT_EQ(shown[3], "2. Ошибка");
    ASSERT_EQ(answers.Seen.size(), 1u);
    EXPECT_EQ(answers.Seen[0].Caption, "Ошибка!");
    EXPECT_NE(answers.Seen[0].Text.find("завершено с ошибкой"), AnsiString::npos);
    EXPECT_TRUE(FileExists(recovery)); // kept for the next start
    EXPECT_EQ(EndCaption(), "Ошибка");
}

// A cancel during preparation ends after the protocol notice: no closing line, no error line and
// no dialog.
TEST_F(RunFrame, CancelEndsQuietlyWithTheOkButton)
{
    DialogAnswerer answers;
    TFLog& log = Run(Phases([](UpdateJob& job) {
        job.RunCancelled = true;
        return true;
    }));
    std::vector<AnsiString> expected = {"1. Подготовка", "...Файл протокола \"Протокол_qir_0.0.0.txt\" сохранен"};
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(EndCaption(), "OK");
    EXPECT_TRUE(log.RunWasCancelled);
    EXPECT_TRUE(answers.Seen.empty());
}

// RunCancelled set together with a false result counts as a failure, so RunWasCancelled stays
// false.
TEST_F(RunFrame, AFailureThatWasAlsoCancelledIsAFailure)
{
    Run(Phases([](UpdateJob& job) {
        job.RunCancelled = true;
        return false;
    }));
    auto shown = Shown();
    // The error line is shown[1] because preparation logged nothing of its own after "1.
    // Подготовка".
    EXPECT_EQ(shown[1], "1. Ошибка");
    EXPECT_EQ(EndCaption(), "Ошибка");
    EXPECT_FALSE(log_->RunWasCancelled);
}

TEST_F(RunFrame, AnExceptionEndsTheRunAsALoggedFailureAndTheWindowCloses)
{
    // The lambda is declared to return bool only to fit the phase type; it always throws after
    // logging one step.
    TFLog& log = Run(Phases([](UpdateJob&) -> bool {
        FLog->LogLevelDown();
        FLog->AddLogLine("шаг", lfStep);
        throw Exception("диск исчез");
    }));
    auto shown = Shown();
    // The exception text is logged at the nested level right after "1.1. шаг", before the phase's
    // error line.
    EXPECT_EQ(shown[2], "...Произошел программный сбой (исключение) \"диск исчез\"");
    EXPECT_EQ(shown[3], "1. Ошибка");
    EXPECT_NE(Protocol().find("диск исчез"), AnsiString::npos);
    EXPECT_EQ(EndCaption(), "Ошибка");
    // The end button closes the window.
    HWND window = log.Handle();
    // The click is posted and then handled by the pump; PumpUntil succeeds once the window handle
    // is no longer valid.
    PostMessageW(log.EndButton->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
}

TEST_F(RunFrame, TheWindowRefusesToCloseWhileTheRunIsInProgress)
{
    bool stillThere = false;
    Run(Phases([&](UpdateJob&) {
        // WM_CLOSE is sent while the prepare phase is running, and the window must still exist
        // when SendMessageW returns.
        SendMessageW(FLog->Handle(), WM_CLOSE, 0, 0);
        stillThere = IsWindow(FLog->Handle()) != 0;
        return true;
    }, [](UpdateJob& job) {
        job.RunCancelled = true;
        return true;
    }));
    EXPECT_TRUE(stillThere);
    // A second activation after the run starts nothing.
    size_t lines = log_->LBLog->Items().Count();
    SendMessageW(log_->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    PumpFor(100);
    EXPECT_EQ(size_t(log_->LBLog->Items().Count()), lines);
}

TEST_F(RunFrame, AProtocolThatCannotBeSavedIsReportedAsNotSaved)
{
    // The path lies in a folder that does not exist, so saving fails, and shown[4] (where the
    // saved notice would be) reports it with the full path.
    ProtocolFileName = dir_ / "no such folder\\p.txt";
    DialogAnswerer answers;
    answers.ThenClick("Нет");
    Run(Phases(Succeed));
    auto shown = Shown();
    ASSERT_GE(shown.size(), 6u);
    EXPECT_EQ(shown[4], "...Невозможно создать \"" + ProtocolFileName + "\"");
}

TEST_F(RunFrame, ARecoveryFileThatCannotBeDeletedIsReported)
{
    RecoveryFileName = dir_ / "qir_3.10.3.txt";
    WriteBytes(RecoveryFileName, "x");
    // Another program holds it open without sharing deletion.
    HANDLE held = CreateFileW(ToWide(RecoveryFileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    DialogAnswerer answers;
    answers.ThenClick("Нет");
    Run(Phases(Succeed));
    // The handle is closed only after Run returns, so the delete attempted during the run meets an
    // open file.
    CloseHandle(held);
    auto shown = Shown();
    ASSERT_GE(shown.size(), 7u);
    // shown[6] comes after the protocol notice at 4 and the summary line at 5.
    EXPECT_EQ(shown[6].substr(0, 23), "...Невозможно удалить \"");
}

TEST_F(RunFrame, StartingTheUpdatedPackageReleasesItsMutexAndReportsAFailureToStart)
{
    // Named per process: the suites of both locales share one wineserver.
    WideString name = L"QIR_TEST_PRODUCT_MUTEX_" + ToWide(IntToStr(GetCurrentProcessId()));
    // Reset gives ProductMutex the new handle; the name includes the process id.
    ProductMutex.Reset(CreateMutexW(nullptr, FALSE, name.c_str()));
    bool mutexFreeAtBox = false;
    DialogAnswerer answers;
    // The first dialog gets Yes to starting the program. The second is the failure box, and while
    // it is up the named mutex must already be gone.
    answers.ThenClick("Да").Then([&, name](TForm& form, const SeenDialog&) {
        HANDLE probe = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
        // OpenMutexW returns null once no handle to the named mutex remains, which shows
        // ProductMutex was closed before the box appeared.
        mutexFreeAtBox = probe == nullptr;
        if (probe)
            CloseHandle(probe);
        ClickButton(form.Handle(), "OK");
    });
    AnsiString dest = dir_.Path();
    // The destination is the empty temp folder, so the start fails and the second box reports it.
    Run(Phases([dest](UpdateJob& job) {
        job.DestDir = dest; // holds no EXE\qir.exe
        return true;
    }));
    ASSERT_EQ(answers.Seen.size(), 2u);
    EXPECT_EQ(answers.Seen[1].Text, "Невозможно создать \"CreateProcess " + dest + "EXE\\qir.exe\"");
    EXPECT_TRUE(mutexFreeAtBox);
    EXPECT_EQ(ProductMutex, nullptr);
    EXPECT_EQ(log_->EndButton, nullptr); // the program ends instead
}
