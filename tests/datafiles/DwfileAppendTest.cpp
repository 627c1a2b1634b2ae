// Record files: appends at the end of a logical file and of a simple file.
#include "datafiles/Dwfile.h"

#include "../support/EditFixture.h"
#include "../support/TempFolder.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

namespace {

// Logical file 1 of a source file: x1 leads past x2 to x3, a deleted
// record is passed over physically, then x4.
AnsiString SourceFile()
{
    // Live returns each record's address, which Link and Entry need once every record is in place,
    // so the chain is set up last.
    RecordFileWriter w(2);
    w.LogicalFile(0, {"5-3.10.3"});
    const uint32_t x1 = w.Live("x1", 5);
    w.Live("x2");
    const uint32_t x3 = w.Live("x3");
    w.Deleted("dd");
    w.Live("x4", 6);
    w.End();
    // x1's next field is pointed at x3, so x2 lies between them on the disk but outside the chain;
    // from x3 the readers go on physically, past the deleted dd, to x4 and the end.
    w.Link(x1, x3);
    // Len counts only what the chain reaches: x1, x3 and x4, three records of two data bytes each,
    // and not x2.
    w.Entry(1, x1, RecordFileWriter::ChainLen({2, 2, 2}));
    return w.Bytes();
}

} // namespace

TEST(DwfileAppend, ARecordGoesBehindTheLastLiveRecordOfItsChain)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const EditFixture f;
    // The appended record lands at the old FileLen, and the append returns that address.
    const uint32_t L = f.Len();
    const uint32_t len1 = RecordFileWriter::ChainLen({1, 2, 3});
    WRec rec;
    // The buffer's next field is preset to 0x1234, so the check below shows that the caller's copy
    // keeps it while the disk gets the next value the append chooses.
    FillRecord(rec, 2, "new", 0x1234);

    WriteBytes(name, f.bytes);
    {
        WFile file(name);
        EXPECT_EQ(file.WAppendRecToLogFile(1, &rec), L);
        EXPECT_EQ(rec.next, 0x1234u); // the caller's buffer is not changed
    }
    // The old last record c now leads to the new one; its next field is the four bytes at offset 1
    // of the record.
    AnsiString want = Patched(f.bytes, f.c + 1, LeBytes(L, 4));
    // FileLen, at offset 0 of the header, grows by 10: three data bytes plus the 7 bytes every
    // record carries. At offset 16 lies logical file 1's Start, unchanged as f.a, followed by its
    // Len, which is also 10 larger.
    want = Patched(Patched(want, 0, LeBytes(L + 10, 4)), 16, LeBytes(f.a, 4) + LeBytes(len1 + 10, 4));
    // The new record takes c's old next, the end record f.end1, so the chain still ends where it
    // did.
    EXPECT_EQ(ReadBytes(name), want + RecordBytes(2, f.end1, "new"));

    // A chain whose last record was deleted: the new record leads to it,
    // and the readers pass over it to the end.
    WriteBytes(name, f.bytes);
    {
        WFile file(name);
        // c is deleted first; its 10 bytes join the dead space, but its next field still leads to
        // the end record.
        file.WEditFile(we_Delete, 1, f.c, 0, &rec);
        EXPECT_EQ(file.WAppendRecToLogFile(1, &rec), L);
        // The new record goes behind b, the last live record, and leads on to the deleted c, from
        // which the readers reach the end.
        EXPECT_EQ(file.ReadNextAdr(L), f.c);
        EXPECT_EQ(file.ReadNextAdr(f.b), L);
    }
    EXPECT_EQ(ReadLogicalFiles(name), EditFixture::With({"a", "bb", "new"}));
    EXPECT_EQ(DeadSpace(name), 11 + 10);

    // An empty logical file: Start is the new record, which leads to the
    // old Start (its end record).
    RecordFileWriter w(3);
    w.LogicalFile(0, {"5-3.10.3"});
    const AnsiString empty = w.Bytes();
    // Offset 16 holds logical file 1's Start, which is the address the new record must lead to.
    const uint32_t start1 = uint32_t(LeU32(empty.data() + 16));
    WriteBytes(name, empty);
    {
        WFile file(name);
        // The new record lands at the old end of the file, which is the file's size.
        EXPECT_EQ(file.WAppendRecToLogFile(1, &rec), empty.size());
        // Len is 18: the 8-byte end record plus the 10-byte new record.
        EXPECT_EQ(file.RLenLogFile(1), 8 + 10);
    }
    want = Patched(Patched(empty, 0, LeBytes(empty.size() + 10, 4)), 16,
                   LeBytes(empty.size(), 4) + LeBytes(8 + 10, 4));
    EXPECT_EQ(ReadBytes(name), want + RecordBytes(2, start1, "new"));
    EXPECT_EQ(ReadLogical(name, 1), Records{"new"});
}

