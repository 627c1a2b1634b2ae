// Record files: writing, the rewrite of a logical file, closing and the
// version record.
#include "Scopes.h"
#include "datafiles/Dwfile.h"

#include "../support/MessageBoxWatch.h"
#include "../support/RecordFileReader.h"
#include "../support/RecordFileWriter.h"
#include "../support/TempFolder.h"
#include "datafiles/Dcfg.h"
#include "datafiles/Dutilfile.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

// Three logical files: the version record, two records, one record.
AnsiString SampleFile()
{
    RecordFileWriter w(3);
    w.LogicalFile(0, {"5-3.10.3"});
    w.LogicalFile(1, {"old one", "old two"});
    w.LogicalFile(2, {"keep"});
    return w.Bytes();
}

// The file after a commit of chain as logical file n: the chain appended at
// the old FileLen, FileLen and entry n switched, nothing else changed.
AnsiString Committed(AnsiString before, uint32_t n, const AnsiString& chain)
{
    // FileLen is read as the little-endian u32 at offset 0, and entry n as 8 bytes at 8 + 8n,
    // start then length; for n 1 that is start at 16 and length at 20, the offsets
    // ClearingAndEditingWriteInPlace patches.
    const uint32_t oldLen = uint32_t(LeU32(before.data()));
    before.replace(0, 4, LeBytes(oldLen + chain.size(), 4));
    before.replace(8 + 8 * n, 8, LeBytes(oldLen, 4) + LeBytes(chain.size(), 4));
    // Bytes past the old FileLen are dropped before the chain goes on, since the chain is expected
    // at FileLen.
    return before.substr(0, oldLen) + chain;
}

// Reports of the framework's exception box, taken instead of shown.
class ExceptionReports {
public:
    // Swaps the application's exception handler for one that records each message and restores the
    // old one on destruction; a null exception is recorded as an empty text.
    ExceptionReports()
    {
        saved_ = Application->OnException;
        Application->OnException = [this](const std::exception* e) { Texts.push_back(e ? e->what() : ""); };
    }
    ~ExceptionReports() { Application->OnException = saved_; }
    std::vector<AnsiString> Texts;

private:
    std::function<void(const std::exception*)> saved_;
};

} // namespace

