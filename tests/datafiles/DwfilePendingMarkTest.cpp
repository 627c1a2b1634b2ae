// Record files: a change whose block would lie right behind bytes that end
// like a block (the block's mark), before the change's writes or after any
// of them, gets zeros between, so that the next opening still takes the
// block for a change of the library's and makes it.
#include "datafiles/Dwfile.h"

#include "../support/RecordFileReader.h"
#include "../support/RecordFileWriter.h"
#include "../support/TempFolder.h"
#include "../support/WriteFaults.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const AnsiString Mark(PendingMark, sizeof PendingMark);

// Three logical files: the version record; "a", "bb", "ccc" (a: the first
// one's address); and records whose data are the file's last bytes (the
// first one's address: last), one behind another.
AnsiString EndingWith(const std::vector<AnsiString>& lastRecords, uint32_t& a, uint32_t& last)
{
    RecordFileWriter w(3);
    w.LogicalFile(0, {"5-3.10.3"});
    a = w.LogicalFile(1, {"a", "bb", "ccc"});
    const uint32_t end2 = w.End();
    for (size_t i = 0; i < lastRecords.size(); ++i) {
        const uint32_t adr = w.Record(0, lastRecords[i]);
        if (i == 0)
            last = adr;
    }
    w.Link(w.Here() - uint32_t(LenPrefix + lastRecords.back().size()), end2);
    w.Entry(2, last, RecordFileWriter::ChainLen(lastRecords));
    return w.Bytes();
}

// Decided once its block is on the disk; none of its writes in place, nor
// the closing, gets there: the file holds the block for the next opening.
void LeftAsABlock(const AnsiString& name, int firstWriteInPlace, const std::function<void(WFile&)>& change)
{
    WFile file(name);
    WriteFaults gone(name, firstWriteInPlace, true);
    auto e = Raised([&] { change(file); });
    EXPECT_FALSE(e) << e->Message;
    EXPECT_EQ(RaisedNumber(Raised([&] { file.WClose(); })), 99);
}

} // namespace

TEST(DwfilePendingMark, AChangeLeftBehindBytesThatEndLikeABlockIsMadeByTheNextOpening)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const struct {
        const char* what;
        AnsiString lastData;
        int firstWriteInPlace; // of the file's writes: the block's comes just before
        std::function<void(WFile&, uint32_t a)> change;
        std::vector<Records> after;
    } rows[] = {
        {"the file ends with the mark, another record updated", Mark, 2,
         [](WFile& file, uint32_t a) {
             WRec rec;
             file.WEditFile(we_Update, 1, a, 0, Filled(rec, "A"));
         },
         {{"5-3.10.3"}, {"A", "bb", "ccc"}, {Mark}}},
        {"an appended record ends with the mark", "abcdefgh", 3,
         [](WFile& file, uint32_t) {
             WRec rec;
             file.WAppendRecToLogFile(1, Filled(rec, "x" + Mark));
         },
         {{"5-3.10.3"}, {"a", "bb", "ccc", "x" + Mark}, {"abcdefgh"}}},
    };
    for (const auto& r : rows) {
        uint32_t a = 0, last = 0;
        WriteBytes(name, EndingWith({r.lastData}, a, last));
        LeftAsABlock(name, r.firstWriteInPlace, [&](WFile& file) { r.change(file, a); });
        EXPECT_EQ(ReadLogicalFiles(name), r.after) << r.what;
    }
}

TEST(DwfilePendingMark, AChangeWhoseLaterWriteEndsTheFileLikeABlockIsMadeWhenOnlyThatWriteGotThere)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    // A raw write over four records of 18,000 bytes, the file's last bytes:
    // two writes in place, the second ending with the mark.
    uint32_t a = 0, first = 0;
    const AnsiString before = EndingWith(
        {AnsiString(18000, 'o'), AnsiString(18000, 'o'), AnsiString(18000, 'o'), AnsiString(18000, 'o')}, a, first);
    const uint32_t from = first + LenPrefix;
    AnsiString buffer = before.substr(from);
    for (char& c : buffer)
        if (c == 'o')
            c = 'n';
    buffer.replace(buffer.size() - Mark.size(), Mark.size(), Mark);
    ASSERT_GT(buffer.size(), MaxPendingWrite);
    WriteBytes(name, before);
    LeftAsABlock(name, 2, [&](WFile& file) { file.WriteBuf(2, from, 0, buffer.data(), int(buffer.size())); });
    // A power loss kept the later write and lost the earlier one.
    WriteBytes(name, Patched(ReadBytes(name), from + uint32_t(MaxPendingWrite), buffer.substr(MaxPendingWrite)));
    const AnsiString n(18000, 'n');
    EXPECT_EQ(ReadLogical(name, 2), (Records{n, n, n, n.substr(0, n.size() - Mark.size()) + Mark}));
}
