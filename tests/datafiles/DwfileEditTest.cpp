// Record files: editing logical files in place.
#include "datafiles/Dwfile.h"

#include "../support/EditFixture.h"
#include "../support/TempFolder.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <functional>

TEST(DwfileEdit, EveryEditLeavesTheChainAndTheDeadSpaceItShould)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const EditFixture f;
    const uint32_t L = f.Len(); // the old FileLen, where new records go
    using Edit = std::function<unsigned long(WFile&, WRec&)>;
    // Each case edits logical file 1 of a fresh copy. A record of n data bytes takes n + 7 bytes,
    // and that gives the growths. A replace by BBBBB adds 12 and kills bb's 9. A group of g, gg
    // and ggg adds 8 + 9 + 10 = 27.
    const struct {
        const char* what;
        Edit edit;
        // This is the new record's address L for writes at FileLen; otherwise it is the record
        // that was touched, and 0 for groups and MoveChain.
        unsigned long result;
        Records one;    // logical file 1 afterwards
        int fileGrowth; // of FileLen
        int deadGrowth; // of the dead space
    } cases[] = {
        {"delete the middle record", [&](WFile& w, WRec& r) { return w.WEditFile(we_Delete, 1, f.b, 0, &r); }, f.b,
         {"a", "ccc"}, 0, 9},
        {"delete the first record", [&](WFile& w, WRec& r) { return w.WEditFile(we_Delete, 1, f.a, 0, &r); }, f.a,
         {"bb", "ccc"}, 0, 8},
        {"replace by a longer record",
         [&](WFile& w, WRec& r) { return w.WEditFile(we_Replace, 1, f.b, w.ReadNextAdr(f.b), Filled(r, "BBBBB")); },
         L, {"a", "BBBBB", "ccc"}, 12, 9},
        {"insert behind a record",
         [&](WFile& w, WRec& r) { return w.WEditFile(we_Insert, 1, f.a, f.b, Filled(r, "new")); }, L,
         {"a", "new", "bb", "ccc"}, 10, 0},
        {"insert at the front",
         [&](WFile& w, WRec& r) { return w.WEditFile(we_Insert, 1, EmptyAdr, f.a, Filled(r, "new")); }, L,
         {"new", "a", "bb", "ccc"}, 10, 0},
        {"update in place", [&](WFile& w, WRec& r) { return w.WEditFile(we_Update, 1, f.b, 0, Filled(r, "XY")); },
         f.b, {"a", "XY", "ccc"}, 0, 0},
        {"update or replace: the same length",
         [&](WFile& w, WRec& r) { return w.WEditFile(we_UpdateOrReplace, 1, f.b, 0, Filled(r, "XY")); }, f.b,
         {"a", "XY", "ccc"}, 0, 0},
        {"update or replace: another length",
         [&](WFile& w, WRec& r) { return w.WEditFile(we_UpdateOrReplace, 1, f.b, 0, Filled(r, "XYZW")); }, L,
         {"a", "XYZW", "ccc"}, 11, 9},
        {"a group of three behind a record",
         [&](WFile& w, WRec& r) {
             // GroupFirst and GroupNext get no addresses and only write their records at FileLen.
             // GroupLast writes the third record and links the whole group behind a and before b,
             // returning 0.
             w.WEditFile(we_GroupFirst, 1, 0, 0, Filled(r, "g"));
             w.WEditFile(we_GroupNext, 1, 0, 0, Filled(r, "gg"));
             return w.WEditFile(we_GroupLast, 1, f.a, f.b, Filled(r, "ggg"));
         },
         0, {"a", "g", "gg", "ggg", "bb", "ccc"}, 27, 0},
        {"a group at the front",
         [&](WFile& w, WRec& r) {
             // With EmptyAdr as the record to go behind, the group becomes Start and its last
             // record leads to a.
             w.WEditFile(we_GroupFirst, 1, 0, 0, Filled(r, "g"));
             return w.WEditFile(we_GroupLast, 1, EmptyAdr, f.a, Filled(r, "gg"));
         },
         0, {"g", "gg", "a", "bb", "ccc"}, 17, 0},
        {"InsRec behind a record", [&](WFile& w, WRec& r) { return w.InsRec(1, f.a, Filled(r, "new")); }, L,
         {"a", "new", "bb", "ccc"}, 10, 0},
        {"InsRec at the front", [&](WFile& w, WRec& r) { return w.InsRec(1, 0, Filled(r, "new")); }, L,
         {"new", "a", "bb", "ccc"}, 10, 0},
        {"MovRec behind the last record", [&](WFile& w, WRec&) { return w.MovRec(1, f.a, f.c); }, f.b,
         {"a", "ccc", "bb"}, 0, 0},
        {"MovRec of the first record", [&](WFile& w, WRec&) { return w.MovRec(1, 0, f.c); }, f.a,
         {"bb", "ccc", "a"}, 0, 0},
        {"MovRec to the front", [&](WFile& w, WRec&) { return w.MovRec(1, f.b, 0); }, f.c, {"ccc", "a", "bb"}, 0, 0},
        {"MovRec onto its own place", [&](WFile& w, WRec&) { return w.MovRec(1, f.a, f.a); }, f.b,
         {"a", "bb", "ccc"}, 0, 0},
        {"MovRec behind itself", [&](WFile& w, WRec&) { return w.MovRec(1, f.a, f.b); }, f.b, {"a", "bb", "ccc"}, 0,
         0},
        {"MoveChain of two records to the end",
         [&](WFile& w, WRec&) {
             // The segment a to b, whose predecessor 0 stands for Start, goes behind c. MoveChain
             // returns nothing, so the case returns 0.
             w.MoveChain(1, 0, f.a, f.b, f.c);
             return 0ul;
         },
         0, {"ccc", "a", "bb"}, 0, 0},
        {"MoveChain of one record to the front",
         [&](WFile& w, WRec&) {
             // The one-record segment c, found behind b, goes to the front, behind 0.
             w.MoveChain(1, f.b, f.c, f.c, 0);
             return 0ul;
         },
         0, {"ccc", "a", "bb"}, 0, 0},
        {"ReChain of two records behind the last",
         [&](WFile& w, WRec& r) { return w.ReChain(1, f.a, f.b, f.c, Filled(r, "A")); }, L, {"ccc", "A", "bb"}, 8, 8},
        {"ReChain of one record to the front",
         [&](WFile& w, WRec& r) { return w.ReChain(1, f.c, f.c, 0, Filled(r, "C")); }, L, {"C", "a", "bb"}, 8, 10},
        {"ReChain with last = after is a replace",
         [&](WFile& w, WRec& r) { return w.ReChain(1, f.b, f.c, f.c, Filled(r, "X")); }, L, {"a", "X", "ccc"}, 8, 9},
    };
    const int64_t dead = 11; // the fixture's deleted record
    for (const auto& k : cases) {
        WriteBytes(name, f.bytes);
        uint32_t fileLen;
        std::vector<LogInfo> table;
        {
            WFile file(name);
            WRec rec;
            EXPECT_EQ(k.edit(file, rec), k.result) << k.what;
            // The object's FileLen and table are taken before it closes, so they can be compared
            // with what a fresh opening reads from the disk.
            fileLen = file.FileLen;
            table = file.LogTable;
        }
        EXPECT_EQ(ReadLogicalFiles(name), EditFixture::With(k.one)) << k.what;
        EXPECT_EQ(DeadSpace(name), dead + k.deadGrowth) << k.what;
        // What the object held is what the file says.
        WFile again(name, true);
        EXPECT_EQ(again.FileLen, L + k.fileGrowth) << k.what;
        EXPECT_EQ(fileLen, again.FileLen) << k.what;
        // Start and Len of every logical file must match, not only those of file 1.
        for (size_t n = 0; n < table.size(); ++n) {
            EXPECT_EQ(table[n].Start, again.LogTable[n].Start) << k.what << " " << n;
            EXPECT_EQ(table[n].Len, again.LogTable[n].Len) << k.what << " " << n;
        }
    }
}

