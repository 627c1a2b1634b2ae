// Runs of the real program broken off by a power loss: the run's journal of
// the disk (QIR_DISK_JOURNAL) rebuilt into the states the model of
// PowerLossModel.h allows, just before each flush of a supplement, an
// update and the replay of a broken run (every unflushed write lost, the
// names cut as short as allowed or kept whole), and at random points with
// random losses (a fixed seed; QIR_POWERLOSS_RANDOM states per mode, 12 by
// default). Each state is started again and must come back as the package
// was or as the run leaves it, with nothing left behind. The states of a
// mode are shared out among shares that run side by side.
#include "CrashRun.h"
#include "PowerLossModel.h"

#include <random>

namespace {

constexpr int Shares = 3; // of each mode; tests/CMakeLists.txt gives each a test

DiskImage ImageOf(const CrashBench& c, const DiskState& state)
{
    DiskImage image;
    AddTree(image, c.B.temp.Path(), state.Files);
    if (state.NewFolder)
        AddTree(image, c.Dest, *state.NewFolder);
    if (state.Shortcut)
        image.Files[c.LinkFile()] = *state.Shortcut;
    return image;
}

DiskState StateOf(const CrashBench& c, const DiskImage& image)
{
    DiskState state;
    state.Files = TreeAt(image, c.B.temp.Path()).value_or(FileTree{});
    state.NewFolder = TreeAt(image, c.Dest);
    for (const auto& [name, bytes] : image.Files)
        if (AnsiUpperCase(name) == AnsiUpperCase(c.LinkFile()))
            state.Shortcut = bytes;
    return state;
}

// One text for a state, to tell states apart.
AnsiString Fingerprint(const DiskState& state)
{
    AnsiString text;
    auto add = [&](const FileTree& tree) {
        for (const auto& [name, bytes] : tree)
            text += name + "\n" + UIntToStr(uint32_t(bytes.size())) + "\n" + bytes;
    };
    add(state.Files);
    text += state.NewFolder ? "\nnew folder\n" : "\nno new folder\n";
    if (state.NewFolder)
        add(*state.NewFolder);
    text += state.Shortcut ? "shortcut " + *state.Shortcut : AnsiString("no shortcut");
    return text;
}

testing::AssertionResult SameState(const DiskState& got, const DiskState& want)
{
    testing::AssertionResult files = SameTree(got.Files, want.Files);
    if (!files)
        return files << "(the test's folder)";
    if (bool(got.NewFolder) != bool(want.NewFolder))
        return testing::AssertionFailure() << (got.NewFolder ? "a new folder too many" : "no new folder");
    if (got.NewFolder) {
        testing::AssertionResult dest = SameTree(*got.NewFolder, *want.NewFolder);
        if (!dest)
            return dest << "(the new folder)";
    }
    if (got.Shortcut != want.Shortcut)
        return testing::AssertionFailure() << "the shortcut differs";
    return testing::AssertionSuccess();
}

int RandomStates()
{
    const char* count = getenv("QIR_POWERLOSS_RANDOM");
    return count && atoi(count) >= 0 ? atoi(count) : 12;
}

// A start from base with the journal on: the journal and the disk after it.
struct JournalledStart {
    std::vector<JournalRecord> Journal;
    DiskState After;
};

JournalledStart StartWithJournal(const CrashBench& c, const DiskState& base, bool goOn)
{
    c.Restore(base);
    const AnsiString file = c.FileBeside("disk.journal");
    DeleteFileW(ToWide(file).c_str());
    const StartOutcome run = c.Start(goOn, {{"QIR_DISK_JOURNAL", file}});
    EXPECT_EQ(run.End, "OK") << Joined(run.Lines);
    EXPECT_TRUE(run.Unexpected.empty()) << Joined(run.Unexpected);
    JournalledStart start{ReadDiskJournal(file), c.Take()};
    DeleteFileW(ToWide(file).c_str());
    return start;
}

// The model of the start; the shortcut the system made holds its bytes as
// the start left them.
PowerLossModel ModelOf(const CrashBench& c, const DiskState& base, const JournalledStart& start)
{
    std::map<AnsiString, AnsiString> shortcuts;
    if (start.After.Shortcut)
        shortcuts[c.LinkFile()] = *start.After.Shortcut;
    return PowerLossModel(start.Journal, ImageOf(c, base), shortcuts);
}

// A state to prove, and what loss made it.
struct LossState {
    DiskState State;
    AnsiString Loss;
};

AnsiString Describe(const PowerLossModel& model, const PowerLoss& loss)
{
    const auto [least, most] = model.NameRange(loss.Point);
    AnsiString text = "a power loss before record " + UIntToStr(uint32_t(loss.Point));
    if (loss.Point < model.Records())
        text += " (" + model.Journal()[loss.Point].Kind + " " + model.Journal()[loss.Point].Path + ")";
    text += ", names kept " + UIntToStr(uint32_t(loss.Names)) + " (" + UIntToStr(uint32_t(least)) + " to " +
            UIntToStr(uint32_t(most)) + ")";
    for (const auto& [file, kept] : loss.Kept)
        text += ", file " + UIntToStr(uint32_t(file)) + " keeps " + UIntToStr(uint32_t(kept));
    if (loss.TornFile)
        text += ", torn " + UIntToStr(uint32_t(*loss.TornFile)) + " at " + UIntToStr(uint32_t(loss.TornBytes));
    return text;
}

// The journal's records without their data, one a line, numbered.
AnsiString Listing(const PowerLossModel& model)
{
    AnsiString text;
    for (size_t i = 0; i < model.Records(); ++i) {
        const JournalRecord& r = model.Journal()[i];
        text += UIntToStr(uint32_t(i)) + " " + r.Kind + " " + r.Path + (r.Other.empty() ? "" : " -> " + r.Other);
        if (r.Kind == "write" || r.Kind == "size")
            text += " at " + IntToStr(int(r.Offset)) + ", " + UIntToStr(uint32_t(r.Data.size())) + " bytes";
        text += "\n";
    }
    return text;
}

// The losses to prove: the harshest ones just before each flush and at the
// end, then random ones; states that came up before, and the state before
// the start, are left out.
std::vector<LossState> LossStates(const CrashBench& c, const PowerLossModel& model, const DiskState& base,
                                  unsigned seed)
{
    std::vector<PowerLoss> losses;
    std::vector<size_t> points = model.FlushPoints();
    points.push_back(model.Records());
    for (size_t point : points)
        for (bool keepNames : {false, true})
            losses.push_back(model.Harshest(point, keepNames));
    std::mt19937 random(seed);
    for (int i = 0; i < RandomStates(); ++i)
        losses.push_back(model.Random(std::uniform_int_distribution<size_t>(0, model.Records())(random), random));
    std::set<AnsiString> seen{Fingerprint(base)};
    std::vector<LossState> states;
    for (const PowerLoss& loss : losses) {
        DiskState state = StateOf(c, model.After(loss));
        if (seen.insert(Fingerprint(state)).second)
            states.push_back({std::move(state), Describe(model, loss)});
    }
    return states;
}

// The proof of this share's states of a start from base.
void ProveLossesOfStart(const CrashBench& c, const DiskState& base, bool goOn, unsigned seed, int share)
{
    const JournalledStart start = StartWithJournal(c, base, goOn);
    const PowerLossModel model = ModelOf(c, base, start);
    ASSERT_FALSE(model.FlushPoints().empty());
    // The journal replayed whole is the disk the start left.
    ASSERT_TRUE(SameState(StateOf(c, model.After(model.Intact(model.Records()))), start.After));
    const std::vector<LossState> states = LossStates(c, model, base, seed);
    testing::Test::RecordProperty("flushes", int(model.FlushPoints().size()));
    testing::Test::RecordProperty("states", int(states.size()));
    int proved = 0;
    for (size_t i = size_t(share); i < states.size(); i += Shares) {
        SCOPED_TRACE("state " + UIntToStr(uint32_t(i)) + " of " + UIntToStr(uint32_t(states.size())) + ": " +
                     states[i].Loss);
        ProveNextStart(c, states[i].State);
        ++proved;
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "the journal of the start:\n" << Listing(model);
            return;
        }
    }
    testing::Test::RecordProperty("proved", proved);
}

} // namespace

