// A supplement on a disk that fills up, one run for each of its writes in
// turn (the change hook fails that write as a full disk would), and on a
// package with a file that another program holds open without sharing:
// each run fails with a line that says so, and the next start gives back
// the package.
#include "CrashRun.h"
#include "HeldOpen.h"
#include "PowerLossModel.h"

namespace {

constexpr int FullDiskShares = 3; // tests/CMakeLists.txt gives each a test

size_t WritesOfCleanRun(const CrashBench& c)
{
    c.Restore(c.Pristine);
    const AnsiString file = c.FileBeside("disk.journal");
    DeleteFileW(ToWide(file).c_str());
    const StartOutcome run = c.Start(true, {{"QIR_DISK_JOURNAL", file}});
    EXPECT_EQ(run.End, "OK") << Joined(run.Lines);
    size_t writes = 0;
    for (const JournalRecord& r : ReadDiskJournal(file))
        writes += r.Kind == "write";
    DeleteFileW(ToWide(file).c_str());
    return writes;
}

// The run ended with the error button and the step's error line; the only
// box it showed says that the next start will restore the package.
void ExpectFailedCleanly(const StartOutcome& failed)
{
    EXPECT_EQ(failed.End, "Ошибка") << Joined(failed.Lines);
    EXPECT_TRUE(Logged(failed.Lines, ". Ошибка")) << Joined(failed.Lines);
    for (const AnsiString& box : failed.Unexpected)
        EXPECT_NE(box.find("завершено с ошибкой. В случае повторного запуска будет"), AnsiString::npos) << box;
}

} // namespace

class PowerLossFullDisk : public testing::TestWithParam<int> {};

TEST_P(PowerLossFullDisk, AWriteFailingForAFullDiskFailsTheRunWithItsLineAndTheNextStartRestores)
{
    CrashBench c(RunMode::Supplement, SmallSample());
    const size_t writes = WritesOfCleanRun(c);
    ASSERT_GT(writes, 10u);
    testing::Test::RecordProperty("writes", int(writes));
    for (size_t n = 1 + size_t(GetParam()); n <= writes; n += FullDiskShares) {
        SCOPED_TRACE("write " + UIntToStr(uint32_t(n)) + " of " + UIntToStr(uint32_t(writes)) + " failed");
        c.Restore(c.Pristine);
        const StartOutcome failed = c.Start(true, {{"QIR_FAIL_WRITE_AT", UIntToStr(uint32_t(n))}});
        // A write after the commit line (the protocol's) fails a complete run.
        if (failed.End == "OK") {
            EXPECT_TRUE(c.Completed()) << Joined(failed.Lines);
        } else {
            ExpectFailedCleanly(failed);
        }
        ProveNextStart(c, c.Take());
        if (testing::Test::HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Share, PowerLossFullDisk, testing::Range(0, FullDiskShares));

class LockedFile : public testing::TestWithParam<const char*> {};

TEST_P(LockedFile, HeldOpenWithoutSharingFailsTheRunWithItsLineAndTheNextStartRestores)
{
    CrashBench c(RunMode::Supplement, SmallSample());
    const AnsiString name = GetParam();
    HeldOpen lock(c.B.pkg + name, 0); // shared with nobody
    ASSERT_TRUE(lock.Held());
    const StartOutcome failed = c.Start(true);
    ExpectFailedCleanly(failed);
    bool named = false;
    for (const AnsiString& line : failed.Lines)
        named = named || line.find(c.B.pkg + name) != AnsiString::npos;
    EXPECT_TRUE(named) << Joined(failed.Lines);
    lock.Release();
    ProveNextStart(c, c.Take());
}

// A file the backup copies, one it links and the patch sets aside, one the
// unpacking replaces, a variant's target the backup deletes.
INSTANTIATE_TEST_SUITE_P(Files, LockedFile,
                         testing::Values("CFG\\cfg.qir", "EXE\\tools.dll", "DOC\\readme.txt", "EXE\\variant.dll"));