TEST(DwfileEdit, EditsWriteOnlyTheBytesTheFormatNames)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const EditFixture f;
    const uint32_t L = f.Len();
    const uint32_t len1 = RecordFileWriter::ChainLen({1, 2, 3});
    const AnsiString before = f.bytes;
    WRec rec;

    // A delete: the kind byte and Len; Ofs is the deleted record.
    WriteBytes(name, before);
    {
        WFile file(name);
        file.WEditFile(we_Delete, 1, f.b, 0, &rec);
        // After a delete, Ofs holds the deleted record's address.
        EXPECT_EQ(file.Ofs, f.b);
    }
    // Only b's kind byte becomes 0x80, and Len, at offset 20, falls by 9: bb's 2 data bytes plus
    // 7.
    EXPECT_EQ(ReadBytes(name), Patched(Patched(before, f.b, "\x80"), 20, LeBytes(len1 - 9, 4)));

    // A replace: the copy at FileLen leads on; the old record is superseded
    // and leads to the copy; FileLen and Len.
    WriteBytes(name, before);
    {
        WFile file(name);
        // The third argument of Filled sets the record's kind byte, 3 here, as the copy written
        // below shows.
        file.WEditFile(we_Replace, 1, f.b, f.c, Filled(rec, "BBBBB", 3));
        EXPECT_EQ(rec.next, f.c); // the caller's buffer keeps the next field set
    }
    // The old b is marked 0x80, and its next field at offset 1 leads to the copy at L.
    AnsiString replaced = Patched(before, f.b, "\x80" + LeBytes(L, 4));
    // FileLen grows by 12 (5 data bytes plus 7). Len grows by 3, the difference between BBBBB and
    // bb.
    replaced = Patched(Patched(replaced, 0, LeBytes(L + 12, 4)), 20, LeBytes(len1 + 3, 4));
    EXPECT_EQ(ReadBytes(name), replaced + RecordBytes(3, f.c, "BBBBB"));

    // An insert at the front: Start is the new record.
    WriteBytes(name, before);
    {
        WFile file(name);
        file.WEditFile(we_Insert, 1, EmptyAdr, f.a, Filled(rec, "new"));
    }
    // FileLen grows by 10; logical file 1's Start at offset 16 becomes L, and its Len just behind
    // it grows by 10.
    AnsiString inserted = Patched(Patched(before, 0, LeBytes(L + 10, 4)), 16, LeBytes(L, 4) + LeBytes(len1 + 10, 4));
    EXPECT_EQ(ReadBytes(name), inserted + RecordBytes(0, f.a, "new"));

    // A group of three behind "a": a's next field is the group's first
    // address, the first two lie one behind another, the third leads on.
    WriteBytes(name, before);
    {
        WFile file(name);
        file.WEditFile(we_GroupFirst, 1, 0, 0, Filled(rec, "g"));
        file.WEditFile(we_GroupNext, 1, 0, 0, Filled(rec, "gg"));
        file.ReadNextAdr(f.a); // moves the file: the group goes on where it ended all the same
        file.WEditFile(we_GroupLast, 1, f.a, f.b, Filled(rec, "ggg"));
    }
    // a's next field, at offset 1 of a, becomes L, where g lies.
    AnsiString grouped = Patched(before, f.a + 1, LeBytes(L, 4));
    // FileLen and Len both grow by 27, the three group records of 8, 9 and 10 bytes.
    grouped = Patched(Patched(grouped, 0, LeBytes(L + 27, 4)), 20, LeBytes(len1 + 27, 4));
    EXPECT_EQ(ReadBytes(name), grouped + RecordBytes(0, NoNext, "g") + RecordBytes(0, NoNext, "gg") +
                                   RecordBytes(0, f.b, "ggg"));

    // Moves that change nothing write nothing; op values outside 1 to 8 neither.
    WriteBytes(name, before);
    {
        WFile file(name);
        // MovRec moves the record behind its second argument to behind its third and returns that
        // record's address. Here b would go behind a, where it already is.
        EXPECT_EQ(file.MovRec(1, f.a, f.a), f.b);
        EXPECT_EQ(file.MovRec(1, f.a, f.b), f.b);
        // 0 stands for Start, so a would go behind itself.
        EXPECT_EQ(file.MovRec(1, 0, f.a), f.a);
        // Op values 0 and 9 name no edit; each returns 0 and writes nothing.
        EXPECT_EQ(file.WEditFile(WEdit(0), 1, f.a, 0, Filled(rec, "x")), 0u);
        EXPECT_EQ(file.WEditFile(WEdit(9), 1, f.a, 0, Filled(rec, "x")), 0u);
    }
    EXPECT_EQ(ReadBytes(name), before);
}

