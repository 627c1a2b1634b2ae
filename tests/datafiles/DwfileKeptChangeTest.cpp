// Record files: a change whose writes failed once its block was on the disk
// has been made (its call returns) and is kept by its object until it is in
// place. Nothing else writes to the file meanwhile (a later call makes the
// change first, or is refused), the object reads the change whole, and the
// closing cuts nothing a later call wrote. An opening that cannot make a
// change left on the disk reads the file through it.
#include "datafiles/Dwfile.h"

#include "../support/RecordFileReader.h"
#include "../support/RecordFileWriter.h"
#include "../support/Scopes.h"
#include "../support/TempFolder.h"
#include "../support/WriteFaults.h"
#include "messages/Zmsg.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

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

const std::vector<Records> Before{{"5-3.10.3"}, {"a", "bb", "ccc"}, {"x"}, {}};
const Records Moved{"bb", "ccc", "a"}; // "a" moved behind "ccc"

// The file's writes in MovRec: the block, then Start, a's next field and
// ccc's next field in place.
constexpr int SecondWriteInPlace = 3;

// MovRec of "a" behind "ccc".
void MoveA(WFile& file)
{
    std::vector<unsigned long> adr;
    file.WOpen_file(1);
    WRec rec;
    while (file.WRead(&rec))
        adr.push_back(file.Adr);
    file.MovRec(1, 0, adr[2]);
}

