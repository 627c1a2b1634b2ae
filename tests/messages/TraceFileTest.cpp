// The trace file "trassa.txt" over a clock the test sets: lines written
// through, elapsed-time lines, and what a second start does to the first.
#include "TempFolder.h"
#include "messages/Ut_fdbg.h"
#include "messages/Utimetext.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

namespace {

TDateTime TestNow = 0;
TDateTime TestClock() { return TestNow; }

const TDateTime Start = EncodeDateTime(2026, 3, 7, 23, 59, 0);
constexpr double Second = 1.0 / 86400;

// Tracing off and the test's clock at Start, before and after each test.
class TraceFile : public testing::Test {
protected:
    void SetUp() override
    {
        FDBG.reset();
        TestNow = Start;
        SetDbgClock(TestClock);
    }
    void TearDown() override
    {
        FDBG.reset();
        SetDbgClock(nullptr);
    }
    TempFolder dir;
};

} // namespace

TEST_F(TraceFile, NothingIsWrittenBeforeTheStart)
{
    EXPECT_NO_THROW(wPDBG("lost"));
    EXPECT_NO_THROW(wMeasurePerfTime("lost"));
    EXPECT_NO_THROW(PrintTime("lost", Start));
    EXPECT_FALSE(FDBG);
}

TEST_F(TraceFile, LinesGoThroughToTheFileInTheGivenFolderWithABackslashAdded)
{
    AnsiString folder = dir.Path().substr(0, dir.Path().size() - 1);
    StartDbg(folder);
    wPDBG("первая строка");
    wPDBG("");
    EXPECT_EQ(ReadBytes(dir / "trassa.txt"), "первая строка\r\n\r\n");
}

TEST_F(TraceFile, AStartEmptiesAnEarlierTrace)
{
    WriteBytes(dir / "trassa.txt", "old trace\r\n");
    StartDbg(dir.Path());
    EXPECT_EQ(ReadBytes(dir / "trassa.txt"), "");
    wPDBG("new");
    EXPECT_EQ(ReadBytes(dir / "trassa.txt"), "new\r\n");
}

TEST_F(TraceFile, AnEmptyFolderMeansTheProgramsFolder)
{
    const AnsiString beside = ExtractFilePath(ModuleFileName()) + "trassa.txt";
    StartDbg("");
    wPDBG("beside");
    EXPECT_EQ(ReadBytes(beside), "beside\r\n");
    FDBG.reset();
    DeleteFile(beside);
}

TEST_F(TraceFile, ElapsedTimesAreWrittenSinceTheLastStamp)
{
    StartDbg(dir.Path());
    TestNow = Start + 1.5 * Second;
    wMeasurePerfTime("first");
    TestNow += 2 * Second;
    wMeasurePerfTime(""); // moves the stamp only
    TestNow += 0.25 * Second;
    wMeasurePerfTime("second");
    TestNow += 1 + 3661 * Second; // a whole day is dropped
    wMeasurePerfTime("third");
    EXPECT_EQ(ReadBytes(dir / "trassa.txt"),
              "00:00:01.500 first\r\n00:00:00.250 second\r\n01:01:01.000 third\r\n");
}

TEST_F(TraceFile, AFailedSecondStartKeepsTracingToTheFirstFile)
{
    StartDbg(dir.Path());
    wPDBG("one");
    EXPECT_ANY_THROW(StartDbg(dir / "no such folder"));
    ASSERT_TRUE(FDBG);
    wPDBG("two");
    EXPECT_EQ(ReadBytes(dir / "trassa.txt"), "one\r\ntwo\r\n");
}

TEST_F(TraceFile, ASecondStartMovesTheTraceAndClosesTheFirstFile)
{
    ForceDirectories(dir / "second");
    StartDbg(dir.Path());
    wPDBG("one");
    StartDbg(dir / "second");
    wPDBG("two");
    EXPECT_EQ(ReadBytes(dir / "trassa.txt"), "one\r\n");
    EXPECT_EQ(ReadBytes(dir / "second\\trassa.txt"), "two\r\n");
    // Closed: the first file can go while the second is still open.
    EXPECT_TRUE(DeleteFile(dir / "trassa.txt"));

    // Starting again on the same file empties it and goes on there.
    StartDbg(dir / "second");
    wPDBG("three");
    EXPECT_EQ(ReadBytes(dir / "second\\trassa.txt"), "three\r\n");
}

TEST_F(TraceFile, TimeLinesShowMinutesSecondsAndMilliseconds)
{
    struct Case { double seconds; const char* text; };
    const Case cases[] = {{90, "01 30 000"}, {3600 + 90, "01 30 000"}, {0.007, "00 00 007"}, {59 * 60 + 59.999, "59 59 999"}};
    for (const Case& c : cases)
        EXPECT_EQ(CreateLineForTime(Start, Start + c.seconds * Second), c.text) << c.seconds;

    StartDbg(dir.Path());
    TestNow = Start + 90 * Second;
    TDateTime took = PrintTime("шаг", Start);
    EXPECT_EQ(took, TestNow);
    TestNow += 2 * Second;
    PrintTime("next", took); // chained from the time the first call took
    EXPECT_EQ(ReadBytes(dir / "trassa.txt"), "шаг: 01 30 000\r\nnext: 00 02 000\r\n");
}
