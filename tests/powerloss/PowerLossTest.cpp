// Runs of the real program broken off by a power loss: the run's journal of
// the disk (QIR_DISK_JOURNAL) rebuilt into the states the model of
// PowerLossModel.h allows, just before each flush and each rename with
// write-through of a supplement, an update (its new folder on a second
// drive, the desktop on a third), the replay of a broken run, the replay of
// a supplement cut by a power loss in a line of its recovery file, and the
// replay of a broken supplement that restores a file held open by copy
// (there from the copy on just before every change): every unflushed write
// lost, or torn to scattered sectors with zeros between; the names of each
// drive cut as short as allowed or kept whole; and at random points with
// random losses (a fixed seed; QIR_POWERLOSS_RANDOM states per mode, 12 by
// default). Each state is started again and must come back as the package
// was or as the run leaves it, with nothing left behind; a state of a run
// that had returned from its commit must come back as the run leaves it.
// The states of a mode are shared out among shares that run side by side.
#include "CrashRun.h"
#include "HeldOpen.h"
#include "PowerLossModel.h"

#include "datafiles/Dnewcopy.h"

#include <algorithm>
#include <random>

namespace {

// Of each mode; tests/CMakeLists.txt gives each share a test.
constexpr int SupplementShares = 4;
constexpr int UpdateShares = 3;
constexpr int ReplayShares = 4;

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

// held: a file of base (full path) that another program keeps open while
// the start runs, shared for reading and writing but not for deleting.
JournalledStart StartWithJournal(const CrashBench& c, const DiskState& base, bool goOn, const AnsiString& held = "")
{
    c.Restore(base);
    const AnsiString file = c.FileBeside("disk.journal");
    DeleteFileW(ToWide(file).c_str());
    std::optional<HeldOpen> holder;
    if (!held.empty()) {
        holder.emplace(held, FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_TRUE(holder->Held()) << held;
    }
    const StartOutcome run = c.Start(goOn, {{"QIR_DISK_JOURNAL", file}});
    holder.reset();
    EXPECT_EQ(run.End, "OK") << Joined(run.Lines);
    EXPECT_TRUE(run.Unexpected.empty()) << Joined(run.Unexpected);
    JournalledStart start{ReadDiskJournal(file), c.Take()};
    DeleteFileW(ToWide(file).c_str());
    return start;
}

// The model of the start; the shortcut the system made (as the new copy
// that then takes the shortcut's name, or under that name itself) holds its
// bytes as the start left them.
PowerLossModel ModelOf(const CrashBench& c, const DiskState& base, const JournalledStart& start)
{
    std::map<AnsiString, AnsiString> shortcuts;
    if (start.After.Shortcut)
        for (const AnsiString& file : {NewCopyOf(c.LinkFile()), c.LinkFile()})
            shortcuts[file] = *start.After.Shortcut;
    return PowerLossModel(start.Journal, ImageOf(c, base), shortcuts);
}

// A state to prove, and what loss made it.
struct LossState {
    DiskState State;
    AnsiString Loss;
    bool Finished = false; // the run had returned from its commit
};

AnsiString Describe(const PowerLossModel& model, const PowerLoss& loss)
{
    const auto [least, most] = model.NameRange(loss.Point);
    AnsiString text = "a power loss before record " + UIntToStr(uint32_t(loss.Point));
    if (loss.Point < model.Records())
        text += " (" + model.Journal()[loss.Point].Kind + " " + model.Journal()[loss.Point].Path + ")";
    text += ", names kept " + Text(loss.Names) + " (" + Text(least) + " to " + Text(most) + ")";
    for (const auto& [file, kept] : loss.Kept)
        text += ", file " + UIntToStr(uint32_t(file)) + " keeps " + UIntToStr(uint32_t(kept));
    if (loss.TornFile)
        text += ", torn " + UIntToStr(uint32_t(*loss.TornFile)) + " at " + UIntToStr(uint32_t(loss.TornBytes));
    // Per unflushed change: whole (w), lost (-), its size alone (z), some
    // sectors with (S) or without (s) its size.
    for (const auto& [file, fates] : loss.Fates) {
        text += ", file " + UIntToStr(uint32_t(file)) + " ";
        for (const DataFate& f : fates)
            text += f.AllData ? (f.SizeKept ? 'w' : 'W')
                    : std::find(f.Sectors.begin(), f.Sectors.end(), true) != f.Sectors.end() ? (f.SizeKept ? 'S' : 's')
                    : f.SizeKept ? 'z'
                                 : '-';
    }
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

// The whole lines of the recovery file in the state (none without the
// file), as the replay reads them: a line with a zero byte was never
// written, nor was a last line without its end.
std::vector<AnsiString> RecoveryLinesIn(const CrashBench& c, const DiskState& state)
{
    std::vector<AnsiString> lines;
    auto it = state.Files.find(c.B.Recovery().substr(c.B.temp.Path().size()));
    if (it == state.Files.end())
        return lines;
    const AnsiString& text = it->second;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find_first_of("\r\n", at);
        if (end == AnsiString::npos)
            break;
        const AnsiString line = text.substr(at, end - at);
        if (line.find('\0') == AnsiString::npos)
            lines.push_back(line);
        at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

bool HasLine(const std::vector<AnsiString>& lines, const AnsiString& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// For each record that puts lines into the recovery file (a write to it, or
// a file with the lines put in its place), the lines it adds.
std::vector<std::pair<size_t, std::vector<AnsiString>>> LinesAdded(const CrashBench& c, const PowerLossModel& model)
{
    std::vector<std::pair<size_t, std::vector<AnsiString>>> added;
    std::vector<AnsiString> before = RecoveryLinesIn(c, StateOf(c, model.After(model.Intact(0))));
    for (size_t r = 0; r < model.Records(); ++r) {
        std::vector<AnsiString> now = RecoveryLinesIn(c, StateOf(c, model.After(model.Intact(r + 1))));
        std::vector<AnsiString> fresh;
        for (const AnsiString& line : now)
            if (!HasLine(before, line))
                fresh.push_back(line);
        if (!fresh.empty())
            added.emplace_back(r, fresh);
        before = std::move(now);
    }
    return added;
}

// The first point at which the run had returned from its commit: the
// record after the one that put the commit line into the recovery file was
// asked for. None when the journal has no commit line.
std::optional<size_t> FinishedFrom(const CrashBench& c, const PowerLossModel& model)
{
    for (const auto& [record, lines] : LinesAdded(c, model))
        if (HasLine(lines, "C"))
            return record + 2;
    return std::nullopt;
}

// The losses to prove: the harshest and the scattered ones just before each
// flush and each rename with write-through and at the end (or, from a
// record on, before every record), then random ones; states that came up
// before, and the state before the start, are left out (a state that came
// up both before and after the run finished must complete it; the state
// before the start after the run finished is proved too, and fails).
std::vector<LossState> LossStates(const CrashBench& c, const PowerLossModel& model, const DiskState& base,
                                  unsigned seed, std::optional<size_t> everyFrom = std::nullopt)
{
    std::vector<PowerLoss> losses;
    std::vector<size_t> points;
    if (everyFrom)
        for (size_t point = *everyFrom; point < model.Records(); ++point)
            points.push_back(point);
    else
        points = model.WaitPoints();
    points.push_back(model.Records());
    for (size_t point : points)
        for (bool keepNames : {false, true}) {
            losses.push_back(model.Harshest(point, keepNames));
            losses.push_back(model.Scattered(point, keepNames));
        }
    std::mt19937 random(seed);
    for (int i = 0; i < RandomStates(); ++i)
        losses.push_back(
            model.Random(std::uniform_int_distribution<size_t>(everyFrom.value_or(0), model.Records())(random), random));
    const std::optional<size_t> finished = FinishedFrom(c, model);
    std::map<AnsiString, size_t> seen{{Fingerprint(base), SIZE_MAX}};
    std::vector<LossState> states;
    for (const PowerLoss& loss : losses) {
        DiskState state = StateOf(c, model.After(loss));
        const bool done = finished && loss.Point >= *finished;
        auto [it, added] = seen.emplace(Fingerprint(state), states.size());
        if (added) {
            states.push_back({std::move(state), Describe(model, loss), done});
        } else if (done && it->second == SIZE_MAX) {
            it->second = states.size();
            states.push_back({std::move(state), Describe(model, loss), done});
        } else if (done && !states[it->second].Finished) {
            states[it->second].Finished = true;
            states[it->second].Loss += "; also " + Describe(model, loss);
        }
    }
    return states;
}

// The record that makes the file at path anew for a copy into it (the
// next one writes it), if any.
std::optional<size_t> CopyOnto(const PowerLossModel& model, const AnsiString& path)
{
    const std::vector<JournalRecord>& journal = model.Journal();
    for (size_t r = 0; r + 1 < journal.size(); ++r)
        if (journal[r].Kind == "create" && AnsiUpperCase(journal[r].Path) == AnsiUpperCase(path) &&
            journal[r + 1].Kind == "write" && AnsiUpperCase(journal[r + 1].Path) == AnsiUpperCase(path))
            return r;
    return std::nullopt;
}

// The proof of this share's states of a start from base (with held kept
// open while the start runs, as StartWithJournal says; the next starts find
// it closed).
void ProveLossesOfStart(const CrashBench& c, const DiskState& base, bool goOn, unsigned seed, int share, int shares,
                        const AnsiString& held = "")
{
    const JournalledStart start = StartWithJournal(c, base, goOn, held);
    const PowerLossModel model = ModelOf(c, base, start);
    ASSERT_FALSE(model.FlushPoints().empty());
    // With a file held, the losses begin at its copy: before it the start
    // is the one that holds nothing, which its own proof covers.
    std::optional<size_t> copy;
    if (!held.empty()) {
        copy = CopyOnto(model, held);
        ASSERT_TRUE(copy) << "no copy onto " << held << ":\n" << Listing(model);
    }
    // The journal replayed whole is the disk the start left.
    ASSERT_TRUE(SameState(StateOf(c, model.After(model.Intact(model.Records()))), start.After));
    const std::vector<LossState> states = LossStates(c, model, base, seed, copy);
    testing::Test::RecordProperty("flushes", int(model.FlushPoints().size()));
    testing::Test::RecordProperty("waits", int(model.WaitPoints().size()));
    testing::Test::RecordProperty("states", int(states.size()));
    int proved = 0;
    for (size_t i = size_t(share); i < states.size(); i += size_t(shares)) {
        SCOPED_TRACE("state " + UIntToStr(uint32_t(i)) + " of " + UIntToStr(uint32_t(states.size())) + ": " +
                     states[i].Loss + (states[i].Finished ? " (the run had finished)" : ""));
        ProveNextStart(c, states[i].State, states[i].Finished);
        ++proved;
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "the journal of the start:\n" << Listing(model);
            return;
        }
    }
    testing::Test::RecordProperty("proved", proved);
}

} // namespace

namespace {

// An update's new folder lies on a second drive, so that the proofs see
// what each drive keeps of its own changes of names: the package's drive
// keeps the recovery file's, the second the new folder's.
AnsiString NewFolderDrive(RunMode mode)
{
    if (mode != RunMode::Update)
        return {};
    const AnsiString drive = SecondDrive();
    EXPECT_TRUE(!drive.empty() && DirectoryExists(drive))
        << "no second drive (QIR_SECOND_DRIVE, which scripts/test.sh maps)";
    return drive;
}

// And the desktop on a third, as on a machine whose packages lie apart
// from the system's drive: the shortcut's own changes of names are kept by
// nothing of the package's drive (the commit line's rename) nor of the new
// folder's (its configuration's rename).
void ExpectDesktopOnADriveOfItsOwn(const CrashBench& c)
{
    if (c.Mode != RunMode::Update)
        return;
    const AnsiString desktop = VolumeOf(c.LinkFile());
    EXPECT_TRUE(!desktop.empty() && desktop != VolumeOf(c.B.pkg) && desktop != VolumeOf(c.Dest))
        << "the desktop " << c.LinkFile() << " shares a drive with the package or the new folder "
        << "(scripts/test.sh puts it on a drive of its own)";
}

// A supplement's recovery file spans several sectors, with lines across
// their boundaries; an update's holds a few short lines whatever the
// package.
Sample SampleOf(RunMode mode) { return mode == RunMode::Supplement ? SectorSample() : SmallSample(); }

} // namespace

class PowerLossSupplement : public testing::TestWithParam<int> {};
class PowerLossUpdate : public testing::TestWithParam<int> {};
class PowerLossReplay : public testing::TestWithParam<int> {};

TEST_P(PowerLossSupplement, EveryStateAPowerLossCanLeaveIsUndoneOrCompleted)
{
    CrashBench c(RunMode::Supplement, SampleOf(RunMode::Supplement));
    ProveLossesOfStart(c, c.Pristine, true, 20261213, GetParam(), SupplementShares);
}

TEST_P(PowerLossUpdate, EveryStateAPowerLossCanLeaveIsUndoneOrCompleted)
{
    CrashBench c(RunMode::Update, SampleOf(RunMode::Update), NewFolderDrive(RunMode::Update));
    ExpectDesktopOnADriveOfItsOwn(c);
    ProveLossesOfStart(c, c.Pristine, true, 20261214, GetParam(), UpdateShares);
}

namespace {

// The replay starts from a run killed just before its commit line.
void ProveLossesOfReplay(RunMode mode, unsigned seed, int share)
{
    CrashBench c(mode, SampleOf(mode), NewFolderDrive(mode));
    ExpectDesktopOnADriveOfItsOwn(c);
    DiskState broken;
    KillBeforeCommit(c, broken);
    if (!testing::Test::HasFatalFailure())
        ProveLossesOfStart(c, broken, false, seed, share, ReplayShares);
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

// A file of the package held open by another program that shares it for
// reading and writing but not for deleting: Windows refuses to rename the
// backup onto it, and the replay copies the backup's bytes into it instead
// (and flushes them before its "R" line, after which the backup goes).
TEST_P(PowerLossReplay, OfASupplementWhoseTargetIsHeldOpenRestoresByCopyAndLeavesAStateTheNextStartRepeats)
{
    CrashBench c(RunMode::Supplement, SmallSample());
    DiskState broken;
    KillBeforeCommit(c, broken);
    if (!testing::Test::HasFatalFailure())
        ProveLossesOfStart(c, broken, false, 20261218, GetParam(), ReplayShares, c.B.pkg + "DOC\\readme.txt");
}

namespace {

// A supplement broken off by a power loss in the middle of a line of its
// recovery file that crosses a sector's boundary: the line's first sectors
// on the disk, zeros in place of the rest (the file kept its new size).
// The replay closes the cut line before it adds its own, so that a state
// after it holds a line with zeros in it and a line end.
void TearALineAcrossASector(const CrashBench& c, DiskState& torn)
{
    const JournalledStart start = StartWithJournal(c, c.Pristine, true);
    const PowerLossModel model = ModelOf(c, c.Pristine, start);
    std::optional<size_t> across;
    for (size_t r = 0; r < model.Records(); ++r) {
        const JournalRecord& j = model.Journal()[r];
        if (j.Kind == "write" && AnsiUpperCase(j.Path) == AnsiUpperCase(c.B.Recovery()) && !j.Data.empty() &&
            j.Offset / SectorSize != (j.Offset + int64_t(j.Data.size()) - 1) / SectorSize)
            across = r;
    }
    ASSERT_TRUE(across) << "no line of the recovery file crosses a sector's boundary:\n" << Listing(model);
    torn = StateOf(c, model.After(model.HarshestTearing(*across)));
    auto file = torn.Files.find(c.B.Recovery().substr(c.B.temp.Path().size()));
    ASSERT_TRUE(file != torn.Files.end() && !file->second.empty() && file->second.back() == '\0')
        << "the line is not cut";
}

} // namespace

TEST_P(PowerLossReplay, OfASupplementCutInALineAcrossASectorLeavesAStateTheNextStartRepeats)
{
    CrashBench c(RunMode::Supplement, SampleOf(RunMode::Supplement));
    DiskState torn;
    TearALineAcrossASector(c, torn);
    if (!testing::Test::HasFatalFailure())
        ProveLossesOfStart(c, torn, false, 20261217, GetParam(), ReplayShares);
}

INSTANTIATE_TEST_SUITE_P(Share, PowerLossSupplement, testing::Range(0, SupplementShares));
INSTANTIATE_TEST_SUITE_P(Share, PowerLossUpdate, testing::Range(0, UpdateShares));
INSTANTIATE_TEST_SUITE_P(Share, PowerLossReplay, testing::Range(0, ReplayShares));

namespace {

AnsiString Upper(const AnsiString& path) { return AnsiUpperCase(WithoutBackslash(path)); }

// The path relative to the test's folder, as a DiskState keys it.
AnsiString Relative(const CrashBench& c, const AnsiString& path)
{
    const AnsiString root = c.B.temp.Path();
    return AnsiUpperCase(path.substr(0, root.size())) == AnsiUpperCase(root) ? path.substr(root.size()) : path;
}

// The record of the first change of names that makes path (ends in "\\"
// for a folder: the folder or anything in it), or that removes the folder
// (removal), after from.
std::optional<size_t> FirstChangeOf(const PowerLossModel& model, const AnsiString& path, bool removal, size_t from)
{
    const AnsiString key = Upper(path);
    const bool folder = !path.empty() && path.back() == '\\';
    for (size_t r = from; r < model.Records(); ++r) {
        const JournalRecord& j = model.Journal()[r];
        AnsiString made;
        if (removal)
            made = j.Kind == "rmdir" ? j.Path : AnsiString();
        else if (j.Kind == "create" || j.Kind == "mkdir" || j.Kind == "shortcut" || j.Kind == "link")
            made = j.Path;
        else if (j.Kind == "rename" || j.Kind == "rename-through" || j.Kind == "copy")
            made = j.Other;
        const AnsiString madeKey = Upper(made);
        if (!made.empty() && (madeKey == key || (folder && madeKey.compare(0, key.size() + 1, key + "\\") == 0)))
            return r;
    }
    return std::nullopt;
}

// Changes that delete, rename, replace or rewrite the file at path.
bool Destroys(const JournalRecord& j, const AnsiString& key)
{
    if (j.Kind == "delete" || j.Kind == "create" || j.Kind == "write" || j.Kind == "size" || j.Kind == "shortcut")
        return Upper(j.Path) == key;
    if (j.Kind == "rename" || j.Kind == "rename-through")
        return Upper(j.Path) == key || Upper(j.Other) == key;
    if (j.Kind == "copy")
        return Upper(j.Other) == key;
    return false;
}

struct OrderCase {
    RunMode Mode;
    bool Replay; // the replay of a run killed before its commit, else a run from the package as installed
    const char* Held = ""; // a package file held open while the replay runs, which it restores by copy
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << (c.Mode == RunMode::Supplement ? "supplement" : "update") << (c.Replay ? ", replay" : "")
        << (*c.Held ? ", held " : "") << c.Held;
}

} // namespace

// What each line relies on is on the disk wherever the line is: a "BF" line
// only with its backup holding the target's bytes, the commit line "C" only
// with every result of the run, the rollback line "R" only with the package
// as it was. And a line is on the disk before the change it covers: an "F"
// line before its file is made, a "D" line before its folder, an "L" line
// before the shortcut, a "BD" line before its folder is removed, and a "BF"
// line (with its backup) before its target is deleted, renamed, replaced or
// written. Each in the harshest state the model allows in which the record
// that adds the line, or makes the change, is on the disk.
class PowerLossOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(PowerLossOrder, ALineIsOnTheDiskOnlyWithWhatItReliesOnAndBeforeTheChangeItCovers)
{
    const OrderCase& order = GetParam();
    CrashBench c(order.Mode, SampleOf(order.Mode), NewFolderDrive(order.Mode));
    ExpectDesktopOnADriveOfItsOwn(c);
    DiskState base = c.Pristine;
    if (order.Replay) {
        KillBeforeCommit(c, base);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
    }
    const AnsiString held = *order.Held ? c.B.pkg + order.Held : "";
    const JournalledStart start = StartWithJournal(c, base, !order.Replay, held);
    const PowerLossModel model = ModelOf(c, base, start);
    if (!held.empty()) {
        ASSERT_TRUE(CopyOnto(model, held)) << "no copy onto " << held << ":\n" << Listing(model);
    }
    auto keeping = [&](size_t record) { return StateOf(c, model.After(model.HarshestKeeping(record))); };
    SCOPED_TRACE("the journal of the start:\n" + Listing(model));
    std::set<AnsiString> kinds;
    for (const auto& [record, lines] : LinesAdded(c, model)) {
        const DiskState state = keeping(record);
        const std::vector<AnsiString> onDisk = RecoveryLinesIn(c, state);
        for (const AnsiString& line : lines) {
            SCOPED_TRACE("the line " + line + ", added by record " + UIntToStr(uint32_t(record)));
            ASSERT_TRUE(HasLine(onDisk, line));
            const AnsiString kind = line.compare(0, 2, "BF") == 0 || line.compare(0, 2, "BD") == 0 ? line.substr(0, 2)
                                                                                                     : line.substr(0, 1);
            kinds.insert(kind);
            const AnsiString text = line.substr(kind.size());
            if (kind == "BF") {
                const AnsiString target = Relative(c, text.substr(0, text.find('|')));
                const AnsiString backup = Relative(c, text.substr(text.find('|') + 1));
                auto it = state.Files.find(backup);
                auto original = base.Files.find(target);
                ASSERT_TRUE(original != base.Files.end()) << "no such file before the run";
                ASSERT_TRUE(it != state.Files.end()) << "no backup";
                EXPECT_EQ(it->second, original->second) << "the backup's bytes";
            } else if (kind == "C") {
                ASSERT_TRUE(order.Mode == RunMode::Supplement || state.NewFolder) << "no new folder";
                const bool supplement = order.Mode == RunMode::Supplement;
                const FileTree& results = supplement ? state.Files : *state.NewFolder;
                for (const auto& [name, bytes] : supplement ? c.WantPackage : c.WantDest) {
                    auto it = results.find((supplement ? "pkg\\" : "") + name);
                    EXPECT_TRUE(it != results.end() && it->second == bytes) << name;
                }
                if (!supplement) {
                    EXPECT_EQ(state.Shortcut, start.After.Shortcut);
                }
            } else if (kind == "R") {
                for (const auto& [name, bytes] : c.Pristine.Files) {
                    auto it = state.Files.find(name);
                    EXPECT_TRUE(it != state.Files.end() && it->second == bytes) << name;
                }
            } else if (Upper(text) != Upper(c.B.Backup())) {
                // (The backup folder is made before its line: the clean-up
                // removes it whether or not the line was written.)
                const AnsiString named = kind == "L" ? c.LinkFile() : text;
                const std::optional<size_t> change = FirstChangeOf(model, named, kind == "BD", 0);
                if (!change)
                    continue;
                ASSERT_GT(*change, record) << "made before its line";
                EXPECT_TRUE(HasLine(RecoveryLinesIn(c, keeping(*change)), line))
                    << "record " << *change << " made it without the line on the disk";
            }
        }
    }
    // Before the first change that destroys an original of the package,
    // its "BF" line and its backup are on the disk.
    const AnsiString root = c.B.temp.Path();
    for (const auto& [name, bytes] : order.Replay ? FileTree{} : c.Pristine.Files) {
        const AnsiString key = Upper(root + name);
        for (size_t r = 0; r < model.Records(); ++r) {
            if (!Destroys(model.Journal()[r], key))
                continue;
            SCOPED_TRACE("record " + UIntToStr(uint32_t(r)) + " changes " + name);
            const DiskState state = keeping(r);
            bool backed = false;
            for (const AnsiString& line : RecoveryLinesIn(c, state)) {
                if (line.compare(0, 2, "BF") != 0 || Upper(line.substr(2, line.find('|') - 2)) != key)
                    continue;
                auto it = state.Files.find(Relative(c, line.substr(line.find('|') + 1)));
                backed = backed || (it != state.Files.end() && it->second == bytes);
            }
            EXPECT_TRUE(backed) << "no line with its backup on the disk";
            break;
        }
    }
    // The lines these runs write.
    const std::set<AnsiString> want = order.Replay ? std::set<AnsiString>{"R"}
                                      : order.Mode == RunMode::Supplement
                                          ? std::set<AnsiString>{"BF", "F", "D", "C"}
                                          : std::set<AnsiString>{"D", "L", "C"};
    EXPECT_EQ(kinds, want);
}

INSTANTIATE_TEST_SUITE_P(Runs, PowerLossOrder,
                         testing::Values(OrderCase{RunMode::Supplement, false}, OrderCase{RunMode::Update, false},
                                         OrderCase{RunMode::Supplement, true}, OrderCase{RunMode::Update, true},
                                         OrderCase{RunMode::Supplement, true, "DOC\\readme.txt"}));