TEST(DwfileWrite, ACommittedRewriteIsAppendedAndItsEntrySwitched)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const AnsiString before = SampleFile();
    WriteBytes(name, before);
    {
        WFile file(name);
        // Starting a rewrite sets CreatNum to the logical file's number and makes the temporary
        // file, named with "$$" behind the file name.
        file.WCreat_file(1);
        EXPECT_EQ(file.CreatNum, 1u);
        EXPECT_TRUE(FileExists(name + "$$"));
        WRec rec;
        FillRecord(rec, 5, "alpha", 0x1234);
        // WWrite of a WRec returns the record's offset in the temporary file and sets its next to
        // EmptyAdr, though FillRecord gave it 0x1234.
        EXPECT_EQ(file.WWrite(&rec), 0);
        EXPECT_EQ(rec.next, EmptyAdr);
        // A string is written with a two-byte length before its text: 7 bytes of header, 2 of
        // length and 3 of text make 12, so the next offset is 12.
        EXPECT_EQ(file.WWrite(AnsiString("abc")), 12);
        EXPECT_EQ(file.WWrite(char(7), 3, "xyz"), 12 + 12);
        // TmpLen counts only records, 12 + 12 + 10 = 34; the commit returns 42 by adding the
        // 8-byte end record.
        EXPECT_EQ(file.TmpLen, 12u + 12 + 10);
        EXPECT_EQ(file.WClose_file(1, true), 12 + 12 + 10 + 8);
        EXPECT_EQ(file.CreatNum, EmptyAdr);
        EXPECT_FALSE(file.TmpFile);
        // The chain lands at the old end of the file, and FileLen grows by the 42 bytes of the
        // commit.
        EXPECT_EQ(file.LogTable[1].Start, before.size());
        EXPECT_EQ(file.FileLen, before.size() + 42);
        EXPECT_EQ(ReadLogical(file, 1), (std::vector<AnsiString>{"alpha", LeBytes(3, 2) + "abc", "xyz"}));
    }
    // The string record spelt out by hand, 12 bytes, which ReadLogical returns with its length
    // prefix.
    const AnsiString text = AnsiString("\x00\xFF\xFF\xFF\xFF\x05\x00\x03\x00" "abc", 12);
    const AnsiString chain = RecordBytes(5, NoNext, "alpha") + text + RecordBytes(7, NoNext, "xyz") + EndRecordBytes();
    const AnsiString after = Committed(before, 1, chain);
    EXPECT_EQ(ReadBytes(name), after);
    EXPECT_FALSE(FileExists(name + "$$"));
    EXPECT_EQ(ReadLogical(name, 2), std::vector<AnsiString>{"keep"});

    // A rewrite without records commits an empty logical file of 8 bytes.
    {
        WFile file(name);
        file.WCreat_file(2);
        EXPECT_EQ(file.WClose_file(2, true), 8);
    }
    EXPECT_EQ(ReadBytes(name), Committed(after, 2, EndRecordBytes()));
    EXPECT_TRUE(ReadLogical(name, 2).empty());

    // A discarded rewrite leaves the file byte for byte.
    const AnsiString kept = ReadBytes(name);
    {
        WFile file(name);
        file.WCreat_file(1);
        file.WWrite(AnsiString("gone"));
        // The discarded rewrite had written 13 bytes for "gone", 7 of header, 2 of length and 4 of
        // text; with the 8 of the end record that makes the 21 returned, and none of it reaches
        // the file.
        EXPECT_EQ(file.WClose_file(1, false), 7 + 6 + 8);
        EXPECT_EQ(file.CreatNum, EmptyAdr);
    }
    EXPECT_EQ(ReadBytes(name), kept);
    EXPECT_FALSE(FileExists(name + "$$"));
}

// A deleted record may hold "@" alone: only a live one ends a chain, so the
// commit copies the records behind it too.
TEST(DwfileWrite, ADeletedEndMarkInARewriteKeepsTheRecordsBehindIt)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    WriteBytes(name, SampleFile());
    {
        WFile file(name);
        file.WCreat_file(1);
        file.WWrite(char(0), 2, "a1");
        file.WWrite(char(RecDeleted), 1, "@");
        file.WWrite(char(0), 2, "b2");
        // 9 each for a1 and b2, 8 for the deleted "@", 8 for the end record.
        EXPECT_EQ(file.WClose_file(1, true), 9 + 8 + 9 + 8);
        // The deleted record stays in the chain but ReadLogical passes over it.
        EXPECT_EQ(ReadLogical(file, 1), (Records{"a1", "b2"}));
    }
    const AnsiString chain = RecordBytes(0, NoNext, "a1") + RecordBytes(char(RecDeleted), NoNext, "@") +
                             RecordBytes(0, NoNext, "b2") + EndRecordBytes();
    EXPECT_EQ(ReadBytes(name), Committed(SampleFile(), 1, chain));
    // The logical file stays whole for what comes next: an append and a
    // compaction.
    {
        WFile file(name);
        WRec rec;
        FillRecord(rec, 0, "c3");
        // The append must find the end record behind b2, not stop at the deleted "@".
        file.WAppendRecToLogFile(1, &rec);
    }
    EXPECT_EQ(ReadLogical(name, 1), (Records{"a1", "b2", "c3"}));
    // compress_bf with 0 is expected to return false and leave both logical files readable as they
    // were.
    EXPECT_FALSE(compress_bf(name, 0));
    EXPECT_EQ(ReadLogical(name, 1), (Records{"a1", "b2", "c3"}));
    EXPECT_EQ(ReadLogical(name, 2), Records{"keep"});
}

