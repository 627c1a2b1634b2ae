/*
 * Drives SFile. The mode chosen at construction decides whether a missing file is an error, is
 * created, or is asked about through the SFileAsk question, and which reads and writes are allowed
 * afterwards. Byte writes, rewrites at earlier offsets and a small write buffer share one
 * position. A record read with WRead is a kind byte, a four-byte next address and a two-byte
 * length, then the data; dead records are skipped by following that address. Failures raise
 * exceptions whose number RaisedNumber reads and whose message names the file.
 */
#include "datafiles/Dsfile.h"

#include "../support/DataFileBytes.h"
#include "../support/TempFolder.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Answers the replacement question for one test and counts the questions.
class Answer {
public:
    // The question hook is replaced for the object's lifetime. Its lambda captures nothing and
    // works through the static yes_ and asked_, so two Answer objects alive at once share one
    // answer and one count.
    explicit Answer(bool yes)
    {
        yes_ = yes;
        asked_ = 0;
        saved_ = SFileAsk;
        SFileAsk = [](const AnsiString&, int number) {
            ++asked_;
            // Only question number 1 can be answered yes; any other question gets no.
            return number == 1 && yes_;
        };
    }
    ~Answer() { SFileAsk = saved_; }
    int Asked() const { return asked_; }

private:
    static inline bool yes_ = false;
    static inline int asked_ = 0;
    SFileQuestion saved_ = nullptr;
};


double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST(Dsfile, OpenModesFollowTheirTable)
{
    TempFolder dir;
    const struct {
        int mode;
        bool exists;
        bool yes;       // the answer in mode 5
        int raised;     // message number, or -1
        const char* after; // the file's content afterwards, or null when absent
    } cases[] = {
        {1, true, false, -1, "old"},  {2, true, false, -1, "old"},  {3, true, false, -1, "old"},
        {4, true, false, -1, "old"},  {1, false, false, 1, nullptr}, {2, false, false, 1, nullptr},
        {3, false, false, 1, nullptr}, {4, false, false, 1, nullptr}, {5, true, true, -1, ""},
        {5, true, false, 999, "old"}, {5, false, false, -1, ""},     {6, true, false, -1, ""},
        {6, false, false, -1, ""},    {0, true, false, 0, "old"},   {7, true, false, 0, "old"},
        {8, false, false, 0, nullptr},
    };
    // Each row starts from a deleted file and a fresh Answer, so neither the file nor the question
    // count carries over between rows.
    for (const auto& c : cases) {
        AnsiString file = dir / "m.dat";
        DeleteFile(file);
        if (c.exists)
            WriteBytes(file, "old");
        Answer answer(c.yes);
        // Modes 1 to 4 need an existing file and raise 1 without creating one. Mode 5 asks only
        // when the file exists, empties it on yes and raises 999 on no. Mode 6 empties or creates
        // without asking. Modes 0, 7 and 8 raise 0 and leave the file as it was.
        auto e = Raised([&] { SFile f(file, ZFileMode(c.mode)); });
        EXPECT_EQ(RaisedNumber(e), c.raised) << "mode " << c.mode << " exists " << c.exists;
        if (e) {
            EXPECT_EQ(e->Message, file);
        }
        EXPECT_EQ(answer.Asked(), c.mode == 5 && c.exists ? 1 : 0) << "mode " << c.mode;
        if (c.after) {
            EXPECT_EQ(ReadBytes(file), c.after) << "mode " << c.mode << " exists " << c.exists;
        } else {
            EXPECT_FALSE(FileExists(file)) << "mode " << c.mode;
        }
    }
}

