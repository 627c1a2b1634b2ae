// The model of a power loss on small journals written by hand: what it keeps
// and what it may lose.
#include "HeldOpen.h"
#include "PowerLossModel.h"
#include "TempFolder.h"
#include "rtl/ChangeHook.h"
#include "rtl/DiskCalls.h"

#include <gtest/gtest.h>

namespace {

// A change of names: other is the second path it names, the new name of a rename (B to C) or the
// file a link joins (A linked to B); no offset and no data.
JournalRecord Name(const char* kind, const AnsiString& path, const AnsiString& other = "")
{
    return {kind, path, other, 0, ""};
}
// The bytes go at offset, counted from the file's start; the sectors they touch follow from offset
// and the data's length.
JournalRecord Write(const AnsiString& path, int64_t offset, const AnsiString& data)
{
    return {"write", path, "", offset, data};
}
// The new size rides in Offset, the field a write uses for its place.
JournalRecord Size(const AnsiString& path, int64_t size) { return {"size", path, "", size, ""}; }
JournalRecord Flush(const AnsiString& path) { return {"flush", path, "", 0, ""}; }
// A mark is the later record that shows a rename with write-through before it has returned, so
// that its changes of names count as on the disk.
JournalRecord Mark() { return {"mark", "returned", "", 0, ""}; }

// At the journal's end; TornLast tears its last record, a write.
enum class Loss { Harshest, NamesKept, Intact, Scattered, TornLast };

// One hand-written journal, the file bytes before it, the loss to take at its end and the files
// that loss must leave.
struct ModelCase {
    const char* Behaviour;
    std::map<AnsiString, AnsiString> Before;
    std::vector<JournalRecord> Journal;
    Loss At; // a loss at the journal's end
    std::map<AnsiString, AnsiString> After;
};

// Every C path lies in the one folder the test makes, so that they all share a volume; Q lies on
// another and is cut on its own.
const AnsiString A = "C:\\p\\a.dat", B = "C:\\p\\b.dat", C = "C:\\p\\c.dat", D = "C:\\p\\d.dat", R = "C:\\p\\rec.txt";
const AnsiString Q = "Q:\\n\\q.dat"; // on a second drive

AnsiString Bytes(size_t count, char c) { return AnsiString(count, c); }

// Worked sectors: a write of 1000 bytes at offset 1 covers bytes 1 to 1000, sector 0 (511 bytes)
// and sector 1 (489 bytes); torn, the last sector is lost and zeros keep the file at 1001 bytes. A
// write of 1535 bytes at 1 covers sectors 0, 1 and 2; Scattered keeps sector 1 alone: 511 zeros,
// 512 bytes, 512 zeros.
const ModelCase ModelCases[] = {
    // Data.
    {"a write after the last flush is lost, one before it is kept",
     {{A, ""}},
     {Write(A, 0, "abc"), Flush(A), Write(A, 3, "def")},
     Loss::Harshest,
     {{A, "abc"}}},
    {"nothing is lost when nothing is lost",
     {},
     {Name("create", A), Write(A, 0, "abc"), Flush(A), Write(A, 3, "def"), Size(A, 4)},
     Loss::Intact,
     {{A, "abcd"}}},
    {"a later write may be kept where an earlier one was lost, zeros in its place",
     {{A, ""}},
     {Write(A, 0, Bytes(512, 'a')), Write(A, 512, "b")},
     Loss::Scattered,
     {{A, Bytes(512, '\0') + "b"}}},
    {"a write torn after its return keeps its sectors but the last, zeros in its place",
     {{A, "x"}},
     {Flush(A), Write(A, 1, Bytes(1000, 'w'))},
     Loss::TornLast,
     {{A, "x" + Bytes(511, 'w') + Bytes(489, '\0')}}},
    {"a torn write keeps any of its sectors, counted from the file's start",
     {{A, "x"}},
     {Flush(A), Write(A, 1, Bytes(1535, 'w'))},
     Loss::Scattered,
     {{A, "x" + Bytes(511, '\0') + Bytes(512, 'w') + Bytes(512, '\0')}}},
    {"a file made longer may keep its new size without its data",
     {{A, "ab"}},
     {Size(A, 5), Write(A, 5, "cd")},
     Loss::Scattered,
     {{A, AnsiString("ab\0\0\0\0\0", 7)}}},
    {"a flush through one name of a linked file keeps the file's data under both",
     {{B, "old"}},
     {Name("link", A, B), Write(B, 0, "new"), Flush(A)},
     Loss::NamesKept,
     {{A, "new"}, {B, "new"}}},
    // Names.
    {"a flush keeps no change of names, not even one of its own file",
     {{B, "old"}},
     {Name("rename", B, C), Name("create", A), Write(A, 0, "x"), Flush(A)},
     Loss::Harshest,
     {{B, "old"}}},
    {"names may survive without the data written after them",
     {{B, "old"}},
     {Name("create", A), Write(A, 0, "abc"), Name("delete", B)},
     Loss::NamesKept,
     {{A, ""}}},
    {"a rename with write-through that returned keeps itself and every change of names before it",
     {{B, "old"}},
     {Name("rename", B, C), Name("create", A), Write(A, 0, "x"), Flush(A), Name("rename-through", A, D),
      Name("delete", C)},
     Loss::Harshest,
     {{C, "old"}, {D, "x"}}},
    {"a rename with write-through that has not returned may be lost",
     {{B, "old"}},
     {Name("create", A), Write(A, 0, "x"), Flush(A), Name("rename-through", A, B)},
     Loss::Harshest,
     {{B, "old"}}},
    {"a mark after a rename with write-through shows that it has returned",
     {{B, "old"}},
     {Name("create", A), Write(A, 0, "x"), Flush(A), Name("rename-through", A, B), Mark()},
     Loss::Harshest,
     {{B, "x"}}},
    {"a rename with write-through keeps the earlier changes of names of its own drive only",
     {{B, "old"}},
     {Name("create", Q), Write(Q, 0, "q"), Flush(Q), Name("create", A), Write(A, 0, "x"), Flush(A),
      Name("rename-through", A, B), Mark(), Name("delete", B)},
     Loss::Harshest,
     {{B, "x"}}},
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
    // The folder of A to D and R, present before the run; the cases add only files to it.
    before.Folders.insert("C:\\p");
    for (const auto& [path, bytes] : c.Before)
        before.Files[path] = bytes;
    // No shortcuts: every file here gets its bytes from the journal or from Before.
    const PowerLossModel model(c.Journal, before);
    const size_t end = model.Records();
    // NamesKept is Harshest with the names kept whole; TornLast tears the journal's last record,
    // so it takes its index, end - 1, not the point after it.
    const PowerLoss loss = c.At == Loss::Intact      ? model.Intact(end)
                           : c.At == Loss::Scattered ? model.Scattered(end, false)
                           : c.At == Loss::TornLast  ? model.HarshestTearing(end - 1)
                                                     : model.Harshest(end, c.At == Loss::NamesKept);
    // Only files are compared; folders can differ without a failure.
    EXPECT_EQ(model.After(loss).Files, c.After) << c.Behaviour;
}

INSTANTIATE_TEST_SUITE_P(Cases, PowerLossModelCases, testing::ValuesIn(ModelCases));

TEST(PowerLossModel, RandomLossesKeepFlushedDataAndOfTheRestAnyWritesOrSizesWithZeros)
{
    DiskImage before;
    before.Folders.insert("C:\\p");
    before.Files[A] = "";
    // Only "abc" is flushed; the three changes after it, at 3 and 7, are unflushed and each may be
    // kept, lost, sized or torn.
    const PowerLossModel model({Write(A, 0, "abc"), Flush(A), Write(A, 3, "defg"), Write(A, 7, "hij")}, before);
    const AnsiString all = "abcdefghij";
    // A fixed seed makes the 400 draws the same on every run.
    std::mt19937 random(7);
    std::set<AnsiString> seen;
    for (int i = 0; i < 400; ++i) {
        const DiskImage after = model.After(model.Random(model.Records(), random));
        ASSERT_EQ(after.Files.count(A), 1u);
        const AnsiString bytes = after.Files.at(A);
        // The flushed 3 bytes bound the size from below and the last write's end, byte 10, from
        // above.
        ASSERT_GE(bytes.size(), 3u);
        ASSERT_LE(bytes.size(), all.size());
        EXPECT_EQ(bytes.substr(0, 3), "abc");
        for (size_t at = 3; at < bytes.size(); ++at)
            EXPECT_TRUE(bytes[at] == '\0' || bytes[at] == all[at]) << bytes;
        // Gathered so that the test can ask afterwards which kinds of state came up at all.
        seen.insert(bytes);
    }
    // Prefixes, a write torn at a byte, a later write without the earlier
    // one, and the sizes without their data all come up.
    for (const AnsiString& state : {AnsiString("abc"), AnsiString("abcdefg"), all, AnsiString("abcde"),
                                    AnsiString("abc\0\0\0\0hij", 10), AnsiString("abc\0\0\0\0\0\0\0", 10)})
        EXPECT_TRUE(seen.count(state)) << state.size();
}

TEST(PowerLossModel, EachUnflushedChangeMayBeLostAloneTheOthersKept)
{
    DiskImage before;
    before.Folders.insert("C:\\p");
    before.Files[A] = "";
    // A block behind the data cut off again, and a write behind the data.
    const PowerLossModel model({Write(A, 0, "data"), Flush(A), Write(A, 4, "block"), Size(A, 4), Write(A, 4, "new")},
                               before);
    std::vector<AnsiString> states;
    for (const PowerLoss& loss : model.EachLostAlone(model.Records()))
        states.push_back(model.After(loss).Files.at(A));
    // Losing "block" alone leaves data, cut, new: "datanew"; losing the cut alone lets "datablock"
    // keep its tail under "new": "datanewck"; losing "new" alone leaves the cut: "data".
    EXPECT_EQ(states, (std::vector<AnsiString>{"datanew", "datanewck", "data"}));
}

TEST(PowerLossModel, ALineMayReachTheDiskBeforeTheLinkItNames)
{
    DiskImage before;
    before.Folders.insert("C:\\p");
    before.Files[B] = "old";
    const PowerLossModel model(
        {Name("create", R), Write(R, 0, "x"), Flush(R), Name("link", A, B), Write(R, 1, "line")}, before);
    const std::map<AnsiString, AnsiString> keeping{{B, "old"}, {R, "xline"}};
    // Record 4 writes "line" through R, which needs only R's create; the link is a later change of
    // names than that create and is lost, so A is absent.
    EXPECT_EQ(model.After(model.HarshestKeeping(4)).Files, keeping);
    // Kept whole, the link is there.
    const std::map<AnsiString, AnsiString> link{{A, "old"}, {B, "old"}, {R, "x"}};
    // Keeping record 3, the link, keeps every earlier change of names of C, and R holds only its
    // flushed "x", the write after it lost.
    EXPECT_EQ(model.After(model.HarshestKeeping(3)).Files, link);
}

TEST(PowerLossModel, AVolumeIsADriveOrAShare)
{
    // The drive letter is upper-cased and the rest of the path dropped.
    EXPECT_EQ(VolumeOf("c:\\p\\a.dat"), "C:");
    EXPECT_EQ(VolumeOf("Q:\\"), "Q:");
    // A share keeps its server and share names, both upper-cased.
    EXPECT_EQ(VolumeOf("\\\\srv\\share\\p\\a.dat"), "\\\\SRV\\SHARE");
}

TEST(PowerLossModel, ARenameAcrossDrivesIsNoRenameOfTheFileSystem)
{
    DiskImage before;
    before.Files[B] = "old";
    // B lies on C and Q on Q, so the rename crosses volumes.
    const PowerLossModel model({Name("rename", B, Q)}, before);
    // Even with nothing lost, replaying a rename across volumes throws.
    EXPECT_THROW(model.After(model.Intact(1)), std::runtime_error);
}

TEST(PowerLossModel, JournalRecordsHoldAnyBytesAndACutLastRecordIsLeftOut)
{
    TempFolder temp;
    const AnsiString file = temp.Path() + "journal";
    const AnsiString data("a\tb\nc\0d", 7);
    // Each record is kind, path, other, offset and data length, split by tabs, then a line end,
    // the data and a line end; the data may hold tabs, line ends and a zero byte. The last record
    // promises 9 bytes and has 3, so it is cut.
    WriteBytes(file, "create\tC:\\p\\a\t\t0\t0\n\nwrite\tC:\\p\\a\t\t5\t7\n" + data +
                         "\nrename\tC:\\p\\a\tC:\\p\\b\t0\t0\n\nwrite\tC:\\p\\b\t\t0\t9\nabc");
    const std::vector<JournalRecord> records = ReadDiskJournal(file);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].Kind, "write");
    EXPECT_EQ(records[1].Offset, 5);
    EXPECT_EQ(records[1].Data, data);
    EXPECT_EQ(records[2].Other, "C:\\p\\b");
}