// While a rewrite of logical file 1 is pending, each misuse raises error number 0 with its own
// message; in every row but the last the pending rewrite is committed first, so "new" replaces the
// old records.
TEST(DwfileWrite, MisusedRewritesCommitThePendingFileAndReportIt)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    // Prefix of the messages that name the composite file.
    const AnsiString c = "Для файла " + name;
    const struct {
        const char* what;
        std::function<void(WFile&)> misuse;
        AnsiString message;
        bool committed; // logical file 1 holds "new"
    } cases[] = {
        {"another rewrite started", [](WFile& f) { f.WCreat_file(2); }, c + " не выполнено закрытие файла 1", true},
        {"another number closed", [](WFile& f) { f.WClose_file(2, true); },
         c + " ошибочно задан номер файла 2 вместо 1", true},
        {"another number discarded", [](WFile& f) { f.WClose_file(0, false); },
         c + " ошибочно задан номер файла 0 вместо 1", true},
        {"closed twice",
         [](WFile& f) {
             f.WClose_file(1, true);
             // The first close committed and removed the temporary file, so the second finds none.
             f.WClose_file(1, true);
         },
         "Закрытие файла невозможно для несуществующего файла TMP$", true},
        {"a number outside the table", [](WFile& f) { f.WCreat_file(3); }, c + " неверен номер лог. файла 3", false},
    };
    for (const auto& k : cases) {
        WriteBytes(name, SampleFile());
        {
            WFile file(name);
            file.WCreat_file(1);
            file.WWrite(char(0), 3, "new");
            auto e = Raised([&] { k.misuse(file); });
            ASSERT_EQ(RaisedNumber(e), 0) << k.what;
            EXPECT_EQ(e->Message, k.message) << k.what;
            if (k.committed) {
                EXPECT_EQ(file.CreatNum, EmptyAdr) << k.what;
                EXPECT_FALSE(FileExists(name + "$$")) << k.what;
            } else {
                // After the refused number the rewrite is still pending, so the test discards it
                // itself.
                file.WClose_file(1, false);
            }
        }
        const std::vector<AnsiString> want =
            k.committed ? std::vector<AnsiString>{"new"} : std::vector<AnsiString>{"old one", "old two"};
        EXPECT_EQ(ReadLogical(name, 1), want) << k.what;
    }

    // Operations of the wrong form of file.
    WriteBytes(name, SampleFile());
    // Only an end record: an empty simple file to open for reading.
    WriteBytes(dir / "s.qir", EndRecordBytes());
    WFile composite(name);
    WFile readOnly(dir / "r.qir", zfm_Create); // a simple file being written
    WFile simple(dir / "s.qir", zfm_Read);
    const AnsiString s = dir / "s.qir";
    WRec rec;
    FillRecord(rec, 0, "x");
    const struct {
        std::function<void()> call;
        AnsiString message;
    } refusals[] = {
        {[&] { simple.WCreat_file(0); }, "Файл " + s + " не является составным"},
        {[&] { simple.WClose_file(0, true); }, "Файл " + s + " не является составным"},
        {[&] { simple.WClear_file(0); }, "Для файла " + s + " невозможна очистка логического файла"},
        {[&] { composite.WSeekEnd(); }, "Файл " + name + " должен быть простым"},
        {[&] { composite.WClear_file(3); }, c + " неверен номер лог. файла 3"},
        {[&] { composite.WWrite(&rec); }, "Невозможна запись в несуществующий файл TMP"},
        {[&] { composite.WWrite(AnsiString("t")); }, "Невозможна запись в несуществующий файл TMP"},
        {[&] { composite.WWrite(char(0), 1, "t"); }, "Невозможна запись в несуществующий файл TMP"},
        {[&] { simple.WWrite(&rec); }, "Файл " + s + " не открыт для записи или дозаписи"},
        {[&] { simple.WWrite(AnsiString("t")); }, "Файл " + s + " не открыт для записи или дозаписи"},
        {[&] { simple.WWrite(char(0), 1, "t"); }, "Файл " + s + " не открыт только для записи или дозаписи"},
        {[&] { readOnly.WWriteEdit(&rec); }, "Файл " + dir / "r.qir" + " не открыт только для записи"},
    };
    // Each refusal must raise number 0 with exactly its message.
    for (const auto& r : refusals) {
        auto e = Raised(r.call);
        ASSERT_EQ(RaisedNumber(e), 0) << r.message;
        EXPECT_EQ(e->Message, r.message);
    }
    // None of the refusals left a rewrite pending on the composite object.
    EXPECT_EQ(composite.CreatNum, EmptyAdr);
}

