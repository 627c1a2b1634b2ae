// Record files: a change whose writes failed once its block was on the disk
// is kept by its object until it is made. Nothing else writes to the file
// meanwhile (a later call makes the change first, or is refused), the
// object reads the change whole, and the closing cuts nothing a later call
// wrote. An opening that cannot make a change left on the disk reads the
// file through it.
#include "datafiles/Dwfile.h"

#include "../support/RecordFileReader.h"
#include "../support/RecordFileWriter.h"
#include "../support/Scopes.h"
#include "../support/TempFolder.h"
#include "../support/WriteFaults.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Four logical files: the version record; "a", "bb", "ccc"; "x"; none.
struct Fixture {
    AnsiString bytes;
    uint32_t x = 0; // the record of logical file 2
    Fixture()
    {
        RecordFileWriter w(4);
        w.LogicalFile(0, {"5-3.10.3"});
        w.LogicalFile(1, {"a", "bb", "ccc"});
        x = w.LogicalFile(2, {"x"});
        bytes = w.Bytes();
    }
};

const Records Moved{"bb", "ccc", "a"}; // "a" moved behind "ccc"

// The file's writes in MovRec: the block, then Start, a's next field and
// ccc's next field in place.
constexpr int SecondWriteInPlace = 3;

// MovRec of "a" behind "ccc", failing as the disk has it.
void FailedMove(WFile& file)
{
    std::vector<unsigned long> adr;
    file.WOpen_file(1);
    WRec rec;
    while (file.WRead(&rec))
        adr.push_back(file.Adr);
    EXPECT_EQ(RaisedNumber(Raised([&] { file.MovRec(1, 0, adr[2]); })), 99);
}

// The same with one write of the file failing.
void FailedMove(WFile& file, const AnsiString& name, int failAt)
{
    WriteFaults fault(name, failAt);
    FailedMove(file);
}

// The library's files may be opened for reading only, as on a read-only
// share.
class ReadOnlyShare {
public:
    ReadOnlyShare()
        : seam_(SFileFault,
                [](const SFile& file, SFileCall call) { return call == SFileCall::Open && file.Mode() == zfm_ReadWrite; })
    {
    }

private:
    SeamScope<std::function<bool(const SFile&, SFileCall)>> seam_;
};

// Each test starts from the fixture laid as c.qir.
class DwfileKeptChange : public testing::Test {
protected:
    DwfileKeptChange() { WriteBytes(name, f.bytes); }
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const Fixture f;
};

} // namespace

TEST_F(DwfileKeptChange, ACommitAfterAFailedChangeMakesItFirstAndKeepsItsOwnChain)
{
    {
        WFile file(name);
        FailedMove(file, name, SecondWriteInPlace);
        file.WCreat_file(3);
        file.WWrite(char(0), 2, "c1");
        file.WWrite(char(0), 3, "c22");
        EXPECT_EQ(file.WClose_file(3, true), 27);
        EXPECT_EQ(ReadLogical(file, 3), (Records{"c1", "c22"}));
        EXPECT_EQ(ReadLogical(file, 1), Moved);
        file.WClose();
    }
    EXPECT_EQ(ReadLogicalFiles(name), (std::vector<Records>{{"5-3.10.3"}, Moved, {"x"}, {"c1", "c22"}}));
}

TEST_F(DwfileKeptChange, AGroupAfterAFailedChangeKeepsEveryRecordOfIt)
{
    const std::vector<Records> after{{"5-3.10.3"}, Moved, {"g1", "g2", "g3", "x"}, {}};
    {
        WFile file(name);
        FailedMove(file, name, SecondWriteInPlace);
        WRec rec;
        file.WEditFile(we_GroupFirst, 2, EmptyAdr, f.x, Filled(rec, "g1"));
        file.WEditFile(we_GroupNext, 2, EmptyAdr, f.x, Filled(rec, "g2"));
        file.WEditFile(we_GroupLast, 2, EmptyAdr, f.x, Filled(rec, "g3"));
        for (unsigned long n = 0; n < 4; ++n)
            EXPECT_EQ(ReadLogical(file, n), after[n]) << n;
        file.WClose();
    }
    EXPECT_EQ(ReadLogicalFiles(name), after);
}

TEST_F(DwfileKeptChange, ARawWriteAfterAFailedChangeLandsWhereItWasAsked)
{
    {
        WFile file(name);
        FailedMove(file, name, SecondWriteInPlace);
        WRec rec;
        FillRecord(rec, 0, "y");
        file.WSeek(f.x);
        file.WWriteEdit(&rec);
        file.WClose();
    }
    EXPECT_EQ(ReadLogicalFiles(name), (std::vector<Records>{{"5-3.10.3"}, Moved, {"y"}, {}}));
}