TEST(Dsfile, ModesRefuseTheWrongDirection)
{
    TempFolder dir;
    AnsiString file = dir / "d.dat";
    WriteBytes(file, "0123456789");
    char buf[16];
    {
        SFile f(file, zfm_Read);
        EXPECT_EQ(RaisedNumber(Raised([&] { f.SWrite("x", 1); })), 18);
        EXPECT_EQ(RaisedNumber(Raised([&] { f.SWrite(AnsiString("line")); })), 18);
        EXPECT_EQ(RaisedNumber(Raised([&] { f.SReWrite(0, "x", 1); })), 18);
        EXPECT_EQ(f.SRead(buf, 4), 4);
        // Six bytes remain after the first four, so asking for ten fails, and LastRead reports the
        // six actually read.
        EXPECT_FALSE(f.SPRead(buf, 10));
        EXPECT_EQ(f.LastRead(), 6u);
    }
    {
        SFile f(file, zfm_ShareRead);
        EXPECT_EQ(RaisedNumber(Raised([&] { f.SWrite("x", 1); })), 99); // the system refuses
    }
    // The Answer says yes, so zfm_CreateAsk empties the file instead of raising, and both creating
    // modes then refuse reads with 17.
    for (ZFileMode mode : {zfm_CreateAsk, zfm_Create}) {
        Answer yes(true);
        SFile f(file, mode);
        EXPECT_EQ(RaisedNumber(Raised([&] { f.SRead(buf, 1); })), 17);
    }
}

TEST(Dsfile, BytesTextsAndRewritesLandWhereTheySay)
{
    TempFolder dir;
    AnsiString file = dir / "w.dat";
    {
        SFile f(file, zfm_Create);
        EXPECT_EQ(f.SWrite("abcdef", 6), 6);
        // A text write appends "\r\n", so four characters count as six bytes.
        EXPECT_EQ(f.SWrite(AnsiString("line")), 6);
        EXPECT_EQ(f.Tell(), 12u);
        EXPECT_EQ(f.SReWrite(12, "!", 1), 1); // at the current position: allowed
        EXPECT_EQ(f.Tell(), 13u);
        EXPECT_EQ(f.SReWrite(1, "BC", 2), 2);
        EXPECT_EQ(f.Tell(), 13u); // moved to the end, not back
        // Offset 14 lies past the 13-byte end and is refused with 18.
        EXPECT_EQ(RaisedNumber(Raised([&] { f.SReWrite(14, "x", 1); })), 18);
        // Two bytes back from the end of 13 bytes is offset 11.
        f.Seek(-2, FILE_END);
        EXPECT_EQ(f.Tell(), 11u);
        f.Flush();
    }
    EXPECT_EQ(ReadBytes(file), "aBCdefline\r\n!");
    {
        SFile f(file, zfm_ReadWrite);
        // The buffer holds four bytes: "12" and "34" fill it, "5" pushes those four out, and the
        // longer "6789xy" still lands in order. The file then reads "123456789xyz" plus the old
        // "!" at offset 12, which the 12 new bytes do not reach.
        f.WLenBuf(4);
        f.SWriteBuf("12", 2);
        f.SWriteBuf("34", 2);
        f.SWriteBuf("5", 1); // does not fit: the buffer goes out first
        f.SWriteBuf("6789xy", 6);
        f.SWriteBuf("z", 1);
    } // the destructor writes the bytes still held
    EXPECT_EQ(ReadBytes(file), "123456789xyz!");
}

TEST(Dsfile, CopyKeepsTheObjectOnItsOwnFile)
{
    TempFolder dir;
    AnsiString file = dir / "src.dat";
    SFile f(file, zfm_Create);
    f.SWrite("abc", 3);
    f.CopyTo(dir / "copy.dat");
    EXPECT_EQ(ReadBytes(dir / "copy.dat"), "abc");
    // After the copy the object reports zfm_ReadWrite and still stands at position 3.
    EXPECT_EQ(f.Mode(), zfm_ReadWrite);
    EXPECT_EQ(f.Tell(), 3u);
    f.SWrite("d", 1);
    auto e = Raised([&] { f.CopyTo(dir / "nofolder\\copy.dat"); });
    ASSERT_EQ(RaisedNumber(e), 99);
    EXPECT_NE(e->Message.find(file + "=>" + dir / "nofolder\\copy.dat"), AnsiString::npos);
    // A failed copy raises 99 with source=>target in the message and leaves the object closed.
    // XOpen reopens it at a given position, XClose returns the position it closed at, and the "d"
    // written before the copy is kept.
    EXPECT_FALSE(f.IsOpen());
    unsigned long pos = 2;
    f.XOpen(pos);
    EXPECT_EQ(f.Tell(), 2u);
    EXPECT_EQ(f.XClose(), 2u);
    EXPECT_EQ(ReadBytes(file), "abcd");
}