TEST(DwfileWrite, WritersRefuseRecordsTheFormatCannotHold)
{
    TempFolder dir;
    const AnsiString name = dir / "s.qir";
    // Room for 30000 bytes, beyond the largest length a record may hold, so the writer's own check
    // is what refuses.
    WRec big(30000);
    // Refills the one buffer; kind, length and fill character vary per case.
    auto fill = [&](int8_t kind, int len, char c) {
        FillRecord(big, kind, AnsiString(size_t(len), c));
        return &big;
    };
    // A live record whose body is "@" alone is refused because a reader takes it for the end of
    // the file.
    const AnsiString at = "Запись \"@\" не может быть записана в файл " + name + ": она читается как конец файла";
    auto length = [&](uint64_t len) {
        return "Запись длиной " + UIntToStr(len) + " не может быть записана в файл " + name +
               ": допустимая длина от 1 до 20000";
    };
    {
        WFile file(name, zfm_Create);
        // The string form adds 2 bytes of length: 19999 characters make 20001 and are refused,
        // 19998 make 20000 and pass, and 65534 make 65536, which the message reports in full.
        const struct {
            std::function<int()> write;
            AnsiString refusal; // empty: written
        } cases[] = {
            {[&] { return file.WWrite(fill(1, 0, 'a')); }, length(0)},
            {[&] { return file.WWrite(fill(1, 20001, 'a')); }, length(20001)},
            {[&] { return file.WWrite(fill(1, 20000, 'a')); }, ""},
            {[&] { return file.WWrite(fill(0, 1, '@')); }, at},
            {[&] { return file.WWrite(fill(0x05, 1, '@')); }, at},
            {[&] { return file.WWrite(fill(int8_t(0x80), 1, '@')); }, ""}, // deleted: readers pass over it
            {[&] { return file.WWrite(char(0), 0, nullptr); }, length(0)},
            {[&] { return file.WWrite(char(0), 1, "@"); }, at},
            {[&] { return file.WWrite(AnsiString(19999, 't')); }, length(20001)},
            {[&] { return file.WWrite(AnsiString(65534, 't')); }, length(65536)}, // its u16 field would hold 0
            {[&] { return file.WWrite(AnsiString(19998, 't')); }, ""},
            {[&] { return file.WWrite(AnsiString()); }, ""},
        };
        // Refused writes raise number 0 and add nothing; the accepted ones are the only bytes in
        // the file.
        for (const auto& c : cases) {
            auto e = Raised([&] { c.write(); });
            if (c.refusal.empty()) {
                EXPECT_FALSE(e) << (e ? e->Message : "");
            } else {
                ASSERT_EQ(RaisedNumber(e), 0) << c.refusal;
                EXPECT_EQ(e->Message, c.refusal);
            }
        }
        // FileLen counts the four accepted records: 7 + 20000, 8 for the deleted "@", 7 + 20000
        // for 19998 characters with their length, and 7 + 2 for the empty string; the end record
        // lies behind it.
        EXPECT_EQ(file.FileLen, uint32_t(7 + 20000 + 8 + 7 + 20000 + 7 + 2));
        // The small buffer's length is checked against the buffer.
        WRec small(4);
        small.len = 10;
        EXPECT_EQ(RaisedNumber(Raised([&] { file.WWrite(&small); })), 0);
    }
    EXPECT_EQ(ReadBytes(name), RecordBytes(1, NoNext, AnsiString(20000, 'a')) + RecordBytes(0x80, NoNext, "@") +
                                   RecordBytes(0, NoNext, LeBytes(19998, 2) + AnsiString(19998, 't')) +
                                   RecordBytes(0, NoNext, LeBytes(0, 2)) + EndRecordBytes());
}