class PowerLossSupplement : public testing::TestWithParam<int> {};
class PowerLossUpdate : public testing::TestWithParam<int> {};
class PowerLossReplay : public testing::TestWithParam<int> {};

TEST_P(PowerLossSupplement, EveryStateAPowerLossCanLeaveIsUndoneOrCompleted)
{
    CrashBench c(RunMode::Supplement, SmallSample());
    ProveLossesOfStart(c, c.Pristine, true, 20261213, GetParam());
}

TEST_P(PowerLossUpdate, EveryStateAPowerLossCanLeaveIsUndoneOrCompleted)
{
    CrashBench c(RunMode::Update, SmallSample());
    ProveLossesOfStart(c, c.Pristine, true, 20261214, GetParam());
}

namespace {

// The replay starts from a run killed just before its commit line.
void ProveLossesOfReplay(RunMode mode, unsigned seed, int share)
{
    CrashBench c(mode, SmallSample());
    DiskState broken;
    KillBeforeCommit(c, broken);
    if (!testing::Test::HasFatalFailure())
        ProveLossesOfStart(c, broken, false, seed, share);
}

} // namespace

TEST_P(PowerLossReplay, OfABrokenSupplementLeavesAStateTheNextStartRepeats)
{
    ProveLossesOfReplay(RunMode::Supplement, 20261215, GetParam());
}

