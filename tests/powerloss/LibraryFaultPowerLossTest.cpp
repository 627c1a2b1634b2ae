// A power loss after a refused change. Each call of the table
// (LibraryCalls.h) on the composite file opened for it runs with its changes
// to the disk (a write, a flush, a cut) refused one at a time, as in
// LibraryWriteFaultTest.cpp, alone and together with the first cut after it,
// and so do writer A's where two writers share the file, in the rows of
// TwoWriterRows.h whose B runs in this process; the journal of the disk is on
// (rtl/ChangeHook.h). At every step from the refusal to the end (just before
// each record of the journal, and after the last), the states the model
// allows (PowerLossModel.h: the harshest and the scattered with the names cut
// short or kept, nothing lost, and each unflushed change lost alone) are
// laid on the disk and opened again as its next user would: each must read
// as the answers given so far say. A call that returned is on the disk, and
// one that raised is not; only a call under way may read either way, and a
// call whose error says its change stands (MsgChangeStands), until its
// writer's next call or closing that returned has made it: the block's
// flush was refused, so a power loss may take the block away.
#include "FolderImage.h"
#include "LibraryCalls.h"
#include "PowerLossModel.h"
#include "TwoWriterRows.h"
#include "WriterSteps.h"

#include "../support/Scopes.h"
#include "../support/WriteFaults.h"
#include "datafiles/Dwfile.h"
#include "messages/Zmsg.h"
#include "rtl/ChangeHook.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

// The journal's marks: a call's answer, the file's closing, and a change
// the test's disk refused, where it would have been.
const char* const AnswerMark = "answer";
const char* const ClosedMark = "closed";
const char* const RefusalMark = "refused";

using Fault = std::function<bool(const SFile&, SFileCall)>;

// Marks each change the test's disk refuses where it would have been.
class MarkedRefusals {
public:
    MarkedRefusals() : seam_(SFileFault, Marking(SFileFault)) {}

private:
    static Fault Marking(Fault refuses)
    {
        return [refuses](const SFile& file, SFileCall call) {
            if (!refuses || !refuses(file, call))
                return false;
            MarkDiskJournal(RefusalMark);
            return true;
        };
    }
    SeamScope<Fault> seam_;
};

// A play of calls with the journal on: what a power loss can leave at each
// point of it.
struct Played {
    PowerLossModel Model;
    std::vector<size_t> Answers; // the point just after each answer's mark
    size_t Refusal;              // the point of the first refusal; none: the journal's end
    size_t Closed;               // the point just after the closing's mark; none: past the end
};

Played Journaled(const TempFolder& dir, const std::function<void()>& play)
{
    const DiskImage before = ImageOf(dir);
    TempFolder work;
    const AnsiString journal = work / "disk.journal";
    SetDiskJournal(journal);
    try {
        play();
    } catch (...) {
        SetDiskJournal("");
        throw;
    }
    SetDiskJournal("");
    Played p{PowerLossModel(ReadDiskJournal(journal), before), {}, 0, 0};
    const std::vector<JournalRecord>& records = p.Model.Journal();
    p.Refusal = records.size();
    p.Closed = records.size() + 1;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].Kind == "mark" && records[i].Path == ClosedMark)
            p.Closed = i + 1;
    for (size_t i = records.size(); i-- > 0;)
        if (records[i].Kind == "mark" && records[i].Path == RefusalMark)
            p.Refusal = i + 1;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].Kind == "mark" && records[i].Path == AnswerMark)
            p.Answers.push_back(i + 1);
    return p;
}

// The answers given before a point.
size_t AnswersBefore(const Played& p, size_t point)
{
    size_t n = 0;
    while (n < p.Answers.size() && p.Answers[n] <= point)
        ++n;
    return n;
}

// Every watched file of a disk as its next user reads it, each disk laid
// and opened once, every other one through a read-only opening.
class Readings {
public:
    Readings(const TempFolder& dir, std::vector<Watched> files) : dir_(dir), files_(std::move(files)) {}
    const AnsiString& Of(const DiskImage& image)
    {
        AnsiString print;
        for (const auto& [name, bytes] : image.Files)
            print += name + "\n" + UIntToStr(bytes.size()) + "\n" + bytes;
        auto found = seen_.find(print);
        if (found == seen_.end()) {
            Lay(dir_, image);
            found = seen_.emplace(print, Observe(dir_, files_, seen_.size() % 2 == 1)).first;
        }
        return found->second;
    }
    // As nothing lost leaves it at the point.
    const AnsiString& At(const PowerLossModel& model, size_t point) { return Of(model.After(model.Intact(point))); }
    size_t Disks() const { return seen_.size(); }

private:
    const TempFolder& dir_;
    std::vector<Watched> files_;
    std::map<AnsiString, AnsiString> seen_;
};