// The journal holds what Windows did: a rename onto a file another program
// holds open (shared for writing, not for deleting) and the deletion of a
// missing file are refused, and are not in it.
TEST(PowerLossModel, AChangeOfNamesWindowsRefusedIsLeftOutOfTheJournal)
{
    TempFolder temp;
    // A real folder and real calls through the program's disk layer, so that the journal holds
    // what Windows did.
    const AnsiString journal = temp / "journal", a = temp / "a.dat", b = temp / "b.dat";
    WriteBytes(a, "a");
    WriteBytes(b, "b");
    SetDiskJournal(journal);
    {
        // Shared for reading and writing but not deleting, b cannot be replaced while held.
        HeldOpen held(b, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(held.Held());
        EXPECT_FALSE(Disk::Move(a, b, MOVEFILE_REPLACE_EXISTING));
    }
    // Deleting a file that does not exist fails and must leave no record.
    EXPECT_FALSE(Disk::Delete(temp / "missing.dat"));
    // With the holder closed, the same rename now succeeds and is the only record.
    EXPECT_TRUE(Disk::Move(a, b, MOVEFILE_REPLACE_EXISTING));
    // The journal is turned back to empty before it is read, so that nothing more is added to it.
    SetDiskJournal("");
    const std::vector<JournalRecord> records = ReadDiskJournal(journal);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Kind, "rename");
    EXPECT_EQ(records[0].Path, a);
    // The rename took effect: b now holds a's bytes.
    EXPECT_EQ(ReadBytes(b), "a");
}

} // namespace
