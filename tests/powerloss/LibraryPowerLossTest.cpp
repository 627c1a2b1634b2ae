// The library's own files under the power-loss model: each operation on the
// record files, and each whole-file writer, runs in this process with the
// journal of the disk on (rtl/ChangeHook.h); every state the model allows
// just before each wait on the disk (a flush, a rename through to it), at
// the end and at random points is laid on the disk and opened again as the
// next user of the file would. Each file must then read as it was before
// the call or as the call leaves it: every logical file's chain read to its
// end record, with its records and its Len, the other logical files as they
// were; and once the call has returned, as the call leaves it.
#include "LibraryCalls.h"
#include "PowerLossModel.h"

#include "rtl/ChangeHook.h"
#include "rtl/DirectoryWalk.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// A run's own marks: the journal's length where each call has returned.
class JournalMarks : public Marks {
public:
    explicit JournalMarks(AnsiString journal) : journal_(std::move(journal)) {}
    void Returned() override { points_.push_back(ReadDiskJournal(journal_).size()); }
    const std::vector<size_t>& Points() const { return points_; }

private:
    AnsiString journal_;
    std::vector<size_t> points_;
};

AnsiString Num(uint64_t n) { return UIntToStr(n); }

// The folder's files as the image a model starts from.
DiskImage ImageOf(const TempFolder& dir)
{
    DiskImage image;
    image.Folders.insert(WithoutBackslash(dir.Path()));
    for (const DirEntry& e : DirectoryWalk(dir.Path() + "*"))
        if (!e.IsFolder())
            image.Files[dir / e.Name] = ReadBytes(dir / e.Name);
    return image;
}

// The folder made to hold exactly the image's files.
void Lay(const TempFolder& dir, const DiskImage& image)
{
    for (const DirEntry& e : DirectoryWalk(dir.Path() + "*"))
        if (!e.IsFolder())
            DeleteFileW(ToWide(dir / e.Name).c_str());
    for (const auto& [name, bytes] : image.Files)
        WriteBytes(name, bytes);
}

// The states to prove: just before each wait on the disk and at the end,
// the harshest and the scattered (names cut as short as allowed, or kept),
// and random ones.
std::vector<PowerLoss> Losses(const PowerLossModel& model, unsigned seed)
{
    std::vector<size_t> points = model.WaitPoints();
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
    JournalMarks marks(journal);
    SetDiskJournal(journal);
    try {
        c.Run(dir, marks);
    } catch (...) {
        SetDiskJournal("");
        throw;
    }
    SetDiskJournal("");
    marks.Returned(); // the end: everything closed
    const PowerLossModel model(ReadDiskJournal(journal), before);
    ASSERT_FALSE(model.FlushPoints().empty());

    // What the next user reads after each return; the first is the state
    // before the run.
    std::vector<size_t> points{0};
    points.insert(points.end(), marks.Points().begin(), marks.Points().end());
    std::vector<AnsiString> steps;
    for (size_t point : points) {
        Lay(dir, model.After(model.Intact(point)));
        steps.push_back(Observe(dir, c.Files, false));
    }
    ASSERT_NE(steps.front(), steps.back()) << "the run changed nothing";
    for (const AnsiString& step : steps)
        ASSERT_EQ(step.find("unreadable"), AnsiString::npos) << step;

    int proved = 0;
    std::set<AnsiString> seen;
    const std::vector<PowerLoss> losses = Losses(model, seed);
    for (size_t i = 0; i < losses.size(); ++i) {
        const PowerLoss& loss = losses[i];
        const DiskImage image = model.After(loss);
        AnsiString print;
        for (const auto& [name, bytes] : image.Files)
            print += name + "\n" + Num(bytes.size()) + "\n" + bytes;
        if (!seen.insert(print).second)
            continue;
        // The last return at or before the loss: that call's state or the
        // next one's.
        size_t j = 0;
        while (j + 1 < points.size() && points[j + 1] <= loss.Point)
            ++j;
        Lay(dir, image);
        const AnsiString got = Observe(dir, c.Files, i % 2 == 1);
        const bool allowed = got == steps[j] || (j + 1 < steps.size() && got == steps[j + 1]);
        EXPECT_TRUE(allowed) << "a power loss before record " << loss.Point << " of " << model.Records()
                             << " (names kept " << loss.Names << "), after return " << j << ":\n"
                             << got << "\nallowed:\n"
                             << steps[j] << (j + 1 < steps.size() ? "\nor:\n" + steps[j + 1] : AnsiString());
        if (!allowed)
            return;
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
