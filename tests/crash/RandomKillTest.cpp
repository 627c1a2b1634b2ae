// A larger run ended from outside (the process terminated) at random
// moments of its work, the same moments on every run of the suite; the next
// start stopped and continued.
#include "CrashRun.h"

#include <random>

namespace {

void ProveRandomKills(RunMode mode, int kills, unsigned seed)
{
    CrashBench c(mode, LargeSample());
    const StartOutcome clean = c.Start(true);
    ASSERT_EQ(clean.End, "OK") << Joined(clean.Lines);
    ASSERT_TRUE(c.Completed());
    ASSERT_GT(clean.ChangingMs, 0);
    testing::Test::RecordProperty("work_ms", clean.ChangingMs);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, clean.ChangingMs);
    int halfway = 0; // kills that left something to undo or to finish
    for (int k = 0; k < kills; ++k) {
        const int at = moment(random);
        SCOPED_TRACE("ended " + IntToStr(at) + " ms into the work");
        c.Restore(c.Pristine);
        const StartOutcome killed = c.Start(true, {}, at);
        if (!killed.KilledByTest) {
            // The run was quicker this time and ended first.
            EXPECT_EQ(killed.End, "OK") << Joined(killed.Lines);
            EXPECT_TRUE(c.Completed());
            EXPECT_EQ(c.Traces(), "");
            continue;
        }
        const DiskState broken = c.Take();
        if (!c.Traces().empty())
            ++halfway;
        ProveNextStart(c, broken);
        if (testing::Test::HasFatalFailure())
            return;
    }
    testing::Test::RecordProperty("halfway", halfway);
    // Most moments fall inside the work; a run measured far slower or faster
    // than the later ones would prove little.
    EXPECT_GE(halfway, kills / 4);
}

} // namespace

TEST(CrashRandom, ASupplementEndedAtRandomMomentsIsUndoneOrCompleted)
{
    ProveRandomKills(RunMode::Supplement, 16, 20240517);
}

TEST(CrashRandom, AnUpdateEndedAtRandomMomentsIsUndoneOrCompleted)
{
    ProveRandomKills(RunMode::Update, 10, 20240518);
}
