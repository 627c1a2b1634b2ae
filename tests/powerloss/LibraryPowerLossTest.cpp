// The library's own files under the power-loss model: each operation on the
// record files, and each whole-file writer, runs in this process with the
// journal of the disk on (rtl/ChangeHook.h); every state the model allows
// just before each wait on the disk (a flush, a rename through to it), just
// after each call's return, at the end and at random points is laid on the
// disk and opened again as the next user of the file would. Each file must
// then read as it was before the call or as the call leaves it: every
// logical file's chain read to its end record, with its records and its
// Len, the other logical files as they were; and in every state laid after
// the call's return, which the journal marks, as the call leaves it. A disk
// that came up under several of these expectations must meet each.
#include "FolderImage.h"
#include "LibraryCalls.h"
#include "PowerLossModel.h"

#include "rtl/ChangeHook.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// A run's own marks: each call's return, a mark in the journal (which also
// tells the model that a rename with write-through before it has returned).
class JournalMarks : public Marks {
public:
    void Returned() override { MarkDiskJournal("returned"); }
};

AnsiString Num(uint64_t n) { return UIntToStr(n); }

// The states to prove: just before each wait on the disk, just after each
// return and at the end, the harshest and the scattered (names cut as short
// as allowed, or kept), and random ones.
std::vector<PowerLoss> Losses(const PowerLossModel& model, unsigned seed)
{
    std::vector<size_t> points = model.WaitPoints();
    for (size_t point : model.MarkPoints())
        points.push_back(point);
    points.push_back(model.Records());
    std::vector<PowerLoss> losses;
    for (size_t point : points)
        for (bool keepNames : {false, true}) {
            losses.push_back(model.Harshest(point, keepNames));
            losses.push_back(model.Scattered(point, keepNames));
        }
    std::mt19937 random(seed);
    for (int i = 0; i < 100; ++i)
        losses.push_back(model.Random(std::uniform_int_distribution<size_t>(0, model.Records())(random), random));
    return losses;
}

// Runs the case with the journal on, then proves every state of its model.
void Prove(const LibraryCase& c, unsigned seed)
{
    TempFolder dir, work;
    c.Lay(dir);
    const DiskImage before = ImageOf(dir);
    const AnsiString journal = work / "disk.journal";
    JournalMarks marks;
    SetDiskJournal(journal);
    try {
        c.Run(dir, marks);
        marks.Returned(); // the end: everything closed
    } catch (...) {
        SetDiskJournal("");
        throw;
    }
    SetDiskJournal("");
    const PowerLossModel model(ReadDiskJournal(journal), before);
    ASSERT_FALSE(model.FlushPoints().empty());

    // What the next user reads after each return; the first is the state
    // before the run.
    std::vector<size_t> points{0};
    for (size_t point : model.MarkPoints())
        points.push_back(point);
    std::vector<AnsiString> steps;
    for (size_t point : points) {
        Lay(dir, model.After(model.Intact(point)));
        steps.push_back(Observe(dir, c.Files, false));
    }
    ASSERT_NE(steps.front(), steps.back()) << "the run changed nothing";
    for (const AnsiString& step : steps)
        ASSERT_EQ(step.find("unreadable"), AnsiString::npos) << step;

    // Each disk once, with every expectation it came up under: after return
    // j (the last at or before the loss), as call j leaves it or as call
    // j + 1, under way, leaves it.
    struct Tried {
        DiskImage Image;
        std::map<size_t, PowerLoss> After; // per return j, the first loss that made it
    };
    std::map<AnsiString, Tried> disks;
    std::vector<const Tried*> order;
    for (const PowerLoss& loss : Losses(model, seed)) {
        DiskImage image = model.After(loss);
        AnsiString print;
        for (const auto& [name, bytes] : image.Files)
            print += name + "\n" + Num(bytes.size()) + "\n" + bytes;
        size_t j = 0;
        while (j + 1 < points.size() && points[j + 1] <= loss.Point)
            ++j;
        auto [it, added] = disks.try_emplace(print, Tried{std::move(image), {}});
        if (added)
            order.push_back(&it->second);
        it->second.After.emplace(j, loss);
    }
    int proved = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        Lay(dir, order[i]->Image);
        const AnsiString got = Observe(dir, c.Files, i % 2 == 1);
        for (const auto& [j, loss] : order[i]->After) {
            const bool allowed = got == steps[j] || (j + 1 < steps.size() && got == steps[j + 1]);
            EXPECT_TRUE(allowed) << "a power loss before record " << loss.Point << " of " << model.Records()
                                 << " (names kept " << Text(loss.Names) << "), after return " << j << ":\n"
                                 << got << "\nallowed:\n"
                                 << steps[j] << (j + 1 < steps.size() ? "\nor:\n" + steps[j + 1] : AnsiString());
            if (!allowed)
                return;
        }
        ++proved;
    }
    testing::Test::RecordProperty("flushes", int(model.FlushPoints().size()));
    testing::Test::RecordProperty("states", proved);
}

} // namespace

class LibraryPowerLoss : public testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryPowerLoss, EveryStateAPowerLossCanLeaveReadsAsBeforeOrAsTheCallLeavesIt)
{
    Prove(GetParam(), 20261213);
}

INSTANTIATE_TEST_SUITE_P(Calls, LibraryPowerLoss, testing::ValuesIn(LibraryCases()), CaseName);
