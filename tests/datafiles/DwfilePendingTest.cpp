// A change in place kept as a block behind the file's end: the block reads
// back only when it is whole, and the next opening carries it out.
#include "datafiles/DwfilePending.h"

#include "../support/EditFixture.h"
#include "../support/RecordFileReader.h"
#include "../support/RecordFileWriter.h"
#include "../support/TempFolder.h"
#include "datafiles/Dwfile.h"
#include "rtl/FileUtils.h"
#include "rtl/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads bytes, counting what it read.
PendingReader ReaderOf(const AnsiString& bytes, uint64_t* read = nullptr)
{
    return [&bytes, read](uint64_t at, char* data, size_t count) {
        if (at + count > bytes.size())
            return false;
        std::memcpy(data, bytes.data() + at, count);
        if (read)
            *read += count;
        return true;
    };
}

std::optional<FoundChange> Find(const AnsiString& bytes) { return FindPendingChange(bytes.size(), ReaderOf(bytes)); }

// A block found, and the new records it relies on whole.
std::optional<FoundChange> FindWhole(const AnsiString& bytes)
{
    std::optional<FoundChange> found = Find(bytes);
    if (found && !NewRecordsAreWhole(found->Change, ReaderOf(bytes)))
        found.reset();
    return found;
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
    const std::optional<FoundChange> found = FindWhole(whole.bytes);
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
        EXPECT_FALSE(FindWhole(b.bytes)) << b.what;

    // Finding a block reads the block and the bytes before it that would
    // end another; the new records are read only when they are asked for.
    uint64_t read = 0;
    ASSERT_TRUE(FindPendingChange(whole.bytes.size(), ReaderOf(whole.bytes, &read)));
    EXPECT_EQ(read, whole.bytes.size() - whole.blockStart + sizeof PendingMark);
    const AnsiString lost = changed(43, '\0');
    EXPECT_TRUE(Find(lost));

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

TEST(DwfilePending, ABlockTheLibraryWouldNotWriteIsLeftAloneAndTheFileReadsAsItIs)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const EditFixture f;
    auto block = [](std::vector<PendingWrite> writes) {
        PendingChange change;
        change.Writes = std::move(writes);
        return EncodePendingChange(change);
    };
    const uint32_t dataOfA = f.a + LenPrefix;
    const AnsiString valid = block({{dataOfA, "A"}});
    // A block relying on new records from newStart up to FileLen, with their
    // true checksum.
    auto claiming = [&f](std::vector<PendingWrite> writes, uint32_t newStart) {
        PendingChange change;
        change.Writes = std::move(writes);
        change.NewStart = newStart;
        change.NewLen = f.Len() - newStart;
        change.NewCrc = Crc32Of(f.bytes.data() + newStart, change.NewLen);
        return EncodePendingChange(change);
    };
    const std::vector<Records> before = EditFixture::With({"a", "bb", "ccc"});

    // What the library's own change does: carried out by the opening.
    WriteBytes(name, f.bytes + valid);
    EXPECT_EQ(ReadLogicalFiles(name), EditFixture::With({"A", "bb", "ccc"}));
    EXPECT_EQ(ReadBytes(name).size(), f.bytes.size());

    const struct {
        const char* what;
        AnsiString bytes;
    } crafted[] = {
        {"a write into FileCount", f.bytes + block({{OfsFileCount, LeBytes(9, 4)}})},
        {"a write across FileLen and FileCount", f.bytes + block({{OfsFileLen, LeBytes(f.Len(), 4) + LeBytes(3, 4)}})},
        {"FileLen made 8", f.bytes + block({{OfsFileLen, LeBytes(8, 4)}})},
        {"FileLen behind the block", f.bytes + block({{OfsFileLen, LeBytes(f.Len() + 20, 4)}})},
        {"a Start leading to its own entry", f.bytes + block({{uint32_t(LogInfoAdr(1)), LeBytes(LogInfoAdr(1), 4)}})},
        {"a record leading to itself", f.bytes + block({{f.a + OfsPrefixNext, LeBytes(f.a, 4)}})},
        {"a record cut short", f.bytes + block({{f.a + OfsPrefixLen, LeBytes(900, 2)}})},
        {"4,000 writes", f.bytes + block(std::vector<PendingWrite>(4000, PendingWrite{dataOfA, "x"}))},
        {"a write of no bytes", f.bytes + block({{dataOfA, "A"}, {dataOfA, ""}})},
        {"no writes", f.bytes + block({})},
        {"a block right behind another", f.bytes + valid + block({{dataOfA, "B"}})},
        {"new records claimed from inside the table", f.bytes + claiming({{dataOfA, "A"}}, OfsLogTable)},
    };
    for (const auto& c : crafted)
        for (bool writable : {false, true}) {
            WriteBytes(name, c.bytes);
            EXPECT_EQ(ReadLogicalFiles(name, writable), before) << c.what << ", writable " << writable;
            EXPECT_EQ(ReadBytes(name), c.bytes) << c.what << ", writable " << writable;
        }

    // A file that is only a block stays as it is.
    const AnsiString alone = block({});
    for (ZFileMode mode : {zfm_Read, zfm_ReadWrite}) {
        WriteBytes(name, alone);
        Raised([&] {
            WFile file(name, mode);
            WRec rec;
            while (file.WRead(&rec)) {
            }
        });
        Raised([&] { WFile file(name, char(mode == zfm_Read ? 1 : 3)); });
        EXPECT_EQ(ReadBytes(name), alone) << mode;
    }
}