TEST(DwfileAppend, CopiesOfAnotherLogicalFileFollowTheSourceOrderAndTheFilter)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const AnsiString source = dir / "src.qir";
    const EditFixture f;
    const uint32_t L = f.Len();
    WriteBytes(source, SourceFile());

    // Every record: copies one behind another, the last leads to the end.
    WriteBytes(name, f.bytes);
    {
        WFile file(name), src(source, true);
        // No filter is given, so every record the source chain reaches is copied behind c.
        file.WAddAllRecsFrom(&src, 1, 1, nullptr, nullptr);
        EXPECT_EQ(file.ReadNextAdr(f.c), L);
    }
    EXPECT_EQ(ReadLogicalFiles(name), EditFixture::With({"a", "bb", "ccc", "x1", "x3", "x4"}));
    // The copies keep their first byte from the source (5, 0, 6) but not its links. x1 and x3 lie
    // back to back with no next, and only x4 leads to the end record f.end1.
    const AnsiString copies = RecordBytes(5, NoNext, "x1") + RecordBytes(0, NoNext, "x3") + RecordBytes(6, f.end1, "x4");
    EXPECT_EQ(ReadBytes(name).substr(L), copies);
    // The deleted dd and the unreached x2 are not copied, so the dead space stays at 11.
    EXPECT_EQ(DeadSpace(name), 11);

    // A filter with its context; into an empty logical file.
    RecordFileWriter w(3);
    w.LogicalFile(0, {"5-3.10.3"});
    WriteBytes(name, w.Bytes());
    int asked = 0;
    // The context is the test's counter; the filter counts each call and keeps every record except
    // x3.
    const WRecFilter notX3 = [](void* ctx, WRec* rec) {
        ++*static_cast<int*>(ctx);
        return RecData(*rec) != "x3";
    };
    {
        WFile file(name), src(source, true);
        file.WAddAllRecsFrom(&src, 1, 2, notX3, &asked);
    }
    // The filter is called once for each record the source chain reaches: x1, x3 and x4, but not
    // x2.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(ReadLogical(name, 2), (Records{"x1", "x4"}));
    EXPECT_TRUE(ReadLogical(name, 1).empty());

    // A filter that takes nothing writes nothing.
    WriteBytes(name, f.bytes);
    {
        WFile file(name), src(source, true);
        file.WAddAllRecsFrom(&src, 1, 1, [](void*, WRec*) { return false; }, nullptr);
    }
    // With no record taken, neither the header nor any next field is written.
    EXPECT_EQ(ReadBytes(name), f.bytes);
}

TEST(DwfileAppend, TheRecordsOfASimpleFileGoBehindTheChain)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const AnsiString simple = dir / "s.qir";
    const EditFixture f;
    // The records hold 2, 4 and 3 data bytes. 0x80 is the kind byte a delete writes, so skip is
    // passed over.
    WriteBytes(simple, RecordBytes(1, NoNext, "s1") + RecordBytes(0x80, NoNext, "skip") + RecordBytes(2, NoNext, "s22") +
                           EndRecordBytes());
    WriteBytes(name, f.bytes);
    {
        WFile file(name);
        // The records go behind keep, the only record of logical file 2.
        file.WAppendGroup(2, simple);
    }
    EXPECT_EQ(ReadLogicalFiles(name)[2], (Records{"keep", "s1", "s22"}));
    EXPECT_EQ(DeadSpace(name), 11);
    // 9, 11 and 10 bytes for the three records (their data plus 7 each), and 8 for the end record.
    EXPECT_EQ(ReadBytes(simple).size(), 9u + 11 + 10 + 8); // the source is left as it was

    // A source of nothing but its end record: nothing is written.
    WriteBytes(simple, EndRecordBytes());
    WriteBytes(name, f.bytes);
    {
        WFile file(name);
        // An end record alone leaves nothing to append, so the header is not touched either.
        file.WAppendGroup(1, simple);
    }
    EXPECT_EQ(ReadBytes(name), f.bytes);
}