// Every state the model allows at every point from the refusal on must
// read as one of allowed(point) does. Returns the states tried.
int ProveFromTheRefusal(const Played& p, Readings& readings,
                        const std::function<std::vector<AnsiString>(size_t)>& allowed, const AnsiString& at)
{
    const PowerLossModel& m = p.Model;
    int tried = 0;
    for (size_t point = p.Refusal; point <= m.Records(); ++point) {
        std::vector<PowerLoss> losses = m.EachLostAlone(point);
        for (bool keepNames : {false, true}) {
            losses.push_back(m.Harshest(point, keepNames));
            losses.push_back(m.Scattered(point, keepNames));
        }
        losses.push_back(m.Intact(point));
        const std::vector<AnsiString> expected = allowed(point);
        for (const PowerLoss& loss : losses) {
            const AnsiString& got = readings.Of(m.After(loss));
            ++tried;
            if (std::find(expected.begin(), expected.end(), got) != expected.end())
                continue;
            AnsiString text;
            for (const AnsiString& e : expected)
                text += (text.empty() ? "" : "or:\n") + e;
            ADD_FAILURE() << at << ": a power loss before record " << point << " of " << m.Records()
                          << (point < m.Records() ? " (" + m.Journal()[point].Kind + ")" : AnsiString()) << ", after "
                          << AnswersBefore(p, point) << " answers, reads\n"
                          << got << "allowed:\n"
                          << text;
            return tried;
        }
    }
    return tried;
}

// --- the calls of the table ---

// Marks each call's return.
class AnswerMarks : public Marks {
public:
    void Returned() override
    {
        ++Count;
        MarkDiskJournal(AnswerMark);
    }
    int Count = 0;
};

class LibraryFaultPowerLoss : public testing::TestWithParam<LibraryCase> {};

std::vector<LibraryCase> CallsOnTheOpenFile()
{
    std::vector<LibraryCase> cases;
    for (const LibraryCase& c : LibraryCases())
        if (c.Call)
            cases.push_back(c);
    return cases;
}

} // namespace

TEST_P(LibraryFaultPowerLoss, AfterARefusedChangeEveryStateReadsAsTheAnswersSay)
{
    const LibraryCase& c = GetParam();
    // Without a fault: the file after each return, and the changes to refuse.
    TempFolder cleanDir;
    c.Lay(cleanDir);
    int changes = 0;
    AnswerMarks cleanMarks;
    const Played clean = Journaled(cleanDir, [&] {
        WFile file(cleanDir / DataFile);
        WriteFaults count = WriteFaults::OnDisk(cleanDir.Path(), 0);
        c.Call(cleanDir, file, cleanMarks);
        changes = count.Count();
        file.WClose();
    });
    ASSERT_GT(changes, 0);
    Readings cleanReadings(cleanDir, c.Files);
    std::vector<AnsiString> after{cleanReadings.At(clean.Model, 0)};
    for (size_t point : clean.Answers)
        after.push_back(cleanReadings.At(clean.Model, point));
    const size_t calls = clean.Answers.size();

    TempFolder dir;
    Readings readings(dir, c.Files);
    int states = 0, stood = 0;
    for (WriteFaults::Then then : {WriteFaults::Then::Nothing, WriteFaults::Then::CutToo}) {
        for (int failAt = 1; failAt <= changes && !HasFailure(); ++failAt) {
            Lay(dir, DiskImage{});
            c.Lay(dir);
            AnswerMarks marks;
            int raised = -1; // the message number of the call that raised
            const Played p = Journaled(dir, [&] {
                WFile file(dir / DataFile);
                {
                    WriteFaults fault = WriteFaults::OnDisk(dir.Path(), failAt, then);
                    MarkedRefusals marked;
                    try {
                        c.Call(dir, file, marks);
                    } catch (const Exception& e) {
                        raised = e.HelpContext;
                        MarkDiskJournal(AnswerMark);
                    }
                }
                if (file.CreatNum != EmptyAdr)
                    file.WClose_file(file.CreatNum, false);
                file.WClose();
                MarkDiskJournal(ClosedMark);
            });
            ASSERT_LT(p.Refusal, p.Model.Records()) << "change " << failAt << " was not refused";
            const size_t returned = size_t(marks.Count);
            const bool stands = raised == MsgChangeStands;
            stood += stands;
            states += ProveFromTheRefusal(
                p, readings,
                [&](size_t point) -> std::vector<AnsiString> {
                    const size_t answered = AnswersBefore(p, point);
                    if (raised >= 0 && answered > returned) {
                        if (stands && point < p.Closed)
                            return {after[returned], after[returned + 1]};
                        return {after[returned + (stands ? 1 : 0)]};
                    }
                    if (answered == calls)
                        return {after[calls]};
                    return {after[answered], after[answered + 1]};
                },
                "change " + IntToStr(failAt) + " of " + IntToStr(changes) +
                    (then == WriteFaults::Then::CutToo ? " and the first cut after it" : "") + " refused (" +
                    IntToStr(int(returned)) + " calls returned" +
                    (raised < 0 ? AnsiString(")") : ", the next raised " + IntToStr(raised) + ")"));
        }
    }
    testing::Test::RecordProperty("changes", changes);
    testing::Test::RecordProperty("states", states);
    testing::Test::RecordProperty("stood", stood);
    testing::Test::RecordProperty("disks", int(readings.Disks()));
}