TEST(DwfileEdit, UpdateOrReplaceThroughAReplacedRecordReachesItsLatestCopy)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const EditFixture f;
    const uint32_t L = f.Len();
    WriteBytes(name, f.bytes);
    {
        WFile file(name);
        WRec rec;
        // BBBB differs in length from bb, so b is replaced by a copy at L (4 + 7 = 11 bytes).
        EXPECT_EQ(file.WEditFile(we_UpdateOrReplace, 1, f.b, 0, Filled(rec, "BBBB")), L);
        // The call still names b and follows b's next to the copy, whose 4 bytes XXXX match.
        EXPECT_EQ(file.WEditFile(we_UpdateOrReplace, 1, f.b, 0, Filled(rec, "XXXX")), L); // updated in the copy
        // YY differs from the copy's 4 bytes, so a second copy goes at L + 11, behind the first.
        EXPECT_EQ(file.WEditFile(we_UpdateOrReplace, 1, f.b, 0, Filled(rec, "YY")), L + 11);
        EXPECT_EQ(file.WEditFile(we_UpdateOrReplace, 1, f.b, 0, Filled(rec, "ZZ")), L + 11);
        // The chain runs from b to L to L + 11 to c; each superseded record leads on to the later
        // copy.
        EXPECT_EQ(file.ReadNextAdr(f.b), L);
        EXPECT_EQ(file.ReadNextAdr(L), L + 11);
        EXPECT_EQ(file.ReadNextAdr(L + 11), f.c);
    }
    EXPECT_EQ(ReadLogicalFiles(name), EditFixture::With({"a", "ZZ", "ccc"}));
    // The 11 of the fixture, 9 for bb and 11 for the first copy; the second copy is live.
    EXPECT_EQ(DeadSpace(name), 11 + 9 + 11);
}