TEST(DwfileWrite, SimpleFilesAreWrittenAndAppendedBehindTheirLastRecord)
{
    TempFolder dir;
    const AnsiString name = dir / "s.qir";
    {
        WFile file(name, zfm_Create);
        // Each WWrite returns the record's offset, 0 then 10 for the 7-byte header and "one";
        // FileLen 20 stops before the end record.
        EXPECT_EQ(file.WWrite(char(1), 3, "one"), 0);
        EXPECT_EQ(file.WWrite(char(2), 3, "two"), 10);
        EXPECT_EQ(file.FileLen, 20u);
    }
    const AnsiString two = RecordBytes(1, NoNext, "one") + RecordBytes(2, NoNext, "two");
    EXPECT_EQ(ReadBytes(name), two + EndRecordBytes());
    {
        WFile file(name, zfm_Append);
        // Opened for append, the write returns 0 though the record goes behind the two old ones;
        // FileLen grows to 32, that is 20 + 12.
        EXPECT_EQ(file.WWrite(char(3), 5, "three"), 0);
        EXPECT_EQ(file.FileLen, 32u);
        file.WClose();
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(ReadBytes(name), two + RecordBytes(3, NoNext, "three") + EndRecordBytes());
    {
        WFile file(name, zfm_Append);
        file.WSeekEnd(); // stays on the end record
        // 32 is FileLen, where the end record stands.
        EXPECT_EQ(file.File->Tell(), 32u);
    }
    EXPECT_EQ(ReadBytes(name), two + RecordBytes(3, NoNext, "three") + EndRecordBytes());
}

TEST(DwfileWrite, ClearingAndEditingWriteInPlace)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const AnsiString before = SampleFile();
    WriteBytes(name, before);
    {
        WFile file(name);
        // Clearing writes an end record at the entry's start and sets its length to 8; FileLen
        // stays, so the old records remain behind it unread.
        file.WClear_file(1);
        EXPECT_EQ(file.RLenLogFile(1), 8);
        EXPECT_EQ(file.FileLen, before.size());
        EXPECT_TRUE(ReadLogical(file, 1).empty());
    }
    AnsiString cleared = before;
    // Entry 1 holds its start at offset 16 and its length at 20.
    const uint32_t start1 = uint32_t(LeU32(before.data() + 16));
    cleared.replace(20, 4, LeBytes(8, 4));
    cleared.replace(start1, 8, EndRecordBytes());
    EXPECT_EQ(ReadBytes(name), cleared);
    {
        WFile file(name);
        file.WClear_file(1); // already empty: nothing written
        // WWriteEdit writes where the file stands, here behind its last byte.
        file.WSeek(file.FileLen);
        WRec rec;
        FillRecord(rec, 2, "ed", 0x01020304);
        // Returns 0, then 9 for the 7-byte header and "ed"; no end record is written after either.
        EXPECT_EQ(file.WWriteEdit(&rec), 0);
        EXPECT_EQ(file.WWriteEdit(&rec), 9);
        FillRecord(rec, 2, "@");
        // A live "@" is refused here too.
        EXPECT_EQ(RaisedNumber(Raised([&] { file.WWriteEdit(&rec); })), 0);
    }
    // The given next 0x01020304 is kept in the file.
    EXPECT_EQ(ReadBytes(name), cleared + RecordBytes(2, 0x01020304, "ed") + RecordBytes(2, 0x01020304, "ed"));
}