INSTANTIATE_TEST_SUITE_P(Calls, LibraryFaultPowerLoss, testing::ValuesIn(CallsOnTheOpenFile()), CaseName);

// --- two writers ---

namespace {

// The two-writer rows with B in this process.
std::vector<TwoWriters> RowsHere()
{
    std::vector<TwoWriters> rows;
    for (const TwoWriters& row : TwoWriterRows())
        if (!row.BElsewhere)
            rows.push_back(row);
    return rows;
}

const std::vector<Watched> TheDataFile{{DataFile, Form::Composite}};

// The row's steps, those in skipped left out, with A's change failAt refused
// (0: none), each answer marked in the journal. Returns the answers (empty:
// returned); changes gets A's changes counted.
std::vector<AnsiString> PlaySteps(const TwoWriters& row, const TempFolder& dir, const std::set<size_t>& skipped,
                                  int failAt, int* changes = nullptr)
{
    const AnsiString name = dir / DataFile;
    WriterSteps a, b;
    std::unique_ptr<WriteFaults> faults;
    std::unique_ptr<MarkedRefusals> marked;
    std::vector<AnsiString> answers;
    const std::vector<WriterStep> steps = StepsOf(row.Steps);
    for (size_t i = 0; i < steps.size(); ++i) {
        const WriterStep& s = steps[i];
        const AnsiString call = s.Call == "open" ? "open " + name : s.Call;
        answers.push_back(skipped.count(i) ? AnsiString() : (s.ByA ? a : b).Do(call));
        MarkDiskJournal(AnswerMark);
        if (s.ByA && call.compare(0, 4, "open") == 0 && a.File()) {
            WFile* object = a.File();
            faults.reset(new WriteFaults(WriteFaults::OfFiles(
                [object](const SFile& f) { return &f == object->File.get() || &f == object->TmpFile.get(); }, failAt,
                row.CutFailsToo ? WriteFaults::Then::CutToo : WriteFaults::Then::Nothing)));
            marked = std::make_unique<MarkedRefusals>();
        }
        if (s.ByA && call == "close" && faults) {
            if (changes)
                *changes = faults->Count();
            marked.reset();
            faults.reset();
        }
    }
    return answers;
}

class LibraryFaultPowerLossWriters : public testing::TestWithParam<TwoWriters> {};

} // namespace