TEST(DwfileAppend, ARecordAppendedToASimpleFileIsOneItsReadersReach)
{
    TempFolder dir;
    const AnsiString name = dir / "s.qir";
    const AnsiString two = RecordBytes(0, NoNext, "one") + RecordBytes(0, NoNext, "two");
    const struct {
        const char* what;
        ZFileMode mode;
        AnsiString before;
        bool writeFirst; // a WWrite before the append
        AnsiString after; // empty: refused, the file as it was
    } cases[] = {
        {"a file being created", zfm_Create, "", true, RecordBytes(0, NoNext, "w") + RecordBytes(7, NoNext, "new")},
        {"a file opened for appending", zfm_Append, two + EndRecordBytes(), false, two + RecordBytes(7, NoNext, "new")},
        {"appended after a write", zfm_Append, two + EndRecordBytes(), true,
         two + RecordBytes(0, NoNext, "w") + RecordBytes(7, NoNext, "new")},
        {"a whole file opened for reading and writing", zfm_ReadWrite, two + EndRecordBytes(), false,
         two + RecordBytes(7, NoNext, "new")},
        {"shared reading and writing", zfm_ShareReadWrite, two + EndRecordBytes(), false,
         two + RecordBytes(7, NoNext, "new")},
        {"a file without its end record", zfm_ReadWrite, two, false, ""},
    };
    // zfm_Create starts the file afresh, so its before bytes are not kept. The other modes keep
    // the two records and append in place of the end record.
    for (const auto& k : cases) {
        WriteBytes(name, k.before);
        WRec rec;
        std::optional<Exception> e;
        {
            WFile file(name, k.mode);
            if (k.writeFirst) {
                FillRecord(rec, 0, "w");
                file.WWrite(&rec);
            }
            // This is FileLen before the append; a record of 3 data bytes must add 10.
            const uint32_t fileLen = file.FileLen;
            FillRecord(rec, 7, "new", 0x55);
            e = Raised([&] { file.WWriteAppend(&rec); });
            if (!e) {
                EXPECT_EQ(file.FileLen, fileLen + 10) << k.what;
                EXPECT_EQ(rec.next, 0x55u) << k.what;
            }
        }
        if (k.after.empty()) {
            ASSERT_EQ(RaisedNumber(e), 0) << k.what;
            EXPECT_EQ(e->Message, "Файл " + name + " не оканчивается записью конца файла: дозапись невозможна");
            EXPECT_EQ(ReadBytes(name), k.before) << k.what;
            continue;
        }
        EXPECT_FALSE(e) << k.what << ": " << (e ? e->Message : "");
        // An end record is written again behind the appended record.
        EXPECT_EQ(ReadBytes(name), k.after + EndRecordBytes()) << k.what;
        WFile file(name, zfm_Read);
        Records got;
        while (file.WRead(&rec))
            got.push_back(RecData(rec));
        EXPECT_EQ(got.back(), "new") << k.what;
    }

    // Refused: a composite file, a file opened for reading, a record the
    // readers would take for the end.
    const EditFixture f;
    WriteBytes(dir / "c.qir", f.bytes);
    WriteBytes(name, two + EndRecordBytes());
    WRec rec;
    FillRecord(rec, 0, "x");
    {
        WFile composite(dir / "c.qir");
        auto e = Raised([&] { composite.WWriteAppend(&rec); });
        ASSERT_EQ(RaisedNumber(e), 0);
        EXPECT_EQ(e->Message, "Файл " + dir / "c.qir" + " должен быть простым");
        WFile reading(name, zfm_Read);
        // A file opened only for reading is refused with number 18.
        EXPECT_EQ(RaisedNumber(Raised([&] { reading.WWriteAppend(&rec); })), 18);
    }
    {
        WFile file(name, zfm_ReadWrite);
        FillRecord(rec, 0, "@");
        EXPECT_EQ(RaisedNumber(Raised([&] { file.WWriteAppend(&rec); })), 0);
    }
    EXPECT_EQ(ReadBytes(name), two + EndRecordBytes());
    EXPECT_EQ(ReadBytes(dir / "c.qir"), f.bytes);
}

TEST(DwfileAppend, ASharedSimpleFilesLengthAfterAnAppendHoldsTheOtherWritersAppends)
{
    TempFolder dir;
    const AnsiString name = dir / "s.qir";
    WriteBytes(name, RecordBytes(0, NoNext, "one") + EndRecordBytes());
    WFile a(name, zfm_ShareReadWrite), b(name, zfm_ShareReadWrite);
    const struct {
        WFile* writer;
        const char* data;
    } appends[] = {{&b, "b1"}, {&a, "a22"}, {&a, "a3"}, {&b, "b4444"}};
    for (const auto& k : appends) {
        WRec rec;
        k.writer->WWriteAppend(Filled(rec, k.data));
        // After each append, the writer's length is the size on disk, so it also covers what the
        // other writer appended before.
        EXPECT_EQ(k.writer->GetLenFile(), ReadBytes(name).size()) << k.data;
    }
    a.WClose();
    b.WClose();
    // The records read in the order the appends were made, whichever object made them.
    EXPECT_EQ(ReadSimple(name), (Records{"one", "b1", "a22", "a3", "b4444"}));
}