TEST(DwfileWrite, ADestructorDuringUnwindingLeavesTheFileAsItWas)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const AnsiString before = SampleFile();
    WriteBytes(name, before);
    // The box watch, the report list and the quit message show that a destructor run while an
    // exception unwinds discards the pending rewrite without any report.
    MessageBoxWatch boxes("unwinding");
    ExceptionReports reports;
    try {
        WFile file(name);
        file.WCreat_file(1);
        file.WWrite(AnsiString("half"));
        throw std::runtime_error("the work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadBytes(name), before);
    EXPECT_FALSE(FileExists(name + "$$"));
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_TRUE(reports.Texts.empty());
    EXPECT_FALSE(TakeQuitMessage());

    // A record file made while another exception is already in flight still
    // closes normally when its own scope ends.
    try {
        // Inside the catch nothing is unwinding any more, so the rewrite is committed as usual.
        throw std::runtime_error("outer");
    } catch (const std::runtime_error&) {
        WFile file(name);
        file.WCreat_file(2);
        file.WWrite(AnsiString("fine"));
        file.WClose_file(2, true);
    }
    // The string record reads back with its 2-byte length before "fine".
    EXPECT_EQ(ReadLogical(name, 2), std::vector<AnsiString>{LeBytes(4, 2) + "fine"});
}

TEST(DwfileWrite, ClosingWithARewritePendingCommitsItShowsTheMisuseAndEndsTheProgram)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    WriteBytes(name, SampleFile());
    MessageBoxWatch boxes("datafiles-close-pending");
    {
        // No WClose_file: the destructor finds the rewrite of logical file 1 pending.
        WFile file(name);
        file.WCreat_file(1);
        file.WWrite(char(0), 3, "new");
    }
    // The destructor commits the pending rewrite before showing the misuse.
    EXPECT_EQ(ReadLogical(name, 1), std::vector<AnsiString>{"new"});
    EXPECT_FALSE(FileExists(name + "$$"));
    auto seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Text, "Для файла " + name + " не выполнено закрытие файла 1");
    EXPECT_EQ(seen[0].Caption, Application->Title);
    EXPECT_TRUE(TakeQuitMessage()); // the application was told to end
}

TEST(DwfileWrite, AFailingCloseInADestructorIsReportedNotThrown)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const AnsiString before = SampleFile();
    WriteBytes(name, before);
    MessageBoxWatch boxes("failing-close");
    ExceptionReports reports;
    {
        // Opened read-only: the commit of the close cannot write its records.
        WFile file(name, true);
        file.WCreat_file(1);
        file.WWrite(char(0), 3, "new");
    }
    // The destructor hands the error to Application->OnException, once, instead of throwing it;
    // the file keeps its bytes and the temporary file is gone.
    ASSERT_EQ(reports.Texts.size(), 1u);
    EXPECT_EQ(reports.Texts[0], "Файл " + name + " не открыт только для записи");
    EXPECT_EQ(ReadBytes(name), before);
    EXPECT_FALSE(FileExists(name + "$$"));
    EXPECT_TRUE(boxes.Seen().empty());

    // Called explicitly, the same close raises; nothing is left pending.
    WFile file(name, true);
    file.WCreat_file(1);
    file.WWrite(char(0), 3, "new");
    // An explicit WClose raises number 0 yet still closes the object and removes the temporary
    // file.
    auto e = Raised([&] { file.WClose(); });
    ASSERT_EQ(RaisedNumber(e), 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes(name), before);
    EXPECT_FALSE(FileExists(name + "$$"));
}

TEST(DwfileWrite, AFailedTemporaryFileLeavesNoRewritePending)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const AnsiString before = SampleFile();
    WriteBytes(name, before);
    // A folder of the temporary file's name makes WCreat_file raise 99.
    ASSERT_TRUE(CreateDir(name + "$$")); // the temporary file cannot be made
    MessageBoxWatch boxes("no-temporary-file");
    {
        WFile file(name);
        EXPECT_EQ(RaisedNumber(Raised([&] { file.WCreat_file(1); })), 99);
        // A failed start leaves CreatNum at EmptyAdr, so the close that follows is refused as for
        // a rewrite never started.
        EXPECT_EQ(file.CreatNum, EmptyAdr);
        auto e = Raised([&] { file.WClose_file(1, true); });
        ASSERT_EQ(RaisedNumber(e), 0);
        EXPECT_EQ(e->Message, "Закрытие файла невозможно для несуществующего файла TMP$");
    }
    EXPECT_TRUE(boxes.Seen().empty()); // nothing was pending at the close
    EXPECT_EQ(ReadBytes(name), before);
}