TEST(DwfileEdit, AnUpdateLeavesTheFileWhereTheNextReadGoesOn)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    RecordFileWriter w(2);
    w.LogicalFile(0, {"5-3.10.3"});
    const uint32_t one = w.Live("one");
    w.Live("two");
    const uint32_t three = w.Live("three");
    w.End();
    // one leads straight to three, so two lies between them outside the chain; Len counts only the
    // data of 3 and 5 bytes.
    w.Link(one, three);
    w.Entry(1, one, RecordFileWriter::ChainLen({3, 5}));
    w.WriteTo(name);
    {
        WFile file(name);
        WRec rec;
        file.WOpen_file(1);
        ASSERT_TRUE(file.WRead(&rec));
        rec.data[0] = 'O'; // next field: "three"
        // Adr is the address of the record just read, so the update rewrites one in place.
        file.WUpdate(file.Adr, &rec);
        ASSERT_TRUE(file.WRead(&rec));
        EXPECT_EQ(RecData(rec), "three");
        rec.data[0] = 'T'; // next field EmptyAdr: the file stays behind the record
        file.WUpdate(file.Adr, &rec);
        // No record is left, and the file stays at three's end: three is 5 data bytes plus 7, so
        // Adr is three + 12.
        EXPECT_FALSE(file.WRead(&rec));
        EXPECT_EQ(file.Adr, three + 12);
    }
    EXPECT_EQ(ReadLogical(name, 1), (Records{"One", "Three"}));
}