TEST_P(LibraryFaultPowerLossWriters, AfterARefusalOfOneWriterEveryStateReadsAsTheAnswersSay)
{
    const TwoWriters& row = GetParam();
    const std::vector<WriterStep> rowSteps = StepsOf(row.Steps);
    const size_t steps = rowSteps.size();
    // Without a fault, A's calls in skipped left out: the file after each step.
    std::map<std::set<size_t>, std::vector<AnsiString>> references;
    int changes = 0;
    auto reference = [&](const std::set<size_t>& skipped) -> const std::vector<AnsiString>& {
        auto found = references.find(skipped);
        if (found != references.end())
            return found->second;
        TempFolder dir;
        LayComposite(dir);
        std::vector<AnsiString> answers;
        const Played p =
            Journaled(dir, [&] { answers = PlaySteps(row, dir, skipped, 0, skipped.empty() ? &changes : nullptr); });
        for (const AnsiString& answer : answers)
            EXPECT_EQ(answer, "") << "with no fault";
        Readings readings(dir, TheDataFile);
        std::vector<AnsiString> after{readings.At(p.Model, 0)};
        for (size_t point : p.Answers)
            after.push_back(readings.At(p.Model, point));
        return references.emplace(skipped, after).first->second;
    };
    reference({});
    ASSERT_GT(changes, 0);

    TempFolder dir;
    Readings readings(dir, TheDataFile);
    int states = 0, stood = 0;
    for (int failAt = 1; failAt <= changes; ++failAt) {
        Lay(dir, DiskImage{});
        LayComposite(dir);
        std::vector<AnsiString> answers;
        const Played p = Journaled(dir, [&] { answers = PlaySteps(row, dir, {}, failAt); });
        ASSERT_LT(p.Refusal, p.Model.Records()) << "A's change " << failAt << " was not refused";
        // A's calls that raised: those that made nothing, and those whose
        // change stands, each with the step whose answer says it is made
        // for certain (A's next call or closing that returned).
        std::set<size_t> raised;
        std::map<size_t, size_t> stand;
        AnsiString transcript;
        for (size_t i = 0; i < steps; ++i) {
            if (rowSteps[i].ByA && ChangesTheFile(rowSteps[i].Call) && !answers[i].empty()) {
                if (!AnswerMadeTheCall(answers[i])) {
                    raised.insert(i);
                } else {
                    size_t made = i + 1;
                    while (made < steps && !(rowSteps[made].ByA && answers[made].empty() &&
                                             (ChangesTheFile(rowSteps[made].Call) || rowSteps[made].Call == "close")))
                        ++made;
                    stand[i] = made;
                }
            }
            transcript += AnsiString(rowSteps[i].ByA ? "A " : "B ") + rowSteps[i].Call +
                          (answers[i].empty() ? AnsiString() : ": " + answers[i]) + "\n";
        }
        stood += int(stand.size());
        states += ProveFromTheRefusal(
            p, readings,
            [&](size_t point) -> std::vector<AnsiString> {
                const size_t answered = AnswersBefore(p, point);
                std::set<size_t> before;
                for (size_t i : raised)
                    if (i < answered)
                        before.insert(i);
                // A change that stands but may not be on the disk yet: the
                // file reads with it or without it.
                std::vector<size_t> unsure;
                for (const auto& [i, made] : stand)
                    if (i < answered && made >= answered)
                        unsure.push_back(i);
                std::vector<AnsiString> allowed;
                for (size_t subset = 0; subset < (size_t(1) << unsure.size()); ++subset) {
                    std::set<size_t> skipped = before;
                    for (size_t k = 0; k < unsure.size(); ++k)
                        if (subset & (size_t(1) << k))
                            skipped.insert(unsure[k]);
                    const std::vector<AnsiString>& after = reference(skipped);
                    allowed.push_back(after[answered]);
                    if (answered < steps)
                        allowed.push_back(after[answered + 1]);
                }
                return allowed;
            },
            "A's change " + IntToStr(failAt) + " of " + IntToStr(changes) + " refused:\n" + transcript);
        if (HasFailure())
            break;
    }
    testing::Test::RecordProperty("changes", changes);
    testing::Test::RecordProperty("states", states);
    testing::Test::RecordProperty("stood", stood);
    testing::Test::RecordProperty("disks", int(readings.Disks()));
}

INSTANTIATE_TEST_SUITE_P(Writers, LibraryFaultPowerLossWriters, testing::ValuesIn(RowsHere()),
                         [](const testing::TestParamInfo<TwoWriters>& info) { return TestNameOf(info.param.What); });
