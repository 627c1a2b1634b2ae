// A run ended just before each of its changes to the file system in turn,
// one run per change, and the next start stopped and continued: for a
// supplement, for an update, and for the replay of a broken run's recovery
// file at the next start, ended in turn at each of its own changes. The
// changes of a mode are shared out among shares that run side by side.
#include "CrashRun.h"

namespace {

// The shares of each mode; tests/CMakeLists.txt gives each a test of its own.
constexpr int SupplementShares = 3;
constexpr int UpdateShares = 4; // each start of an update also chooses its folder
constexpr int ReplayShares = 3;

EnvironmentVars KillAt(size_t n) { return {{"QIR_KILL_AT_CHANGE", UIntToStr(uint32_t(n))}}; }

// Kills the start from state at each change n of this share, and proves the
// start after it.
void ProveKills(const CrashBench& c, const DiskState& state, const std::vector<AnsiString>& changes, int share,
                int shares, bool goOn)
{
    for (size_t n = 1 + size_t(share); n <= changes.size(); n += size_t(shares)) {
        SCOPED_TRACE("ended before change " + changes[n - 1]);
        c.Restore(state);
        const StartOutcome killed = c.Start(goOn, KillAt(n));
        ASSERT_TRUE(killed.KilledAtChange()) << killed.ExitCode << " " << Joined(killed.Unexpected);
        ProveNextStart(c, c.Take());
        if (testing::Test::HasFatalFailure())
            return;
    }
}

void ProveEveryChangeOfRun(RunMode mode, int share, int shares)
{
    CrashBench c(mode, SmallSample());
    const std::vector<AnsiString> changes = c.ChangesOfCleanRun();
    ASSERT_GT(changes.size(), 20u);
    testing::Test::RecordProperty("changes", int(changes.size()));
    ProveKills(c, c.Pristine, changes, share, shares, true);
}

// The replay starts from a run ended just before its commit line.
void ProveEveryChangeOfReplay(RunMode mode, int share)
{
    CrashBench c(mode, SmallSample());
    DiskState broken;
    KillBeforeCommit(c, broken);
    if (testing::Test::HasFatalFailure())
        return;

    const AnsiString log = c.FileBeside("replay.log");
    const StartOutcome replay = c.Start(false, {{"QIR_CHANGE_LOG", log}});
    const std::vector<AnsiString> changes = ChangeLines(log);
    DeleteFileW(ToWide(log).c_str());
    EXPECT_EQ(replay.End, "OK") << Joined(replay.Lines);
    EXPECT_TRUE(c.RolledBack()) << Joined(replay.Lines);
    EXPECT_EQ(c.Traces(), "");
    ASSERT_GT(changes.size(), 10u);
    testing::Test::RecordProperty("changes", int(changes.size()));
    ProveKills(c, broken, changes, share, ReplayShares, false);
}

} // namespace

class CrashSupplement : public testing::TestWithParam<int> {};
class CrashUpdate : public testing::TestWithParam<int> {};
class CrashReplay : public testing::TestWithParam<int> {};

TEST_P(CrashSupplement, EndedBeforeEachChangeTheNextStartUndoesOrCompletesIt)
{
    ProveEveryChangeOfRun(RunMode::Supplement, GetParam(), SupplementShares);
}

TEST_P(CrashUpdate, EndedBeforeEachChangeTheNextStartUndoesOrCompletesIt)
{
    ProveEveryChangeOfRun(RunMode::Update, GetParam(), UpdateShares);
}

TEST_P(CrashReplay, OfASupplementEndedBeforeEachChangeIsRepeatedByTheNextStart)
{
    ProveEveryChangeOfReplay(RunMode::Supplement, GetParam());
}

TEST_P(CrashReplay, OfAnUpdateEndedBeforeEachChangeIsRepeatedByTheNextStart)
{
    ProveEveryChangeOfReplay(RunMode::Update, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Share, CrashSupplement, testing::Range(0, SupplementShares));
INSTANTIATE_TEST_SUITE_P(Share, CrashUpdate, testing::Range(0, UpdateShares));
INSTANTIATE_TEST_SUITE_P(Share, CrashReplay, testing::Range(0, ReplayShares));