TEST_F(DwfileKeptChange, TheObjectReadsAFailedChangeWholeAndTheClosingMakesIt)
{
    for (int failAt = 2; failAt <= 4; ++failAt) {
        WriteBytes(name, f.bytes);
        {
            WFile file(name);
            FailedMove(file, name, failAt);
            EXPECT_EQ(ReadLogical(file, 1), Moved) << failAt;
            file.WClose();
        }
        EXPECT_EQ(ReadLogical(name, 1), Moved) << failAt;
    }
}

TEST_F(DwfileKeptChange, WhileTheDiskFailsEveryLaterWriteIsRefusedAndTheNextOpeningMakesTheChange)
{
    {
        WFile file(name);
        FailedMove(file, name, SecondWriteInPlace);
        WriteFaults gone(name, 1, true);
        WRec rec;
        file.WCreat_file(3);
        file.WWrite(char(0), 2, "c1");
        EXPECT_EQ(RaisedNumber(Raised([&] { file.WClose_file(3, true); })), 99);
        EXPECT_EQ(RaisedNumber(Raised([&] { file.WEditFile(we_GroupFirst, 2, EmptyAdr, f.x, Filled(rec, "g1")); })),
                  99);
        EXPECT_EQ(RaisedNumber(Raised([&] { file.WAppendRecToLogFile(2, Filled(rec, "y")); })), 99);
        EXPECT_EQ(ReadLogical(file, 1), Moved);
        EXPECT_EQ(ReadLogical(file, 2), Records{"x"});
        EXPECT_EQ(RaisedNumber(Raised([&] { file.WClose(); })), 99);
    }
    EXPECT_EQ(ReadLogicalFiles(name), (std::vector<Records>{{"5-3.10.3"}, Moved, {"x"}, {}}));
}

TEST_F(DwfileKeptChange, AReaderThatCannotMakeAChangeLeftOnTheDiskReadsThroughIt)
{
    // A file left with the change's block and none of its writes in place,
    // as a drive that went away after the block leaves it.
    {
        WFile file(name);
        WriteFaults gone(name, 2, true);
        FailedMove(file);
        EXPECT_EQ(RaisedNumber(Raised([&] { file.WClose(); })), 99);
    }
    const AnsiString left = ReadBytes(name);
    ASSERT_EQ(left.substr(0, f.bytes.size()), f.bytes);

    // Its own handle makes the first write and fails at the second: the
    // reader reads the change whole, the next opening makes it.
    {
        WriteFaults fault(name, 2);
        WFile reader(name, true);
        EXPECT_EQ(ReadLogical(reader, 1), Moved);
        reader.WClose();
    }
    EXPECT_NE(ReadBytes(name), left);
    EXPECT_EQ(ReadLogical(name, 1), Moved);

    // A file that may not be written at all (a read-only share) reads
    // through the block, and stays as it is.
    WriteBytes(name, left);
    {
        ReadOnlyShare readOnly;
        EXPECT_EQ(ReadLogical(name, 1), Moved);
    }
    EXPECT_EQ(ReadBytes(name), left);

    // The same for a simple file whose append was left so.
    const AnsiString simple = dir / "s.qir";
    const AnsiString one = RecordBytes(0, NoNext, "one");
    WriteBytes(simple, one + EndRecordBytes());
    {
        WFile file(simple, zfm_ReadWrite);
        WriteFaults gone(simple, 2, true);
        WRec rec;
        EXPECT_EQ(RaisedNumber(Raised([&] { file.WWriteAppend(Filled(rec, "two")); })), 99);
        EXPECT_EQ(RaisedNumber(Raised([&] { file.WClose(); })), 99);
    }
    const AnsiString leftSimple = ReadBytes(simple);
    auto records = [&](ZFileMode mode) {
        Records got;
        WFile file(simple, mode);
        WRec rec;
        while (file.WRead(&rec))
            got.push_back(RecData(rec));
        return got;
    };
    for (ZFileMode mode : {zfm_Read, zfm_ShareRead}) {
        ReadOnlyShare readOnly;
        EXPECT_EQ(records(mode), (Records{"one", "two"})) << mode;
        EXPECT_EQ(ReadBytes(simple), leftSimple) << mode;
    }
    EXPECT_EQ(records(zfm_Read), (Records{"one", "two"}));
    EXPECT_EQ(ReadBytes(simple), one + RecordBytes(0, NoNext, "two") + EndRecordBytes());
}