TEST(DwfilePending, OpeningAFileWhoseEndClaimsAHugeBlockCostsNoMoreThanReadingItsLastBlock)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    auto trailer = [](uint32_t writesLen, const AnsiString& writes) {
        AnsiString fields = LeBytes(writesLen, 4) + LeBytes(0, 4) + LeBytes(0, 4) + LeBytes(0, 4);
        const AnsiString summed = writes + fields;
        return fields + LeBytes(Crc32Of(summed.data(), summed.size()), 4) + AnsiString(PendingMark, sizeof PendingMark);
    };
    auto openingTakes = [&] {
        const ULONGLONG start = GetTickCount64();
        for (char access : {char(1), char(3)}) {
            try {
                WFile file(name, access);
            } catch (const Exception&) {
                // the library's own error, never a failure to allocate
            }
        }
        return GetTickCount64() - start;
    };

    // A sparse file of 3.75 GB: head at its start, end as its last bytes.
    const uint64_t size = 0xF0000000ull;
    auto laySparse = [&](const AnsiString& head, const AnsiString& end) {
        HANDLE h = CreateFileW(ToWide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD put = 0;
        ASSERT_TRUE(WriteFile(h, head.data(), DWORD(head.size()), &put, nullptr));
        LARGE_INTEGER at;
        at.QuadPart = LONGLONG(size - end.size());
        ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
        ASSERT_TRUE(WriteFile(h, end.data(), DWORD(end.size()), &put, nullptr));
        CloseHandle(h);
    };

    // Its last bytes claim a block of all of it.
    laySparse("", trailer(uint32_t(size - LenPendingTrailer), ""));
    EXPECT_LT(openingTakes(), 2000u);

    // A small whole block whose new records claim every byte before it: no
    // change of the library's, refused before a byte of them is read.
    {
        const AnsiString head = RecordFileWriter(1).Bytes();
        PendingChange change;
        change.Writes = {{OfsFileLen, head.substr(0, 4)}};
        change.NewLen = uint32_t(size - EncodePendingChange(change).size());
        laySparse(head, EncodePendingChange(change));
    }
    EXPECT_LT(openingTakes(), 500u);
    DeleteFileW(ToWide(name).c_str());

    // 24 MB of writes of no bytes, the checksum right.
    AnsiString writes;
    for (int i = 0; i < 4000000; ++i)
        writes += LeBytes(8, 4) + LeBytes(0, 2);
    WriteBytes(name, RecordFileWriter(1).Bytes() + writes + trailer(uint32_t(writes.size()), writes));
    EXPECT_LT(openingTakes(), 1000u);
}
