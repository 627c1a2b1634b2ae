// Two writers on one record file, both opened shared (access 2), as two
// parts of one program or as two programs: writer A's changes to the disk
// (writes, flushes, cuts, through its own handles only) fail one at a time
// while writer B opens, commits or appends; then either closes first, and
// the file is opened anew. Nothing B's calls made is lost and every logical
// file reads to its end record; A's calls that returned are on the disk,
// and so are those that raised MsgChangeStands (the cut that would take
// back a failed call failed too: its whole block stays at the file's end,
// and whoever opens or re-reads the file next makes it); a call of A's
// that raised any other error is not.
//
// Two shared writers that never re-read the header write over each other's:
// that is the format's own rule. So a writer opened before the other's call
// re-reads the header before a call of its own, or only closes.
#include "LibraryCalls.h"
#include "SecondWriter.h"
#include "TwoWriterRows.h"
#include "WriterSteps.h"

#include "../support/WriteFaults.h"
#include "datafiles/Dwfile.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace {

bool StartsWith(const AnsiString& s, const char* word) { return s.compare(0, strlen(word), word) == 0; }

// What one run of a row did.
struct Played {
    std::vector<AnsiString> Answers; // per step: empty, what it raised, or "skipped"
    std::vector<int> Faulted;        // per step: A's changes that failed in it
    int Changes = 0;                 // A's changes to the disk, counted
    AnsiString Disk;                 // as the next opening reads the file

    AnsiString Transcript(const std::vector<WriterStep>& steps) const
    {
        AnsiString text;
        for (size_t i = 0; i < steps.size(); ++i) {
            text += AnsiString(steps[i].ByA ? "A " : "B ") + steps[i].Call;
            if (Faulted[i])
                text += Faulted[i] > 1 ? " (changes failed)" : " (a change failed)";
            if (!Answers[i].empty())
                text += ": " + Answers[i];
            text += "\n";
        }
        return text;
    }
};

// The row's steps with A's change failAt failing (0: none), the steps in
// skipped left out, B in another process when elsewhere is given.
Played Play(const TwoWriters& row, int failAt, const std::set<size_t>& skipped, SecondWriter* elsewhere)
{
    const std::vector<WriterStep> steps = StepsOf(row.Steps);
    TempFolder dir;
    LayComposite(dir);
    const AnsiString name = dir / DataFile;
    WriterSteps a, b;
    std::unique_ptr<WriteFaults> faults;
    Played p;
    for (size_t i = 0; i < steps.size(); ++i) {
        const WriterStep& s = steps[i];
        const AnsiString call = s.Call == "open" ? s.Call + " " + name : s.Call;
        p.Faulted.push_back(0);
        if (skipped.count(i)) {
            p.Answers.push_back("skipped");
            continue;
        }
        const int failedBefore = faults ? faults->Failed() : 0;
        p.Answers.push_back(s.ByA ? a.Do(call) : elsewhere ? elsewhere->Do(call) : b.Do(call));
        p.Faulted[i] = faults ? faults->Failed() - failedBefore : 0;
        if (s.ByA && StartsWith(call, "open") && a.File()) {
            WFile* object = a.File();
            faults.reset(new WriteFaults(WriteFaults::OfFiles(
                [object](const SFile& f) { return &f == object->File.get() || &f == object->TmpFile.get(); }, failAt,
                row.CutFailsToo ? WriteFaults::Then::CutToo : WriteFaults::Then::Nothing)));
        }
        if (s.ByA && call == "close" && faults) {
            p.Changes = faults->Count();
            faults.reset();
        }
    }
    p.Disk = Observe(dir, {{DataFile, Form::Composite}}, false);
    return p;
}

class LibraryTwoWriters : public SecondWriterSuite<TwoWriters> {};

// The file after the row's steps with no fault, some of A's calls left out.
class References {
public:
    explicit References(const TwoWriters& row) : row_(row) {}
    const AnsiString& Without(const std::set<size_t>& skipped)
    {
        auto found = cache_.find(skipped);
        if (found == cache_.end())
            found = cache_.emplace(skipped, Play(row_, 0, skipped, nullptr).Disk).first;
        return found->second;
    }

private:
    const TwoWriters& row_;
    std::map<std::set<size_t>, AnsiString> cache_;
};

} // namespace

TEST_P(LibraryTwoWriters, NothingTheOtherWriterMadeIsLostAndACallThatRaisedIsNotOnTheDisk)
{
    const TwoWriters& row = GetParam();
    const std::vector<WriterStep> steps = StepsOf(row.Steps);
    SecondWriter* elsewhere = row.BElsewhere ? &Elsewhere() : nullptr;
    const Played clean = Play(row, 0, {}, elsewhere);
    for (size_t i = 0; i < steps.size(); ++i)
        ASSERT_EQ(clean.Answers[i], "") << "with no fault:\n" << clean.Transcript(steps);
    ASSERT_GT(clean.Changes, 0);
    References references(row);
    ASSERT_EQ(clean.Disk, references.Without({})) << "B elsewhere and here leave the file alike";
    int runs = 0;
    for (int failAt = 1; failAt <= clean.Changes; ++failAt) {
        const Played p = Play(row, failAt, {}, elsewhere);
        const AnsiString at = "A's change " + IntToStr(failAt) + " of " + IntToStr(clean.Changes) + " failing";
        std::set<size_t> raised; // A's calls that raised and made nothing
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].ByA && ChangesTheFile(steps[i].Call) && !AnswerMadeTheCall(p.Answers[i]))
                raised.insert(i);
            EXPECT_TRUE(p.Answers[i].empty() || (steps[i].ByA && p.Faulted[i]))
                << at << ": a step that met no fault raised\n"
                << p.Transcript(steps);
        }
        const AnsiString& expected = references.Without(raised);
        EXPECT_EQ(p.Disk, expected) << at << ":\n"
                                    << p.Transcript(steps) << "the file reads\n"
                                    << p.Disk << "expected (the calls made):\n"
                                    << expected;
        ++runs;
    }
    testing::Test::RecordProperty("changes", clean.Changes);
    testing::Test::RecordProperty("runs", runs);
}

// The process a row's B runs in (SecondWriter.h). It ends without the
// test program's summary, which would mix with its starter's output.
TEST(DISABLED_SecondWriter, MakesTheStepsItIsSent)
{
    ASSERT_TRUE(ServeAsSecondWriter());
    std::_Exit(0);
}

INSTANTIATE_TEST_SUITE_P(Writers, LibraryTwoWriters, testing::ValuesIn(TwoWriterRows()),
                         [](const testing::TestParamInfo<TwoWriters>& info) { return TestNameOf(info.param.What); });