TEST(DwfileEdit, RefusedEditsLeaveTheFileAsItWas)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const AnsiString simpleName = dir / "s.qir";
    const EditFixture f;
    WriteBytes(simpleName, RecordBytes(0, NoNext, "s") + EndRecordBytes());
    // This is the message prefix for a logical file number outside the table; each case appends
    // the number it passed.
    const AnsiString badNumber = "Для файла " + name + " неверен номер лог. файла ";
    WRec other;
    FillRecord(other, 0, "x");
    using Call = std::function<void(WFile&, WRec&)>;
    const struct {
        const char* what;
        char access; // of the composite file: 0 read and write, 1 read only
        Call call;
        int number;
        AnsiString message;
    } cases[] = {
        {"an update of another length", 0, [&](WFile& w, WRec& r) { w.WEditFile(we_Update, 1, f.b, 0, Filled(r, "b")); },
         16, name},
        {"an update of a deleted record", 0,
         [&](WFile& w, WRec& r) { w.WEditFile(we_Update, 2, f.gone, 0, Filled(r, "GONE")); }, 8, name},
        {"an update of a file opened read only", 1, [&](WFile& w, WRec& r) { w.WUpdate(f.b, Filled(r, "BB")); }, 0,
         "Файл " + name + " не открыт только для чтения/записи"},
        {"an update of the end record", 0, [&](WFile& w, WRec& r) { w.WUpdate(f.end1, Filled(r, "x")); }, 0,
         "Запись конца файла " + name + " по адресу " + IntToHex(f.end1, 8) + " не может быть изменена"},
        {"an update that makes an end record", 0, [&](WFile& w, WRec& r) { w.WUpdate(f.a, Filled(r, "@")); }, 0,
         "Запись \"@\" не может быть записана в файл " + name + ": она читается как конец файла"},
        {"update or replace where only the end is left", 0,
         [&](WFile& w, WRec& r) { w.WEditFile(we_UpdateOrReplace, 1, f.end1, 0, Filled(r, "x")); }, 8, name},
        {"a replace in a file opened read only", 1,
         [&](WFile& w, WRec& r) { w.WEditFile(we_Replace, 1, f.b, f.c, Filled(r, "BB")); }, 0,
         "Файл " + name + " не открыт только для записи"},
        {"a delete in a file opened read only", 1,
         [&](WFile& w, WRec& r) { w.WEditFile(we_Delete, 1, f.b, 0, &r); }, 18, name},
        {"delete, number 3", 0, [&](WFile& w, WRec& r) { w.WEditFile(we_Delete, 3, f.b, 0, &r); }, 0, badNumber + "3"},
        {"replace, number 3", 0, [&](WFile& w, WRec& r) { w.WEditFile(we_Replace, 3, f.b, f.c, Filled(r, "B")); }, 0,
         badNumber + "3"},
        {"insert, number 3", 0, [&](WFile& w, WRec& r) { w.WEditFile(we_Insert, 3, EmptyAdr, 0, Filled(r, "B")); },
         0, badNumber + "3"},
        {"update or replace, number -1", 0,
         [&](WFile& w, WRec& r) { w.WEditFile(we_UpdateOrReplace, -1, f.b, 0, Filled(r, "BBB")); }, 0,
         badNumber + "-1"},
        {"a group, number 3", 0, [&](WFile& w, WRec& r) { w.WEditFile(we_GroupFirst, 3, 0, 0, Filled(r, "g")); }, 0,
         badNumber + "3"},
        {"the end of a group, number 3", 0,
         [&](WFile& w, WRec& r) { w.WEditFile(we_GroupLast, 3, EmptyAdr, 0, Filled(r, "g")); }, 0, badNumber + "3"},
        {"InsRec, number 3", 0, [&](WFile& w, WRec& r) { w.InsRec(3, 0, Filled(r, "n")); }, 0, badNumber + "3"},
        {"MovRec, number 3", 0, [&](WFile& w, WRec&) { w.MovRec(3, 0, f.c); }, 0, badNumber + "3"},
        {"MoveChain, number 3", 0, [&](WFile& w, WRec&) { w.MoveChain(3, 0, f.a, f.a, f.c); }, 0, badNumber + "3"},
        {"ReChain, number 3", 0, [&](WFile& w, WRec& r) { w.ReChain(3, f.a, f.a, f.c, Filled(r, "A")); }, 0,
         badNumber + "3"},
        {"a Start, number 3", 0, [&](WFile& w, WRec&) { w.WUpdateLogInfo(3, f.a); }, 0, badNumber + "3"},
        {"an append, number 3", 0, [&](WFile& w, WRec& r) { w.WAppendRecToLogFile(3, Filled(r, "n")); }, 0,
         badNumber + "3"},
        {"appended copies, number 3", 0, [&](WFile& w, WRec&) { w.WAddAllRecsFrom(nullptr, 1, 3, nullptr, nullptr); },
         0, badNumber + "3"},
        {"a group appended, number 3", 0, [&](WFile& w, WRec&) { w.WAppendGroup(3, simpleName); }, 0,
         badNumber + "3"},
        {"copies from the same object", 0, [&](WFile& w, WRec&) { w.WAddAllRecsFrom(&w, 2, 1, nullptr, nullptr); }, 0,
         "Для файла " + name + " записи не могут добавляться из того же объекта файла"},
        {"an edit of a simple file", 0,
         [&](WFile&, WRec& r) {
             WFile simple(simpleName, zfm_ReadWrite);
             simple.WEditFile(we_Delete, 0, 0, 0, &r);
         },
         0, "Файл " + simpleName + " не является составным"},
    };
    for (const auto& k : cases) {
        WriteBytes(name, f.bytes);
        {
            // Access 1 opens the file with char(1), and 0 opens it with char(3); each case reopens
            // from the fixture's bytes.
            WFile file(name, k.access ? char(1) : char(3));
            WRec rec;
            auto e = Raised([&] { k.call(file, rec); });
            ASSERT_EQ(RaisedNumber(e), k.number) << k.what;
            EXPECT_EQ(e->Message, k.message) << k.what;
        }
        // A refused call must write no byte, as the comparison after closing shows.
        EXPECT_EQ(ReadBytes(name), f.bytes) << k.what;
    }
    // A source of another number outside its table.
    WriteBytes(name, f.bytes);
    WriteBytes(dir / "src.qir", f.bytes);
    {
        WFile file(name), src(dir / "src.qir");
        // The source's number 5 lies outside its table, and the message names the source rather
        // than the target.
        auto e = Raised([&] { file.WAddAllRecsFrom(&src, 5, 1, nullptr, nullptr); });
        ASSERT_EQ(RaisedNumber(e), 0);
        EXPECT_EQ(e->Message, "Для файла " + dir / "src.qir" + " неверен номер лог. файла 5");
    }
    EXPECT_EQ(ReadBytes(name), f.bytes);
}

