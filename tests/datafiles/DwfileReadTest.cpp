// Record files: opening, positioning and reading chains.
#include "datafiles/Dwfile.h"

#include "../support/RecordFileReader.h"
#include "../support/RecordFileWriter.h"
#include "../support/TempFolder.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Overwrites bytes of a file that others hold open with sharing, as
// another program would.
void PatchShared(const AnsiString& file, uint32_t at, const AnsiString& bytes)
{
    // Sharing read and write lets this open succeed while WFile objects in the test still hold the
    // file.
    HANDLE h = CreateFileW(ToWide(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFilePointer(h, LONG(at), nullptr, FILE_BEGIN);
    DWORD put = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(h);
}

// Logical file 1 of this file is a chain through everything a reader must
// pass over: a deleted record followed physically, records of length 20001
// and 0, a jump to a deleted record elsewhere that jumps on, dead bytes.
struct ChainFile {
    // Four logical files: file 1 is the chain under test, file 3 is a short one, and file 2 is
    // left empty.
    RecordFileWriter w{4};
    uint32_t one, two, three, gone, four, end;

    ChainFile()
    {
        w.LogicalFile(0, {"5-3.10.3"});
        // The second argument is the record's kind, which the reading test checks against each
        // record.
        one = w.Live("one", 1);
        w.Deleted("old");
        two = w.Live("two", 2);
        w.Record(3, AnsiString(20001, 'z'));
        w.Record(3, "");
        three = w.Live("three", 3);
        // No read reaches these bytes, because "three" is later linked past them to "gone".
        w.Dead("dead bytes");
        w.End(); // an end record of no chain
        gone = w.Deleted("gone");
        w.Dead("xx");
        four = w.Live("four", 4);
        end = w.End();
        // These two links make the chain jump from "three" over the dead bytes and the stray end
        // record, through "gone", to "four".
        w.Link(three, gone);
        w.Link(gone, four);
        // The chain length sums the data of the four records the chain yields: 3, 3, 5 and 4.
        w.Entry(1, one, RecordFileWriter::ChainLen({3, 3, 5, 4}));
        w.LogicalFile(3, {"a", "b"});
    }
};

} // namespace

TEST(DwfileRead, ACompositeFileReadsLogicalFileByLogicalFile)
{
    TempFolder dir;
    ChainFile f;
    f.w.WriteTo(dir / "c.qir");
    // Passing true opens the file read-only.
    WFile file(dir / "c.qir", true);
    EXPECT_EQ(file.Composite, 1);
    EXPECT_EQ(file.Mode, zfm_Read);
    EXPECT_EQ(file.FileCount, 4u);
    EXPECT_EQ(file.GetLenFile(), f.w.Bytes().size());
    // MaxFile is 3 here, and 0 below when every logical file is empty.
    EXPECT_EQ(file.MaxFile, 3u);
    EXPECT_EQ(file.RLenLogFile(3), int(RecordFileWriter::ChainLen({1, 1})));
    EXPECT_NE(file.CreationTime.dwLowDateTime | file.CreationTime.dwHighDateTime, 0u);

    WRec rec;
    unsigned long start = 0;
    // This overload returns the chain length and puts the chain's first address into start.
    EXPECT_EQ(file.WOpen_file(1, start), RecordFileWriter::ChainLen({3, 3, 5, 4}));
    EXPECT_EQ(start, f.one);
    const struct {
        const char* data;
        int kind;
        uint32_t adr;
    } chain[] = {{"one", 1, f.one}, {"two", 2, f.two}, {"three", 3, f.three}, {"four", 4, f.four}};
    // After each read, Adr is the address of the record just read.
    for (const auto& r : chain) {
        ASSERT_TRUE(file.WRead(&rec)) << r.data;
        EXPECT_EQ(RecData(rec), r.data);
        EXPECT_EQ(rec.kind, r.kind);
        EXPECT_EQ(file.Adr, r.adr) << r.data;
    }
    // The end record stops the read with false, leaves "@" as its data, and puts Adr and Ofs on
    // it.
    EXPECT_FALSE(file.WRead(&rec));
    EXPECT_EQ(RecData(rec), "@");
    EXPECT_EQ(file.Adr, f.end);
    EXPECT_EQ(file.Ofs, f.end);

    // An empty logical file: its end record at once, Ofs and Adr on it.
    EXPECT_EQ(file.WOpen_file(2), 8u);
    // An empty logical file's Start is the address of its end record.
    const uint32_t emptyStart = file.LogTable[2].Start;
    EXPECT_FALSE(file.WRead(&rec));
    EXPECT_EQ(file.Ofs, emptyStart);
    EXPECT_EQ(file.Adr, emptyStart);

    file.WOpen_file(3);
    ASSERT_TRUE(file.WRead(&rec));
    EXPECT_EQ(RecData(rec), "a");
    ASSERT_TRUE(file.WRead(&rec));
    EXPECT_EQ(RecData(rec), "b");
    EXPECT_FALSE(file.WRead(&rec));

    // Logical files can be opened in any order, and file 0 still reads after the others.
    file.WOpen_file(0);
    ASSERT_TRUE(file.WRead(&rec));
    EXPECT_EQ(RecData(rec), "5-3.10.3");
}

TEST(DwfileRead, AddressFormsTellWhereReadingGoesOn)
{
    TempFolder dir;
    ChainFile f;
    f.w.WriteTo(dir / "c.qir");
    // Passing false also opens the file read-only.
    WFile file(dir / "c.qir", false);
    WRec rec;

    // This form reads the record at adr and moves adr on to the record after it. A 3-byte record
    // takes 10 bytes, so a record of n bytes takes n + 7.
    unsigned long adr = f.two;
    ASSERT_TRUE(file.WRead(&rec, adr));
    EXPECT_EQ(RecData(rec), "two");
    EXPECT_EQ(adr, f.two + 10); // the record physically behind, skipped or not
    // From the long record behind "two", the read passes on to "three". Because "three" has a
    // link, adr becomes that link, f.gone, rather than the record physically behind.
    ASSERT_TRUE(file.WRead(&rec, adr));
    EXPECT_EQ(RecData(rec), "three");
    EXPECT_EQ(adr, f.gone);

    // Starting on a deleted record, WReadPrefix passes on to the next live record and sets adr to
    // it. It fills only the length and the first data byte.
    adr = f.one + 10; // the deleted record
    ASSERT_TRUE(file.WReadPrefix(adr, &rec));
    EXPECT_EQ(adr, f.two);
    EXPECT_EQ(rec.len, 3);
    EXPECT_EQ(rec.data[0], 't');
    ASSERT_TRUE(file.WReadPrefix(&rec)); // goes on with the next record, not inside "two"
    EXPECT_EQ(file.Adr, f.three);
    EXPECT_EQ(rec.data[0], 't');

    ASSERT_TRUE(file.WRead(f.four, &rec));
    EXPECT_EQ(RecData(rec), "four");

    // For a live record, GetNextAdr gives its link or the record behind it. For a deleted one it
    // goes on to the next live record and gives the address after that: from the record behind
    // "one" it gives "two" + 10, and from "gone" it gives "four" + 4 + 7.
    EXPECT_EQ(file.GetNextAdr(f.three), f.gone);
    EXPECT_EQ(file.GetNextAdr(f.one + 10), f.two + 10);
    EXPECT_EQ(file.GetNextAdr(f.gone), f.four + 11);
    EXPECT_EQ(file.Ofs, f.end); // the reading under way is kept
    EXPECT_FALSE(file.WRead(&rec));

    // Seeking to FileLen itself is allowed. One byte further raises 10, with the address after the
    // name, and EmptyAdr shows as -1.
    EXPECT_FALSE(Raised([&] { file.WSeek(file.FileLen); }));
    auto past = Raised([&] { file.WSeek(file.FileLen + 1); });
    ASSERT_EQ(RaisedNumber(past), 10);
    EXPECT_EQ(past->Message, dir / "c.qir" + "|" + IntToStr(file.FileLen + 1));
    auto empty = Raised([&] { file.WSeek(EmptyAdr); });
    ASSERT_EQ(RaisedNumber(empty), 10);
    EXPECT_EQ(empty->Message, dir / "c.qir" + "|-1");

    WRec small(3); // a buffer too small for the record is not written past
    auto tooSmall = Raised([&] { file.WRead(f.four, &small); });
    ASSERT_EQ(RaisedNumber(tooSmall), 11);
    // The message gives the record's length 4, the buffer's size 3, and the record's address as
    // eight hex digits.
    EXPECT_EQ(tooSmall->Message, dir / "c.qir" + "|( 4)|3|" + IntToHex(f.four, 8));
}

TEST(DwfileRead, DamagedChainsEndInAnErrorNeverInALoopOrStaleBytes)
{
    TempFolder dir;
    const AnsiString name = dir / "d.qir";
    struct Case {
        const char* what;
        std::function<RecordFileWriter()> make;
        int number;
        std::function<AnsiString(const RecordFileWriter&)> message; // null: not compared
    };
    // Each case builds a damaged chain in logical file 0 and names the error number and, when
    // given, the text after the file name.
    const Case cases[] = {
        {"live records in a circle",
         [] {
             RecordFileWriter w(1);
             uint32_t a = w.Live("a"), b = w.Live("b");
             w.Link(a, b);
             w.Link(b, a);
             w.Entry(0, a, 30);
             return w;
         },
         10, nullptr},
        {"deleted records in a circle",
         [] {
             RecordFileWriter w(1);
             uint32_t a = w.Deleted("a"), b = w.Deleted("b");
             w.Link(a, b);
             w.Link(b, a);
             w.End();
             w.Entry(0, a, 8);
             return w;
         },
         10, nullptr},
        {"a next address beyond FileLen",
         [] {
             RecordFileWriter w(1);
             uint32_t a = w.Live("a");
             w.End();
             // 0x7000 lies past the file's end, and the message shows it in decimal.
             w.Link(a, 0x7000);
             w.Entry(0, a, 16);
             return w;
         },
         10, [](const RecordFileWriter&) { return AnsiString("|") + IntToStr(0x7000); }},
        {"a record longer than what is left",
         [] {
             RecordFileWriter w(1);
             // The length field says 50 while only 3 data bytes follow. The message shows 50, 3
             // and the record's address, 16, in hex.
             uint32_t a = w.Record(0, "abc", NoNext, 50);
             w.Entry(0, a, 10);
             return w;
         },
         11, [](const RecordFileWriter&) { return AnsiString("|( 50)|3|00000010"); }},
        {"a chain without its end record",
         [] {
             RecordFileWriter w(1);
             uint32_t a = w.Live("abc");
             // With no end record, reading runs off the last record, and the error gives w.Here(),
             // the address just behind it.
             w.Entry(0, a, 10);
             return w;
         },
         10, [](const RecordFileWriter& w) { return AnsiString("|") + IntToStr(w.Here()); }},
        {"an entry that starts past FileLen",
         [] {
             RecordFileWriter w(1);
             w.End();
             w.Entry(0, 0x100, 8);
             return w;
         },
         10, [](const RecordFileWriter&) { return AnsiString("|256"); }},
    };
    for (const Case& c : cases) {
        RecordFileWriter w = c.make();
        w.WriteTo(name);
        WFile file(name, true);
        file.WOpen_file(0);
        WRec rec;
        auto e = Raised([&] {
            // At most 1000 reads, so a circular chain shows up as a missing error instead of a
            // hang.
            for (int i = 0; i < 1000; ++i)
                if (!file.WRead(&rec))
                    return;
        });
        EXPECT_EQ(RaisedNumber(e), c.number) << c.what;
        if (e && c.message) {
            EXPECT_EQ(e->Message, name + c.message(w)) << c.what;
        }
    }
}

TEST(DwfileRead, AFileShorterThanItsHeaderSaysIsRefused)
{
    TempFolder dir;
    const AnsiString name = dir / "h.qir";
    // FileLen promises bytes the file does not have: the read comes back short.
    RecordFileWriter cut(1);
    uint32_t a = cut.LogicalFile(0, {"abcdef"});
    AnsiString bytes = cut.Bytes();
    // Cutting the last 10 bytes keeps the header's FileLen, so the record's read comes back short.
    WriteBytes(name, bytes.substr(0, bytes.size() - 10));
    {
        WFile file(name, true);
        WRec rec;
        file.WOpen_file(0);
        auto e = Raised([&] { file.WRead(&rec); });
        ASSERT_EQ(RaisedNumber(e), 11);
        EXPECT_EQ(e->Message, name + "|( 6)|6|" + IntToHex(a, 8));
    }

    RecordFileWriter big(2);
    // The header claims 100000 entries, more than the file's bytes can hold.
    big.FileCount = 100000;
    const struct {
        const char* what;
        AnsiString bytes;
        AnsiString message;
    } headers[] = {
        {"five bytes", AnsiString("\x10\x00\x00\x00\x01", 5), "Файл " + name + " короче заголовка составного файла"},
        {"a table beyond the end", big.Bytes(),
         "Заголовок файла " + name + " повреждён: таблица 100000 лог. файлов не умещается в файле длиной " +
             IntToStr(big.Bytes().size())},
    };
    for (const auto& h : headers) {
        WriteBytes(name, h.bytes);
        // Both headers are refused by the constructor itself, with number 0 and a message naming
        // the file.
        auto e = Raised([&] { WFile file(name, true); });
        ASSERT_EQ(RaisedNumber(e), 0) << h.what;
        EXPECT_EQ(e->Message, h.message);
    }
}

TEST(DwfileRead, LogicalFileNumbersAreCheckedAgainstTheTable)
{
    TempFolder dir;
    // Four logical files, numbered 0 to 3, so 4 and -1 fall outside the table.
    WriteBytes(dir / "c.qir", NewCompositeBytes(4));
    WriteBytes(dir / "s.qir", EndRecordBytes());
    WFile composite(dir / "c.qir");
    WFile simple(dir / "s.qir", zfm_Read);
    unsigned long start = 0;
    const AnsiString c = "Для файла " + dir / "c.qir";
    const AnsiString s = dir / "s.qir";
    const struct {
        std::function<void()> call;
        AnsiString message;
    } cases[] = {
        {[&] { composite.WOpen_file(4); }, c + " неверен номер лог. файла 4"},
        {[&] { composite.WOpen_file(4, start); }, c + " неверен номер лог. файла 4"},
        {[&] { composite.RLenLogFile(4); }, c + " неверен номер лог. файла 4"},
        {[&] { composite.RLenLogFile(-1); }, c + " неверен номер лог. файла -1"},
        {[&] { simple.WOpen_file(0); }, "Для файла " + s + " невозможна открытие логического файла"},
        {[&] { simple.WOpen_file(0, start); }, "Для файла " + s + " невозможно открытие логического файла"},
        {[&] { simple.RLenLogFile(0); }, "Файл " + s + " не является составным"},
        {[&] { simple.ReReadHeader(); }, "Файл " + s + " не является составным"},
    };
    for (const auto& k : cases) {
        auto e = Raised(k.call);
        ASSERT_EQ(RaisedNumber(e), 0) << k.message;
        EXPECT_EQ(e->Message, k.message);
    }
    // An empty logical file's length is 8.
    EXPECT_EQ(composite.RLenLogFile(3), 8);
    EXPECT_EQ(composite.MaxFile, 0u); // every logical file empty
}

TEST(DwfileRead, OpenModesOfBothForms)
{
    TempFolder dir;
    WriteBytes(dir / "c.qir", NewCompositeBytes(2));
    const struct {
        std::function<WFile*()> open;
        ZFileMode mode;
    } composite[] = {
        {[&] { return new WFile(dir / "c.qir"); }, zfm_ReadWrite},
        {[&] { return new WFile(dir / "c.qir", ZFileMode(0)); }, zfm_ReadWrite},
        {[&] { return new WFile(dir / "c.qir", true); }, zfm_Read},
        {[&] { return new WFile(dir / "c.qir", false); }, zfm_Read},
        {[&] { return new WFile(dir / "c.qir", char(1)); }, zfm_Read},
        {[&] { return new WFile(dir / "c.qir", char(2)); }, zfm_ShareReadWrite},
        {[&] { return new WFile(dir / "c.qir", char(7)); }, zfm_ReadWrite},
    };
    for (const auto& c : composite) {
        std::unique_ptr<WFile> file(c.open());
        EXPECT_EQ(file->Composite, 1);
        EXPECT_EQ(file->Mode, c.mode);
        // A composite file stands on no address until a logical file is opened.
        EXPECT_EQ(file->Ofs, EmptyAdr);
    }

    // A simple file: its length is its size; in the append mode it stands
    // on its end record, which the next write replaces.
    const AnsiString s = dir / "s.qir";
    const AnsiString stream = RecordBytes(0, NoNext, "abc") + EndRecordBytes();
    WriteBytes(s, stream);
    {
        WFile read(s, zfm_ShareRead);
        EXPECT_EQ(read.Composite, 0);
        EXPECT_EQ(read.FileLen, stream.size());
        EXPECT_EQ(read.FileCount, 1u);
        // A simple file has one implicit logical file and is read from offset 0.
        EXPECT_EQ(read.Ofs, 0u);
        WRec rec;
        ASSERT_TRUE(read.WRead(&rec));
        EXPECT_EQ(RecData(rec), "abc");
        EXPECT_FALSE(read.WRead(&rec));
    }
    {
        WFile append(s, zfm_Append);
        // Append mode stands 8 bytes before the end, on the end record, so the next write covers
        // it.
        EXPECT_EQ(append.FileLen, stream.size() - 8);
        EXPECT_EQ(append.File->Tell(), stream.size() - 8);
        EXPECT_EQ(append.Mode, zfm_Append);
    }
    // Opening in append mode and closing without a write leaves the bytes as they were.
    EXPECT_EQ(ReadBytes(s), stream);

    // Appending behind anything but an end record would overwrite records.
    for (const AnsiString& bad : {AnsiString("@"), RecordBytes(0, NoNext, "abc"), AnsiString()}) {
        WriteBytes(s, bad);
        auto e = Raised([&] { WFile append(s, zfm_Append); });
        ASSERT_EQ(RaisedNumber(e), 0);
        EXPECT_EQ(e->Message, "Файл " + s + " не оканчивается записью конца файла: дозапись невозможна");
        EXPECT_EQ(ReadBytes(s), bad);
    }
    // A stream cut off before its end record ends in an error at its end.
    WriteBytes(s, RecordBytes(0, NoNext, "abc"));
    WFile cut(s, zfm_Read);
    WRec rec;
    // "abc" is read whole, and the next read at offset 10, just behind it, finds no record and
    // raises 10.
    ASSERT_TRUE(cut.WRead(&rec));
    auto e = Raised([&] { cut.WRead(&rec); });
    ASSERT_EQ(RaisedNumber(e), 10);
    EXPECT_EQ(e->Message, s + "|10");
}

TEST(DwfileRead, ReReadHeaderTakesWhatAnotherObjectWrote)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    WriteBytes(name, NewCompositeBytes(3));
    // Both objects share read and write, so the writer can change the file while the reader holds
    // it.
    WFile reader(name, char(2));
    {
        WFile writer(name, char(2));
        writer.WCreat_file(2);
        writer.WWrite("новое");
        writer.WClose_file(2, true);
    }
    WRec rec;
    reader.WOpen_file(2);
    EXPECT_FALSE(reader.WRead(&rec)); // still the table it read at opening
    reader.ReReadHeader();
    EXPECT_EQ(reader.FileLen, FileSizeOf(name));
    reader.WOpen_file(2);
    ASSERT_TRUE(reader.WRead(&rec));
    // The string was stored with a 2-byte little-endian length in front of it.
    EXPECT_EQ(RecData(rec), LeBytes(5, 2) + "новое");

    // A count the file cannot hold is refused before it sizes the table.
    PatchShared(name, 4, LeBytes(0x10000000, 4));
    EXPECT_EQ(RaisedNumber(Raised([&] { reader.ReReadHeader(); })), 0);
    EXPECT_EQ(reader.FileCount, 3u);
    // A count that grew within the file: the table grows with it.
    PatchShared(name, 4, LeBytes(4, 4));
    reader.ReReadHeader();
    EXPECT_EQ(reader.FileCount, 4u);
    EXPECT_EQ(reader.LogTable.size(), 4u);
}
