// The model of a power loss on small journals written by hand: what it keeps
// and what it may lose.
#include "PowerLossModel.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

JournalRecord Name(const char* kind, const AnsiString& path, const AnsiString& other = "")
{
    return {kind, path, other, 0, ""};
}
JournalRecord Write(const AnsiString& path, int64_t offset, const AnsiString& data)
{
    return {"write", path, "", offset, data};
}
JournalRecord Size(const AnsiString& path, int64_t size) { return {"size", path, "", size, ""}; }
JournalRecord Flush(const AnsiString& path) { return {"flush", path, "", 0, ""}; }

enum class Loss { Harshest, NamesKept, Intact };

struct ModelCase {
    const char* Behaviour;
    std::map<AnsiString, AnsiString> Before;
    std::vector<JournalRecord> Journal;
    Loss At; // a loss at the journal's end
    std::map<AnsiString, AnsiString> After;
};

const AnsiString A = "C:\\p\\a.dat", B = "C:\\p\\b.dat", C = "C:\\p\\c.dat", R = "C:\\p\\rec.txt";

const ModelCase ModelCases[] = {
    {"a write after the last flush is lost, one before it is kept",
     {},
     {Name("create", A), Write(A, 0, "abc"), Flush(A), Write(A, 3, "def")},
     Loss::Harshest,
     {{A, "abc"}}},
    {"nothing is lost when nothing is lost",
     {},
     {Name("create", A), Write(A, 0, "abc"), Flush(A), Write(A, 3, "def"), Size(A, 4)},
     Loss::Intact,
     {{A, "abcd"}}},
    {"a new file that no flush touched may vanish with its name",
     {{B, "old"}},
     {Name("create", A), Write(A, 0, "abc")},
     Loss::Harshest,
     {{B, "old"}}},
    {"names may survive without the data written after them",
     {{B, "old"}},
     {Name("create", A), Write(A, 0, "abc"), Name("delete", B)},
     Loss::NamesKept,
     {{A, ""}}},
    {"a flush keeps the names before it that touched its file, and all before those",
     {{B, "old"}},
     {Name("rename", B, C), Name("create", A), Write(A, 0, "x"), Flush(A), Name("delete", C)},
     Loss::Harshest,
     {{A, "x"}, {C, "old"}}},
    {"a flush of one file keeps no later name of another",
     {{B, "old"}},
     {Name("create", R), Write(R, 0, "line"), Name("rename", B, C), Flush(R)},
     Loss::Harshest,
     {{B, "old"}, {R, "line"}}},
    {"a flush through one name of a linked file keeps the file under both",
     {{B, "old"}},
     {Name("link", A, B), Name("create", R), Write(R, 0, "line"), Flush(A)},
     Loss::Harshest,
     {{A, "old"}, {B, "old"}}},
    {"a file made anew over an old one loses its unflushed data, not the old file's name",
     {{A, "old"}},
     {Name("create", A), Write(A, 0, "new"), Name("create", R)},
     Loss::NamesKept,
     {{A, ""}, {R, ""}}},
};

class PowerLossModelCases : public testing::TestWithParam<ModelCase> {};

TEST_P(PowerLossModelCases, LeavesWhatTheFileSystemPromisesAndNoMore)
{
    const ModelCase& c = GetParam();
    DiskImage before;
    before.Folders.insert("C:\\p");
    for (const auto& [path, bytes] : c.Before)
        before.Files[path] = bytes;
    const PowerLossModel model(c.Journal, before);
    const size_t end = model.Records();
    const PowerLoss loss = c.At == Loss::Intact ? model.Intact(end) : model.Harshest(end, c.At == Loss::NamesKept);
    EXPECT_EQ(model.After(loss).Files, c.After) << c.Behaviour;
}

INSTANTIATE_TEST_SUITE_P(Cases, PowerLossModelCases, testing::ValuesIn(ModelCases));

TEST(PowerLossModel, RandomLossesKeepFlushedDataAndCutTheRestAsAPrefix)
{
    DiskImage before;
    before.Folders.insert("C:\\p");
    const PowerLossModel model(
        {Name("create", A), Write(A, 0, "abc"), Flush(A), Write(A, 3, "defg"), Write(A, 7, "hij")}, before);
    std::mt19937 random(7);
    std::set<AnsiString> seen;
    for (int i = 0; i < 200; ++i) {
        const DiskImage after = model.After(model.Random(model.Records(), random));
        ASSERT_EQ(after.Files.count(A), 1u);
        const AnsiString bytes = after.Files.at(A);
        EXPECT_EQ(AnsiString("abcdefghij").compare(0, bytes.size(), bytes), 0) << bytes;
        EXPECT_GE(bytes.size(), 3u);
        seen.insert(bytes);
    }
    // Whole writes and torn ones both come up.
    EXPECT_TRUE(seen.count("abc") && seen.count("abcdefg") && seen.count("abcdefghij")) << seen.size();
    EXPECT_GT(seen.size(), 4u);
}

TEST(PowerLossModel, JournalRecordsHoldAnyBytesAndACutLastRecordIsLeftOut)
{
    TempFolder temp;
    const AnsiString file = temp.Path() + "journal";
    const AnsiString data("a\tb\nc\0d", 7);
    WriteBytes(file, "create\tC:\\p\\a\t\t0\t0\n\nwrite\tC:\\p\\a\t\t5\t7\n" + data +
                         "\nrename\tC:\\p\\a\tC:\\p\\b\t0\t0\n\nwrite\tC:\\p\\b\t\t0\t9\nabc");
    const std::vector<JournalRecord> records = ReadDiskJournal(file);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].Kind, "write");
    EXPECT_EQ(records[1].Offset, 5);
    EXPECT_EQ(records[1].Data, data);
    EXPECT_EQ(records[2].Other, "C:\\p\\b");
}

} // namespace