// The same, its writes in place failing as the disk has it: decided, the
// call returns.
void FailedMove(WFile& file)
{
    auto e = Raised([&] { MoveA(file); });
    EXPECT_FALSE(e) << e->Message;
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
        EXPECT_FALSE(Raised([&] { file.WWriteAppend(Filled(rec, "two")); }));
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

namespace {

// A caller's call on the fixture's file, and the logical files once it is made.
struct Call {
    const char* what;
    std::function<void(WFile&, const Fixture&)> run;
    std::vector<Records> after;
};

const std::vector<Call>& Calls()
{
    static const std::vector<Call> calls{
        {"an append", [](WFile& w, const Fixture&) { WRec r; w.WAppendRecToLogFile(1, Filled(r, "app")); },
         {{"5-3.10.3"}, {"a", "bb", "ccc", "app"}, {"x"}, {}}},
        {"a group of three",
         [](WFile& w, const Fixture& f) {
             WRec r;
             w.WEditFile(we_GroupFirst, 2, EmptyAdr, f.x, Filled(r, "g1"));
             w.WEditFile(we_GroupNext, 2, EmptyAdr, f.x, Filled(r, "g2"));
             w.WEditFile(we_GroupLast, 2, EmptyAdr, f.x, Filled(r, "g3"));
         },
         {{"5-3.10.3"}, {"a", "bb", "ccc"}, {"g1", "g2", "g3", "x"}, {}}},
        {"a moved record", [](WFile& w, const Fixture&) { MoveA(w); }, {{"5-3.10.3"}, Moved, {"x"}, {}}},
        {"a commit",
         [](WFile& w, const Fixture&) {
             w.WCreat_file(3);
             w.WWrite(char(0), 2, "c1");
             w.WWrite(char(0), 3, "c22");
             w.WClose_file(3, true);
         },
         {{"5-3.10.3"}, {"a", "bb", "ccc"}, {"x"}, {"c1", "c22"}}},
    };
    return calls;
}

// Fails calls of the object's own handle that fails picks; another object
// of the same file writes freely.
WriteFaults FaultsOf(WFile& file, std::function<bool(SFileCall)> fails)
{
    return WriteFaults::OfFiles([&file](const SFile& f) { return &f == file.File.get(); }, std::move(fails));
}

// Once the object's next change has its block written and flushed: its
// first write in place fails, or (lasting) every change to the disk.
std::function<bool(SFileCall)> AfterTheBlock(bool lasting)
{
    auto flushed = std::make_shared<bool>(false);
    auto failed = std::make_shared<bool>(false);
    return [flushed, failed, lasting](SFileCall call) {
        if (*flushed && (lasting || (call == SFileCall::Write && !*failed)))
            return *failed = true;
        if (call == SFileCall::Flush)
            *flushed = true;
        return false;
    };
}

void Append(WFile& file, int n, const AnsiString& data)
{
    WRec rec;
    file.WAppendRecToLogFile(n, Filled(rec, data));
}

void Commit(WFile& file, int n, const Records& records)
{
    file.WCreat_file(n);
    for (const AnsiString& r : records)
        file.WWrite(char(0), uint16_t(r.size()), r.data());
    file.WClose_file(n, true);
}

} // namespace

TEST_F(DwfileKeptChange, ACallThatRaisedMadeNothingSoACallerTryingItAgainMakesItOnce)
{
    for (const Call& c : Calls()) {
        int changes = 0;
        {
            WFile file(name);
            WriteFaults count = WriteFaults::OnDisk(dir.Path(), 0);
            c.run(file, f);
            changes = count.Count();
            file.WClose();
        }
        for (int failAt = 1; failAt <= changes; ++failAt) {
            const AnsiString at = AnsiString(c.what) + ", change " + IntToStr(failAt) + " of " + IntToStr(changes);
            WriteBytes(name, f.bytes);
            {
                WFile file(name);
                std::optional<Exception> e;
                {
                    WriteFaults fault = WriteFaults::OnDisk(dir.Path(), failAt);
                    e = Raised([&] { c.run(file, f); });
                }
                if (e) {
                    EXPECT_EQ(RaisedNumber(e), 99) << at;
                    if (file.CreatNum != EmptyAdr)
                        file.WClose_file(file.CreatNum, false);
                    for (unsigned long n = 0; n < 4; ++n)
                        EXPECT_EQ(ReadLogical(file, n), Before[n]) << at << ": the object, " << n;
                    c.run(file, f);
                }
                for (unsigned long n = 0; n < 4; ++n)
                    EXPECT_EQ(ReadLogical(file, n), c.after[n]) << at << ": the object, " << n;
                file.WClose();
            }
            EXPECT_EQ(ReadLogicalFiles(name), c.after) << at;
        }
    }
}

TEST_F(DwfileKeptChange, AKeptChangeNeverWritesOverAnotherSharedWritersWork)
{
    const Records appended{"a", "bb", "ccc", "app"};
    for (bool firstClosesFirst : {false, true}) {
        WriteBytes(name, f.bytes);
        {
            WFile a(name, char(2));
            {
                WriteFaults faults = FaultsOf(a, AfterTheBlock(false));
                Append(a, 1, "app"); // decided: it returns, its writes in place kept
            }
            WFile b(name, char(2)); // its opening makes the change
            EXPECT_EQ(ReadLogical(b, 1), appended);
            Commit(b, 2, {"k1", "k22"});
            if (firstClosesFirst)
                a.WClose();
            b.WClose();
            a.WClose();
        }
        EXPECT_EQ(ReadLogicalFiles(name), (std::vector<Records>{{"5-3.10.3"}, appended, {"k1", "k22"}, {}}))
            << "first closes first: " << firstClosesFirst;
    }

    // A writer that takes the others' changes before its next call, as a
    // shared writer should.
    WriteBytes(name, f.bytes);
    {
        WFile a(name, char(2));
        {
            WriteFaults faults = FaultsOf(a, AfterTheBlock(false));
            Append(a, 1, "app");
        }
        {
            WFile b(name, char(2));
            Append(b, 3, "b3");
            b.WClose();
        }
        a.ReReadHeader();
        Append(a, 1, "app2");
        a.WClose();
    }
    EXPECT_EQ(ReadLogicalFiles(name),
              (std::vector<Records>{{"5-3.10.3"}, {"a", "bb", "ccc", "app", "app2"}, {"x"}, {"b3"}}));

    // And one that learns of a change another writer left at the end only
    // by re-reading the header (it opened before): it makes that change
    // before it reads the header.
    WriteBytes(name, f.bytes);
    {
        WFile a(name, char(2));
        WFile b(name, char(2));
        {
            WriteFaults faults = FaultsOf(a, AfterTheBlock(true));
            Append(a, 1, "app"); // its block whole on the disk, nothing else of it
            EXPECT_EQ(RaisedNumber(Raised([&] { a.WClose(); })), 99);
        }
        b.ReReadHeader();
        Append(b, 2, "b2");
        b.WClose();
    }
    EXPECT_EQ(ReadLogicalFiles(name), (std::vector<Records>{{"5-3.10.3"}, appended, {"x", "b2"}, {}}));
}

TEST_F(DwfileKeptChange, ABlockAFailedCallLeftIsCutOnlyWhereItStillLies)
{
    // The block's write fails, and so does every cut: the call raises, and
    // another writer commits over the space its new record took.
    WriteBytes(name, f.bytes);
    {
        WFile a(name, char(2));
        int writes = 0;
        {
            WriteFaults faults = FaultsOf(a, [&](SFileCall call) {
                return (call == SFileCall::Write && ++writes == 2) || call == SFileCall::Size;
            });
            EXPECT_EQ(RaisedNumber(Raised([&] { Append(a, 1, "app"); })), 99);
        }
        EXPECT_EQ(ReadLogical(a, 1), (Records{"a", "bb", "ccc"}));
        {
            WFile b(name, char(2));
            Commit(b, 2, {"k1", "k22"});
            b.WClose();
        }
        a.WClose();
    }
    EXPECT_EQ(ReadLogicalFiles(name), (std::vector<Records>{{"5-3.10.3"}, {"a", "bb", "ccc"}, {"k1", "k22"}, {}}));

    // Its block whole but not flushed, and the cut refused: the block is
    // the file's now, the call says its change stands, and its next write
    // makes the change first.
    WriteBytes(name, f.bytes);
    const uint64_t before = f.bytes.size();
    {
        WFile a(name, char(2));
        {
            WriteFaults faults =
                FaultsOf(a, [](SFileCall call) { return call == SFileCall::Flush || call == SFileCall::Size; });
            EXPECT_EQ(RaisedNumber(Raised([&] { Append(a, 1, "app"); })), MsgChangeStands);
        }
        EXPECT_GT(ReadBytes(name).size(), before + 12); // the record and the block
        Append(a, 3, "c");
        a.WClose();
    }
    EXPECT_EQ(ReadLogicalFiles(name), (std::vector<Records>{{"5-3.10.3"}, {"a", "bb", "ccc", "app"}, {"x"}, {"c"}}));
}