TEST(Dsfile, RecordStreamSkipsDeadRecordsAndEndsAtTheEndRecord)
{
    TempFolder dir;
    AnsiString file = dir / "r.dat";
    // 0: dead, physically followed; 10: live "one"; 20: dead, jumps to 40;
    // 30: live "skipped"; 40: live "two"; then the end record.
    AnsiString bytes = RecordBytes(0x80, EmptyAdr, "abc");
    bytes += RecordBytes(0x01, EmptyAdr, "one");
    size_t jumpAt = bytes.size();
    bytes += RecordBytes(0x81, 0, "xyz");
    bytes += RecordBytes(0x02, EmptyAdr, "skipped");
    uint32_t target = uint32_t(bytes.size());
    // The jump target is the offset of the record after "skipped", known only once the bytes
    // before it exist, so the dead record's next field at offset 1 is patched afterwards.
    bytes.replace(jumpAt + 1, 4, LeBytes(target, 4));
    bytes += RecordBytes(0x03, EmptyAdr, "two") + EndRecordBytes();
    WriteBytes(file, bytes);

    SFile f(file, zfm_Read);
    WRec rec;
    ASSERT_TRUE(f.WRead(&rec));
    EXPECT_EQ(AnsiString(rec.data, rec.len), "one");
    // Kind 1 has the high bit clear and is returned, while 0x80 and 0x81 have it set and are
    // passed over.
    EXPECT_EQ(rec.kind, 1);
    ASSERT_TRUE(f.WRead(&rec));
    EXPECT_EQ(AnsiString(rec.data, rec.len), "two");
    // The end record makes WRead return false but still fills rec with its own kind, length and
    // data.
    EXPECT_FALSE(f.WRead(&rec));
    EXPECT_EQ(rec.kind, 0);
    EXPECT_EQ(rec.len, 1);
    EXPECT_EQ(rec.data[0], '@');
    EXPECT_FALSE(f.WRead(&rec)); // past the end: nothing more
}

TEST(Dsfile, RecordLengthsAreCheckedAndTheDataAlwaysEndsInsideTheBuffer)
{
    TempFolder dir;
    AnsiString file = dir / "l.dat";
    const struct {
        int length;
        int raised;
        const char* message;
    } cases[] = {
        {20000, -1, nullptr},
        {20001, 11, "|( 20001)|20000|00000000"},
        {0, 9, "|( 00000000"},
        {65535, 11, "|( 65535)|20000|00000000"},
    };
    for (const auto& c : cases) {
        WriteBytes(file, RecordBytes(1, EmptyAdr, AnsiString(size_t(c.length), 'q')) + EndRecordBytes());
        SFile f(file, zfm_Read);
        WRec rec;
        // A sentinel at index UseLenRec; after the 20000-byte read the terminator must sit there.
        rec.data[UseLenRec] = 'X';
        auto e = Raised([&] { EXPECT_TRUE(f.WRead(&rec)); });
        // 20000 is the largest length accepted. 20001 and 65535 raise 11 with the length and the
        // limit in the message, and 0 raises 9.
        EXPECT_EQ(RaisedNumber(e), c.raised) << c.length;
        if (e) {
            EXPECT_EQ(e->Message, file + c.message);
        } else {
            EXPECT_EQ(rec.data[UseLenRec], '\0'); // the terminator, inside the buffer
        }
    }
    // A smaller buffer takes no record longer than itself.
    WriteBytes(file, RecordBytes(1, EmptyAdr, "123456") + EndRecordBytes());
    SFile f(file, zfm_Read);
    WRec small(4);
    // WRec(4) gives a four-byte buffer, so a six-byte record raises 11 just as an over-long one
    // does.
    EXPECT_EQ(RaisedNumber(Raised([&] { f.WRead(&small); })), 11);
}