TEST(DwfileWrite, ACommitRaisesOnlyBeforeItIsDecidedAndKeepsTheOldLogicalFileThen)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const AnsiString before = SampleFile();
    // Writes to the composite file in a commit of two records: the two
    // records and the end record behind FileLen, the block of the change
    // (once it is there, the commit is decided), FileLen, the entry.
    constexpr int Decided = 5;
    // Six writes make this commit; refusing each in turn, the first four leave the old logical
    // file, the fifth and sixth come after the commit is decided.
    for (int failAt = 1; failAt <= 6; ++failAt) {
        WriteBytes(name, before);
        WFile file(name, char(2)); // shared, so that the test can look in meanwhile
        file.WCreat_file(1);
        file.WWrite(char(0), 3, "new");
        file.WWrite(char(0), 4, "new2");
        int writes = 0;
        // The seam refuses the failAt-th write to the composite file and is cleared right after
        // the commit, so the checks and later writes go through.
        SFileFault = [&](const SFile& f, SFileCall call) {
            return call == SFileCall::Write && f.Name() == name && ++writes == failAt;
        };
        int committed = -1;
        auto e = Raised([&] { committed = file.WClose_file(1, true); });
        SFileFault = nullptr;
        // Decided or not, the rewrite is over and its temporary file gone.
        EXPECT_EQ(file.CreatNum, EmptyAdr) << failAt;
        EXPECT_FALSE(FileExists(name + "$$")) << failAt;
        const std::vector<AnsiString> old{"old one", "old two"}, made{"new", "new2"};
        if (failAt < Decided) {
            ASSERT_EQ(RaisedNumber(e), 99) << failAt;
            EXPECT_NE(e->Message.find("[Win=0000001D]"), AnsiString::npos) << e->Message;
            EXPECT_EQ(ReadLogical(file, 1), old) << failAt;
            EXPECT_EQ(ReadLogical(name, 1, true), old) << failAt;
            // Bytes 8 to 31 are the three 8-byte entries of the table.
            EXPECT_EQ(ReadBytes(name).substr(8, 24), before.substr(8, 24)) << failAt; // the table as it was
        } else {
            // Decided: the commit has been made and says so; the object, and
            // whoever opens the file, find the new logical file, which a
            // later change never overwrites.
            EXPECT_FALSE(e) << failAt << ": " << e->Message;
            // 3 + 7 and 4 + 7 for the two records and LenEof for the end record.
            EXPECT_EQ(committed, 3 + 7 + 4 + 7 + LenEof) << failAt;
            EXPECT_EQ(ReadLogical(file, 1), made) << failAt;
            EXPECT_EQ(ReadLogical(name, 1, true), made) << failAt;
        }

        // The same object goes on: the next rewrite lands where the failed
        // one began, or behind the chain of a decided one.
        file.WCreat_file(1);
        file.WWrite(char(0), 5, "again");
        file.WClose_file(1, true);
        file.WClose();
        const AnsiString chain = RecordBytes(0, NoNext, "again") + EndRecordBytes();
        // After a failure the new chain starts at the old FileLen, so the prefix matches a plain
        // commit on the old bytes; after a decided commit the file keeps both records and their
        // end record before the new chain.
        if (failAt < Decided)
            EXPECT_EQ(ReadBytes(name).substr(0, before.size() + chain.size()), Committed(before, 1, chain)) << failAt;
        else
            EXPECT_EQ(ReadBytes(name).size(),
                      before.size() + RecordBytes(0, NoNext, "new").size() + RecordBytes(0, NoNext, "new2").size() +
                          LenEof + chain.size())
                << failAt;
        EXPECT_EQ(ReadLogical(name, 1), std::vector<AnsiString>{"again"}) << failAt;
    }
}