TEST(DwfileEdit, ARecordRewrittenInTheFileBeingProducedKeepsTheWritingInPlace)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const EditFixture f;
    WRec rec;

    // A rewrite: the record at its offset in the new content; count bytes of
    // its data when fewer than its length; the next record goes behind the last.
    WriteBytes(name, f.bytes);
    {
        WFile file(name);
        // This begins new content for logical file 1. WWrite returns each record's offset in that
        // content, the first being 0.
        file.WCreat_file(1);
        file.WWrite(Filled(rec, "abcd"));
        const int second = file.WWrite(Filled(rec, "efgh"));
        // A count of 0 rewrites all of the data, as ABCD in the result shows.
        file.WUpdateTmp(0, Filled(rec, "ABCD"), 0);
        // A count of 2, fewer than the 4 bytes of EFGH, writes only EF over efgh, which gives
        // EFgh.
        file.WUpdateTmp(second, Filled(rec, "EFGH", 4), 2);
        EXPECT_EQ(rec.next, EmptyAdr);
        // ijkl must land behind efgh, not behind the rewritten record.
        file.WWrite(Filled(rec, "ijkl"));
        // Closing with true makes the new content logical file 1, as the read below shows.
        file.WClose_file(1, true);
    }
    EXPECT_EQ(ReadLogical(name, 1), (Records{"ABCD", "EFgh", "ijkl"}));

    // A simple file being written, created or appended to: the next record
    // still lands behind the last one, not over the first.
    for (ZFileMode mode : {zfm_Create, zfm_Append}) {
        const AnsiString simple = dir / "s.qir";
        WriteBytes(simple, RecordBytes(0, NoNext, "old") + EndRecordBytes());
        {
            WFile file(simple, mode);
            // The next write lands at FileLen: at the start once zfm_Create has dropped old, and
            // behind old in zfm_Append.
            const uint32_t first = file.FileLen; // where the record goes
            file.WWrite(Filled(rec, "one"));
            file.WWrite(Filled(rec, "two"));
            file.WUpdateTmp(first, Filled(rec, "ONE"), 0);
            file.WWrite(Filled(rec, "three"));
        }
        AnsiString want = RecordBytes(0, NoNext, "ONE") + RecordBytes(0, NoNext, "two") +
                          RecordBytes(0, NoNext, "three") + EndRecordBytes();
        if (mode == zfm_Append)
            want = RecordBytes(0, NoNext, "old") + want;
        EXPECT_EQ(ReadBytes(simple), want) << mode;
    }

    // Nothing being produced: refused.
    WriteBytes(name, f.bytes);
    WFile composite(name);
    // A composite object that has begun no new content refuses with number 0.
    auto e = Raised([&] { composite.WUpdateTmp(0, Filled(rec, "x"), 0); });
    ASSERT_EQ(RaisedNumber(e), 0);
    EXPECT_EQ(e->Message, "Невозможна запись в несуществующий файл TMP");
    WriteBytes(dir / "r.qir", EndRecordBytes());
    // A simple file opened for reading and writing, rather than for writing or appending, is
    // refused as well.
    WFile reading(dir / "r.qir", zfm_ReadWrite);
    e = Raised([&] { reading.WUpdateTmp(0, Filled(rec, "x"), 0); });
    ASSERT_EQ(RaisedNumber(e), 0);
    EXPECT_EQ(e->Message, "Файл " + dir / "r.qir" + " не открыт для записи или дозаписи");
}