TEST(Dsfile, DeadRecordsThatPointInACircleOrOutsideTheFileAreRefused)
{
    TempFolder dir;
    AnsiString file = dir / "c.dat";
    // Each of these records is 1 + 4 + 2 + 3 = 10 bytes, so the first dead record points at the
    // second and the second points back at offset 0, a loop WRead reports as 10.
    WriteBytes(file, RecordBytes(0x80, 10, "abc") + RecordBytes(0x80, 0, "abc") + EndRecordBytes());
    {
        SFile f(file, zfm_Read);
        WRec rec;
        EXPECT_EQ(RaisedNumber(Raised([&] { f.WRead(&rec); })), 10);
    }
    // Offset 5000 lies past the end of this file and raises the same 10.
    WriteBytes(file, RecordBytes(0x80, 5000, "abc") + EndRecordBytes());
    SFile f(file, zfm_Read);
    WRec rec;
    EXPECT_EQ(RaisedNumber(Raised([&] { f.WRead(&rec); })), 10);
}

TEST(Dsfile, WrittenRecordsHaveTheirPrefixFieldByField)
{
    TempFolder dir;
    AnsiString file = dir / "o.dat";
    {
        SFile f(file, zfm_Create);
        WRec rec;
        rec.kind = 0x05;
        rec.next = 0x01020304;
        rec.len = 5;
        std::memcpy(rec.data, "hello", 5);
        // 12 is the seven-byte prefix plus the five data bytes.
        EXPECT_EQ(f.WWrite(&rec), 12);
        f.SWrite(BF_eof, LenEof);
    }
    EXPECT_EQ(ReadBytes(file), RecordBytes(5, 0x01020304, "hello") + EndRecordBytes());
    // The end marker is pinned byte for byte, so any change to it shows here.
    EXPECT_EQ(AnsiString(BF_eof, LenEof), AnsiString("\x00\xFF\xFF\xFF\xFF\x01\x00\x40", 8));
}

TEST(Dsfile, OpenWaitsOutASharingViolationFiveTimesThenReports)
{
    TempFolder dir;
    AnsiString file = dir / "busy.dat";
    WriteBytes(file, "x");
    // Share mode 0 keeps every other open out while this handle lives.
    HANDLE other = CreateFileW(ToWide(file).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);

    auto start = std::chrono::steady_clock::now();
    auto e = Raised([&] { SFile f(file, zfm_Read); });
    double waited = SecondsSince(start);
    ASSERT_EQ(RaisedNumber(e), 99);
    EXPECT_NE(e->Message.find("[Win=00000020]"), AnsiString::npos) << e->Message;
    EXPECT_EQ(e->Message.rfind(file + "#(", 0), 0u) << e->Message;
    // Five tries with waits between them take at least 1.2 seconds, and 3.0 bounds them from
    // above; 0x20 is the system's sharing-violation code.
    EXPECT_GE(waited, 1.2);
    EXPECT_LT(waited, 3.0);

    // Let go during the waits: the open then succeeds.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        CloseHandle(other);
    });
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Raised([&] { SFile f(file, zfm_Read); }));
    release.join();
    // The handle closes after 400 ms, during the waits, so a later try succeeds and the whole call
    // takes at least 0.3 seconds.
    EXPECT_GE(SecondsSince(start), 0.3);
}

TEST(Dsfile, AnyOtherOpenErrorEndsTheTriesAtOnce)
{
    TempFolder dir;
    AnsiString file = dir / "nofolder\\x.dat";
    auto start = std::chrono::steady_clock::now();
    auto e = Raised([&] { SFile f(file, zfm_Create); });
    // A missing folder gives system code 3, not a sharing violation, so the open gives up at once,
    // well under the 1.2 seconds the retries take.
    EXPECT_LT(SecondsSince(start), 0.2);
    ASSERT_EQ(RaisedNumber(e), 99);
    EXPECT_NE(e->Message.find("[Win=00000003]"), AnsiString::npos) << e->Message;
}