TEST(DwfileWrite, AReopenThatFailsIsReportedAndTheCommitIsNotMade)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    WriteBytes(name, SampleFile());
    {
        WFile file(name);
        file.WCreat_file(1);
        file.WWrite(char(0), 3, "new");
        // The seam refuses every opening of the composite file, so the commit's reopen fails.
        SFileFault = [&](const SFile& f, SFileCall call) { return call == SFileCall::Open && f.Name() == name; };
        auto e = Raised([&] { file.WClose_file(1, true); });
        SFileFault = nullptr;
        ASSERT_EQ(RaisedNumber(e), 99);
        // The message begins with the file name followed by "#(".
        EXPECT_EQ(e->Message.rfind(name + "#(", 0), 0u) << e->Message;
        EXPECT_NE(e->Message.find("[Win=00000005]"), AnsiString::npos) << e->Message;
        EXPECT_EQ(file.CreatNum, EmptyAdr);
    }
    EXPECT_EQ(ReadLogical(name, 1), (std::vector<AnsiString>{"old one", "old two"}));
}

TEST(DwfileWrite, TheVersionRecordIsKeptInLogicalFileZero)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    WriteBytes(name, NewCompositeBytes(2));
    s_Cfg savedCfg = Cfg;
    // The program's version is 5-3.10.1 for every row; Cfg is put back at the end.
    std::memcpy(Cfg.Version(), "5-3.10.1", 9);
    struct Shown {
        AnsiString args;
        int number;
        bool error;
    };
    // Static, so the captureless lambdas given to the seams can reach it.
    static std::vector<Shown> shown;
    shown.clear();
    SeamScope<WFileMessage> errors(WFileOutErr, [](const AnsiString& args, int number) { shown.push_back({args, number, true}); });
    SeamScope<WFileMessage> warnings(WFileOutWar, [](const AnsiString& args, int number) { shown.push_back({args, number, false}); });

    WFile file(name);
    // An empty logical file 0 is read as the text "@" and compared as such.
    EXPECT_EQ(file.CompareVersion(), 0x02); // an empty logical file 0 compares "@"
    EXPECT_EQ(file.FileVer.Text, "@");

    const struct {
        const char* version;
        bool strict;
        const char* fileName;
        int bits;
        std::vector<Shown> shows;
    } cases[] = {
        {"5-3.10.3", true, "db", 0x401, {}},
        {"5У-3.10.3", true, "db", 0x10, {{"", 989, true}}},
        {"5L-3.10.3", true, "db", 0x10, {{"", 990, true}}},
        {"5У-3.10.3", false, "db", 0x10, {}},
        {"5-3.10.4", true, "db", 0x420, {{"db|5-3.10.4|5-3.10.1", 12, false}}},
        {"5-3.10.3.1", false, "db", 0x440, {{"db|5-3.10.3.1|5-3.10.1", 12, false}}},
        {"5-3.10.4", true, "", 0x420, {}},
        {"5-3.10.2", true, "db", 0x404, {}},
    };
    for (const auto& c : cases) {
        const uint32_t oldLen = file.FileLen;
        // Each ChangeVersion appends a new chain for logical file 0, so FileLen grows by 7 + the
        // version's length + 8.
        file.ChangeVersion(c.version);
        EXPECT_EQ(file.FileLen, oldLen + 7 + std::strlen(c.version) + 8);
        EXPECT_EQ(ReadLogical(file, 0), std::vector<AnsiString>{c.version});
        shown.clear();
        AnsiString out;
        // CheckVer hands the file's version back in out and returns the row's bits.
        EXPECT_EQ(file.CheckVer(out, c.fileName, c.strict), c.bits) << c.version;
        EXPECT_EQ(out, c.version);
        ASSERT_EQ(shown.size(), c.shows.size()) << c.version;
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].args, c.shows[i].args);
            EXPECT_EQ(shown[i].number, c.shows[i].number);
            EXPECT_EQ(shown[i].error, c.shows[i].error);
        }
    }
    // A version the format cannot hold leaves the old one and nothing pending.
    EXPECT_EQ(RaisedNumber(Raised([&] { file.ChangeVersion(""); })), 0);
    EXPECT_EQ(file.CreatNum, EmptyAdr);
    EXPECT_EQ(ReadLogical(file, 0), std::vector<AnsiString>{"5-3.10.2"});
    Cfg = savedCfg;
}