TEST(DwfileEdit, RawBuffersAndTheNextAddressOfARecordItself)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const EditFixture f;
    WriteBytes(name, f.bytes);
    {
        WFile file(name);
        EXPECT_EQ(file.ReadNextAdr(f.a), f.b);
        EXPECT_EQ(file.ReadNextAdr(f.gone), f.keep); // deleted or not
        unsigned char got[3] = {};
        // This reads 3 bytes at offset 7 of c, where its data begins, and leaves the file at c's
        // start.
        file.ReadBuf(1, f.c, 7, got, 3);
        EXPECT_EQ(AnsiString(reinterpret_cast<char*>(got), 3), "ccc");
        EXPECT_EQ(file.File->Tell(), f.c);
        // XY goes at offset 8 of c, over its last two data bytes, and the file is again left at c.
        file.WriteBuf(1, f.c, 8, "XY", 2);
        EXPECT_EQ(file.File->Tell(), f.c);
        // c's first byte becomes 0x10, as the last check shows.
        EXPECT_EQ(file.WUpdatePrefix(f.c, 0x10), 3);
        EXPECT_EQ(file.File->Tell(), 0u); // closed and opened again
        // Past the end of the file there is no record to read or rewrite.
        EXPECT_EQ(RaisedNumber(Raised([&] { file.ReadNextAdr(f.Len() + 100); })), 10);
        // Three bytes before the end, not even a record's 7 fixed bytes fit.
        EXPECT_EQ(RaisedNumber(Raised([&] { file.WUpdatePrefix(f.Len() - 3, 0); })), 10);
        // A read of 3 bytes from 2 before the end would run 1 byte past it, and raises 10 too.
        EXPECT_EQ(RaisedNumber(Raised([&] { file.ReadBuf(1, f.Len() - 2, 0, got, 3); })), 10);
    }
    EXPECT_EQ(ReadLogical(name, 1), (Records{"a", "bb", "cXY"}));
    EXPECT_EQ(ReadBytes(name)[f.c], '\x10');
}
