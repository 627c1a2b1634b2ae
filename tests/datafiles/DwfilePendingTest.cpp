// A change in place kept as a block behind the file's end: the block reads
// back only when it is whole, and the next opening carries it out.
#include "datafiles/DwfilePending.h"

#include "../support/RecordFileReader.h"
#include "../support/RecordFileWriter.h"
#include "../support/TempFolder.h"
#include "datafiles/Dwfile.h"
#include "rtl/FileUtils.h"
#include "rtl/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::optional<FoundChange> Find(const AnsiString& bytes)
{
    return FindPendingChange(bytes.size(), [&](uint64_t at, char* data, size_t count) {
        if (at + count > bytes.size())
            return false;
        std::memcpy(data, bytes.data() + at, count);
        return true;
    });
}

// Bytes in use, new records behind them, and the block of a change.
struct Laid {
    AnsiString bytes;
    uint32_t blockStart;
};

Laid WithBlock(const AnsiString& inUse, const AnsiString& fresh, std::vector<PendingWrite> writes)
{
    PendingChange change;
    change.Writes = std::move(writes);
    change.NewStart = uint32_t(inUse.size());
    change.NewLen = uint32_t(fresh.size());
    change.NewCrc = Crc32Of(fresh.data(), fresh.size());
    const AnsiString body = inUse + fresh;
    return {body + EncodePendingChange(change), uint32_t(body.size())};
}

} // namespace

TEST(DwfilePending, ABlockReadsBackOnlyWhenItAndTheRecordsItReliesOnAreWhole)
{
    const AnsiString inUse(40, 'u');
    const Laid whole = WithBlock(inUse, "NEWREC", {{4, "abcd"}, {30, AnsiString(3, '\0')}});
    const std::optional<FoundChange> found = Find(whole.bytes);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->BlockStart, whole.blockStart);
    ASSERT_EQ(found->Change.Writes.size(), 2u);
    EXPECT_EQ(found->Change.Writes[0].At, 4u);
    EXPECT_EQ(found->Change.Writes[0].Bytes, "abcd");
    EXPECT_EQ(found->Change.Writes[1].Bytes, AnsiString(3, '\0'));
    EXPECT_EQ(found->Change.NewStart, 40u);
    EXPECT_EQ(found->Change.NewLen, 6u);

    auto changed = [&](size_t at, char to) {
        AnsiString b = whole.bytes;
        b[at] = to;
        return b;
    };
    const struct {
        const char* what;
        AnsiString bytes;
    } broken[] = {
        {"no block at all", inUse},
        {"the block cut short", whole.bytes.substr(0, whole.bytes.size() - 1)},
        {"a byte of a write changed", changed(whole.blockStart + 7, 'X')},
        {"its mark changed", changed(whole.bytes.size() - 1, '0')},
        {"zeros where the block's start should be", inUse + "NEWREC" + AnsiString(10, '\0') +
                                                       whole.bytes.substr(whole.blockStart + 10)},
        {"a new record lost", changed(43, '\0')},
        {"a file shorter than a trailer", whole.bytes.substr(whole.bytes.size() - 10)},
    };
    for (const auto& b : broken)
        EXPECT_FALSE(Find(b.bytes)) << b.what;

    // A write that would reach into the block itself is no write of a change.
    const Laid reaching = WithBlock(inUse, "", {{38, "abcdef"}});
    EXPECT_FALSE(Find(reaching.bytes));
}

TEST(DwfilePending, TheNextOpeningCarriesOutAWholeBlockAndLeavesABrokenOne)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    RecordFileWriter w(2);
    w.LogicalFile(0, {"5-3.10.3"});
    const uint32_t start = w.LogicalFile(1, {"old"});
    const AnsiString before = w.Bytes();
    const uint32_t fileLen = uint32_t(before.size());

    // The change: a new first record of logical file 1 behind FileLen, led
    // to by Start, with FileLen and Len moved.
    const AnsiString fresh = RecordBytes(0, start, "new");
    const Laid laid = WithBlock(before, fresh,
                                {{0, LeBytes(fileLen + fresh.size(), 4)},
                                 {8 + 8, LeBytes(fileLen, 4) + LeBytes(10 + 10 + 8, 4)}});
    for (bool readOnly : {true, false}) {
        WriteBytes(name, laid.bytes);
        {
            auto file = readOnly ? std::make_unique<WFile>(name, true) : std::make_unique<WFile>(name);
            EXPECT_EQ(ReadLogical(*file, 1), (Records{"new", "old"})) << readOnly;
            EXPECT_EQ(file->FileLen, fileLen + fresh.size());
        }
        AnsiString after = before + fresh;
        after.replace(0, 4, LeBytes(fileLen + fresh.size(), 4));
        after.replace(16, 8, LeBytes(fileLen, 4) + LeBytes(28, 4));
        EXPECT_EQ(ReadBytes(name), after) << readOnly;
    }

    // A block cut short: the file reads as before, its bytes stay.
    WriteBytes(name, laid.bytes.substr(0, laid.bytes.size() - 3));
    EXPECT_EQ(ReadLogical(name, 1), Records{"old"});
    EXPECT_EQ(ReadBytes(name), laid.bytes.substr(0, laid.bytes.size() - 3));
}

TEST(DwfilePending, BytesBehindASimpleFilesEndRecordAreCutBeforeAnAppend)
{
    TempFolder dir;
    const AnsiString name = dir / "s.qir";
    const AnsiString stream = RecordBytes(0, NoNext, "one") + EndRecordBytes();
    WriteBytes(name, stream + AnsiString(37, '\0'));
    {
        WFile file(name, zfm_Append);
        WRec rec;
        FillRecord(rec, 0, "two");
        file.WWrite(&rec);
        file.WClose();
    }
    EXPECT_EQ(ReadBytes(name), RecordBytes(0, NoNext, "one") + RecordBytes(0, NoNext, "two") + EndRecordBytes());

    // A stream without any end record is still refused.
    WriteBytes(name, RecordBytes(0, NoNext, "one") + AnsiString(3, 'x'));
    auto e = Raised([&] { WFile file(name, zfm_Append); });
    ASSERT_EQ(RaisedNumber(e), 0);
    EXPECT_EQ(e->Message, "Файл " + name + " не оканчивается записью конца файла: дозапись невозможна");
}