TEST_P(PowerLossReplay, OfABrokenUpdateLeavesAStateTheNextStartRepeats)
{
    ProveLossesOfReplay(RunMode::Update, 20261216, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Share, PowerLossSupplement, testing::Range(0, Shares));
INSTANTIATE_TEST_SUITE_P(Share, PowerLossUpdate, testing::Range(0, Shares));
INSTANTIATE_TEST_SUITE_P(Share, PowerLossReplay, testing::Range(0, Shares));

namespace {

// The lines written to the recovery file, each with its journal record.
std::vector<std::pair<size_t, AnsiString>> RecoveryLines(const CrashBench& c, const PowerLossModel& model)
{
    std::vector<std::pair<size_t, AnsiString>> lines;
    for (size_t i = 0; i < model.Records(); ++i) {
        const JournalRecord& r = model.Journal()[i];
        if (r.Kind != "write" || AnsiUpperCase(r.Path) != AnsiUpperCase(c.B.Recovery()))
            continue;
        for (size_t at = 0; at < r.Data.size();) {
            const size_t end = std::min(r.Data.find("\r\n", at), r.Data.size());
            lines.emplace_back(i, r.Data.substr(at, end - at));
            at = end + 2;
        }
    }
    return lines;
}

} // namespace

// What each line relies on is on the disk when the line is written, so no
// loss can keep the line without it: the backup a "BF" line names, and every
// result of the run when the commit line is written.
class PowerLossOrder : public testing::TestWithParam<RunMode> {};

TEST_P(PowerLossOrder, ALineIsWrittenOnlyOnceWhatItReliesOnIsOnTheDisk)
{
    CrashBench c(GetParam(), SmallSample());
    const JournalledStart start = StartWithJournal(c, c.Pristine, true);
    const PowerLossModel model = ModelOf(c, c.Pristine, start);
    const AnsiString root = c.B.temp.Path();
    bool committed = false;
    for (const auto& [record, line] : RecoveryLines(c, model)) {
        SCOPED_TRACE("the line " + line);
        const DiskState harshest = StateOf(c, model.After(model.Harshest(record, false)));
        if (line.compare(0, 2, "BF") == 0) {
            const AnsiString backup = line.substr(line.find('|') + 1);
            ASSERT_EQ(backup.compare(0, root.size(), root), 0);
            EXPECT_EQ(harshest.Files.count(backup.substr(root.size())), 1u);
        } else if (line == "C") {
            committed = true;
            ASSERT_TRUE(GetParam() == RunMode::Supplement || harshest.NewFolder) << "no new folder";
            const FileTree& results = GetParam() == RunMode::Supplement ? harshest.Files : *harshest.NewFolder;
            const AnsiString folder = GetParam() == RunMode::Supplement ? "pkg\\" : "";
            for (const auto& [name, bytes] : GetParam() == RunMode::Supplement ? c.WantPackage : c.WantDest) {
                auto it = results.find(folder + name);
                EXPECT_TRUE(it != results.end() && it->second == bytes) << name;
            }
            if (GetParam() == RunMode::Update)
                EXPECT_EQ(harshest.Shortcut, start.After.Shortcut);
        }
    }
    EXPECT_TRUE(committed);
}

INSTANTIATE_TEST_SUITE_P(Modes, PowerLossOrder, testing::Values(RunMode::Supplement, RunMode::Update));
