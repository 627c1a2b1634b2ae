// Composite files as wholes: creating, copying a logical file, checking,
// measuring and compacting; a simple file of texts as a text file.
#include "Scopes.h"
#include "datafiles/Dutilfile.h"

#include "../support/EditFixture.h"
#include "../support/TempFolder.h"
#include "datafiles/Dwfile.h"
#include "datafiles/Usqirver.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// The errors the library shows instead of raising, taken for one test.
class ShownErrors {
public:
    ShownErrors()
    {
        shown_.clear();
        saved_ = WFileOutErr;
        WFileOutErr = [](const AnsiString& args, int number) { shown_.push_back({args, number}); };
    }
    ~ShownErrors() { WFileOutErr = saved_; }
    const std::vector<std::pair<AnsiString, int>>& Shown() const { return shown_; }

private:
    static inline std::vector<std::pair<AnsiString, int>> shown_;
    WFileMessage saved_ = nullptr;
};

AnsiString Text(const AnsiString& s) { return LeBytes(s.size(), 2) + s; }

// Walks the records of a compacted file physically: true when every one is
// live and leads on physically.
bool AllRecordsLeadOnPhysically(const AnsiString& bytes)
{
    const uint32_t count = uint32_t(LeU32(bytes.data() + 4));
    size_t at = 8 + 8 * size_t(count);
    while (at + 7 <= bytes.size()) {
        if ((uint8_t(bytes[at]) & 0x80) || LeU32(bytes.data() + at + 1) != EmptyAdr)
            return false;
        at += 7 + LeU16(bytes.data() + at + 5);
    }
    return at == bytes.size();
}

// The fixture after edits, a rewrite and an append: dead space between
// chains with next addresses.
void Fragment(const AnsiString& name)
{
    WFile file(name);
    WRec rec;
    FillRecord(rec, 4, "BBBBBB");
    file.WEditFile(we_Replace, 1, 55 + 8, 55 + 17, &rec); // "bb"
    FillRecord(rec, 0, "front");
    file.InsRec(1, 0, &rec);
    file.MovRec(1, 0, 55 + 17); // "front" behind "ccc"
    file.WCreat_file(2);
    file.WWrite(AnsiString("rewritten"));
    file.WClose_file(2, true);
    FillRecord(rec, 9, "tail");
    file.WAppendRecToLogFile(2, &rec);
}

} // namespace

TEST(Dutilfile, NewCompositeFilesHoldEmptyLogicalFilesAndTheVersion)
{
    TempFolder dir;
    const AnsiString name = dir / "n.qir";
    creat_bf(name, 3, nullptr);
    const AnsiString three = ReadBytes(name);
    ASSERT_EQ(three.size(), 56u);
    EXPECT_EQ(three.substr(0, 16), AnsiString("\x38\0\0\0\x03\0\0\0\x20\0\0\0\x08\0\0\0", 16));
    EXPECT_EQ(three, NewCompositeBytes(3));
    EXPECT_EQ(def_unused(name), 0);
    EXPECT_TRUE(bBF_Fragmented(name));

    {
        SeamScope<SFileQuestion> agree(SFileAsk, [](const AnsiString&, int) { return true; }); // replace it
        EXPECT_FALSE(creat_bf(name, 10, "12345678"));
    }
    {
        WFile file(name, true);
        EXPECT_EQ(file.FileLen, 191u);
        EXPECT_EQ(file.LogTable[0].Start, 168u);
        EXPECT_EQ(file.LogTable[0].Len, 23u);
    }
    EXPECT_EQ(ReadLogical(name, 0), Records{"12345678"});
    EXPECT_EQ(def_unused(name), 8); // the first end record of logical file 0 is dead
    EXPECT_FALSE(bBF_Fragmented(name));

    const AnsiString two = dir / "v.qir";
    creat_bf(two, 2);
    EXPECT_EQ(ReadLogical(two, 0), Records{QIRVER});

    creat_bfsp(dir / "h.qir", 2);
    EXPECT_EQ(ReadBytes(dir / "h.qir"), AnsiString("\0\0\0\0\x02\0\0\0", 8) + AnsiString(16, '\0'));
}

TEST(Dutilfile, CreationFailuresAreReportedWithTheSystemText)
{
    TempFolder dir;
    const AnsiString name = dir / "n.qir";
    WriteBytes(name, "old");
    // The user refuses to replace the file: it stays.
    SeamScope<SFileQuestion> refuse(SFileAsk, [](const AnsiString&, int) { return false; });
    auto e = Raised([&] { creat_bf(name, 2); });
    ASSERT_EQ(RaisedNumber(e), 99);
    EXPECT_EQ(e->Message.rfind(name + "#(", 0), 0u) << e->Message;
    EXPECT_EQ(ReadBytes(name), "old");
    EXPECT_EQ(RaisedNumber(Raised([&] { creat_bfsp(name, 2); })), 99);
    EXPECT_EQ(ReadBytes(name), "old");

    const AnsiString missing = dir / "no\\n.qir";
    e = Raised([&] { creat_bf(missing, 2); });
    ASSERT_EQ(RaisedNumber(e), 99);
    EXPECT_NE(e->Message.find("[Win=00000003]"), AnsiString::npos) << e->Message; // path not found

    // A count the format cannot hold, before anything is made.
    for (int n : {-1, 0x10000000}) {
        e = Raised([&] { creat_bf(dir / "x.qir", n); });
        ASSERT_EQ(RaisedNumber(e), 0);
        EXPECT_EQ(e->Message, "Неверное количество логических файлов " + IntToStr(n) + " для файла " + dir / "x.qir");
        EXPECT_FALSE(FileExists(dir / "x.qir"));
    }
}

TEST(Dutilfile, TheDeadSpaceFigureIsAWholePercentThatShowsAnyDeadByte)
{
    TempFolder dir;
    const AnsiString name = dir / "d.qir";
    ShownErrors errors;
    RecordFileWriter oneDead(1);
    oneDead.LogicalFile(0, {AnsiString(984, 'v')});
    oneDead.Dead("x"); // record area: 991 + 8 + 1 = 1000 bytes
    RecordFileWriter noArea(1);
    noArea.FileLen = 16;
    noArea.Entry(0, 16, 8);
    const EditFixture f;
    const struct {
        const char* what;
        AnsiString bytes;
        int figure;
        bool whole; // bBF_Fragmented
    } cases[] = {
        {"one dead byte in 1000", oneDead.Bytes(), 1, false},
        {"the edit fixture", f.bytes, 13, false},
        {"a new file", NewCompositeBytes(4), 0, true},
        {"no record area", noArea.Bytes(), 0, false},
        {"a bare header", AnsiString("\0\0\0\0\x02\0\0\0", 8) + AnsiString(16, '\0'), 100, false},
    };
    for (const auto& k : cases) {
        WriteBytes(name, k.bytes);
        EXPECT_EQ(def_unused(name), k.figure) << k.what;
        EXPECT_EQ(bBF_Fragmented(name), k.whole) << k.what;
    }
    EXPECT_TRUE(errors.Shown().empty());

    // A file that cannot be read: its error is shown, and there is no figure.
    EXPECT_EQ(def_unused(dir / "none.qir"), 0);
    EXPECT_FALSE(bBF_Fragmented(dir / "none.qir"));
    const std::vector<std::pair<AnsiString, int>> missing{{dir / "none.qir", 1}, {dir / "none.qir", 1}};
    EXPECT_EQ(errors.Shown(), missing);
    EXPECT_FALSE(compress_bf(dir / "none.qir", 1)); // 0 is below every threshold
}

TEST(Dutilfile, CompactionKeepsEveryLiveRecordAndDropsTheDeadSpace)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    WriteBytes(name, EditFixture().bytes);
    Fragment(name);
    const std::vector<Records> before = ReadLogicalFiles(name);
    ASSERT_EQ(before[1], (Records{"a", "BBBBBB", "ccc", "front"}));
    const AnsiString fragmented = ReadBytes(name);
    ASSERT_EQ(def_unused(name), 26); // 39 dead bytes of 150

    for (int threshold : {27, 101}) {
        EXPECT_FALSE(compress_bf(name, threshold));
        EXPECT_EQ(ReadBytes(name), fragmented) << threshold;
    }
    WriteBytes(name + CompressSuffix, "a leftover");
    EXPECT_FALSE(compress_bf(name, 26));
    EXPECT_EQ(ReadLogicalFiles(name), before);
    EXPECT_EQ(def_unused(name), 0);
    EXPECT_EQ(DeadSpace(name), 0);
    const AnsiString compacted = ReadBytes(name);
    EXPECT_EQ(LeU32(compacted.data()), compacted.size());
    EXPECT_TRUE(AllRecordsLeadOnPhysically(compacted));
    EXPECT_FALSE(FileExists(name + CompressSuffix));
    {
        WFile file(name, true);
        WRec rec;
        file.WOpen_file(2);
        ASSERT_TRUE(file.WRead(&rec));
        EXPECT_EQ(rec.kind, 0);
        ASSERT_TRUE(file.WRead(&rec));
        EXPECT_EQ(rec.kind, 9); // kinds stay
    }

    // Without dead space a threshold of 0 still lays the chains out in the
    // order of their numbers.
    RecordFileWriter disordered(3), ordered(3);
    disordered.LogicalFile(2, {"z"});
    disordered.LogicalFile(1, {"y", "yy"});
    disordered.LogicalFile(0, {"5-3.10.3"});
    ordered.LogicalFile(0, {"5-3.10.3"});
    ordered.LogicalFile(1, {"y", "yy"});
    ordered.LogicalFile(2, {"z"});
    disordered.WriteTo(name);
    EXPECT_FALSE(compress_bf(name, 1));
    EXPECT_EQ(ReadBytes(name), disordered.Bytes());
    EXPECT_FALSE(compress_bf(name, 0));
    EXPECT_EQ(ReadBytes(name), ordered.Bytes());
}

TEST(Dutilfile, CompactionSalvagesABadNextFieldAndStopsAtAnyOtherDamage)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    // A live record whose next field leads outside the file: it is copied,
    // and the copy goes on with the record physically behind it.
    RecordFileWriter salvage(2);
    salvage.LogicalFile(0, {"5-3.10.3"});
    const uint32_t x = salvage.Live("x");
    salvage.Live("y");
    salvage.End();
    salvage.Link(x, 0x7000);
    salvage.Entry(1, x, RecordFileWriter::ChainLen({1, 1}));
    salvage.WriteTo(name);
    ASSERT_EQ(RaisedNumber(Raised([&] { ReadLogical(name, 1); })), 10);
    EXPECT_FALSE(compress_bf(name, 0));
    EXPECT_EQ(ReadLogical(name, 1), (Records{"x", "y"}));
    EXPECT_TRUE(AllRecordsLeadOnPhysically(ReadBytes(name)));

    // Damage a read cannot get past: the compaction ends with the reader's
    // error and the file stays as it was.
    struct Damage {
        const char* what;
        std::function<void(RecordFileWriter&)> lay;
    };
    const Damage damages[] = {
        {"a Start beyond the data", [](RecordFileWriter& w) { w.Entry(1, 0x7000, 8); }},
        {"a deleted record leading outside",
         [](RecordFileWriter& w) {
             const uint32_t d = w.Deleted("d", 0x7000);
             w.End();
             w.Entry(1, d, 8);
         }},
        {"a chain in a circle",
         [](RecordFileWriter& w) {
             const uint32_t a = w.Live("a"), b = w.Live("b");
             w.Link(a, b);
             w.Link(b, a);
             w.Entry(1, a, 22);
         }},
        {"a chain running past the data",
         [](RecordFileWriter& w) {
             const uint32_t a = w.Live("a");
             w.Entry(1, a, 16);
         }},
    };
    for (const auto& d : damages) {
        RecordFileWriter w(3);
        w.LogicalFile(0, {"5-3.10.3"});
        w.LogicalFile(2, {"keep"});
        d.lay(w);
        w.WriteTo(name);
        auto e = Raised([&] { compress_bf(name, -1000); }); // whatever the figure
        EXPECT_EQ(RaisedNumber(e), 10) << d.what;
        EXPECT_EQ(ReadBytes(name), w.Bytes()) << d.what;
        EXPECT_FALSE(FileExists(name + CompressSuffix)) << d.what;
    }
}

TEST(Dutilfile, ACompactionBrokenOffBeforeItsCopyTookTheNameIsPutBack)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    WriteBytes(name, EditFixture().bytes);
    Fragment(name);
    const std::vector<Records> before = ReadLogicalFiles(name);
    EXPECT_FALSE(compress_bf(name, 1));
    const AnsiString compacted = ReadBytes(name);

    // The original gone, its whole compacted copy beside it: the copy takes
    // the name back, and the file is compacted as any other.
    ASSERT_TRUE(RenameFile(name, name + CompressSuffix));
    EXPECT_FALSE(compress_bf(name, 101));
    EXPECT_EQ(ReadBytes(name), compacted);
    EXPECT_FALSE(FileExists(name + CompressSuffix));
    EXPECT_EQ(ReadLogicalFiles(name), before);

    // A copy cut short is no composite file: it stays where it is, and the
    // missing file is reported as before.
    ShownErrors errors;
    ASSERT_TRUE(RenameFile(name, name + CompressSuffix));
    WriteBytes(name + CompressSuffix, compacted.substr(0, compacted.size() - 5));
    EXPECT_FALSE(compress_bf(name, 1));
    EXPECT_FALSE(FileExists(name));
    EXPECT_EQ(ReadBytes(name + CompressSuffix), compacted.substr(0, compacted.size() - 5));
    EXPECT_EQ(errors.Shown(), (std::vector<std::pair<AnsiString, int>>{{name, 1}}));
}

TEST(Dutilfile, ALogicalFileIsCopiedWithinAFileOrBetweenTwo)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const AnsiString other = dir / "o.qir";
    RecordFileWriter six(6);
    six.LogicalFile(0, {"5-3.10.3"});
    six.LogicalFile(2, {"p", "qq"});
    six.LogicalFile(4, {"old"});
    const AnsiString sixBytes = six.Bytes();
    WriteBytes(name, sixBytes);
    {
        WFile file(name);
        copy_file(&file, &file, 2, 5);
        EXPECT_EQ(ReadLogical(file, 5), (Records{"p", "qq"}));
        EXPECT_EQ(ReadLogical(file, 2), (Records{"p", "qq"}));
        // An empty source clears a destination in place.
        const uint32_t fileLen = file.FileLen;
        copy_file(&file, &file, 1, 4);
        EXPECT_EQ(file.RLenLogFile(4), 8);
        EXPECT_EQ(file.FileLen, fileLen);
        // Both empty: the destination is rewritten, 8 bytes more.
        copy_file(&file, &file, 1, 3);
        EXPECT_EQ(file.FileLen, fileLen + 8);
        EXPECT_TRUE(ReadLogical(file, 3).empty());
    }
    WriteBytes(other, EditFixture().bytes);
    {
        WFile src(other, true), dst(name);
        copy_file(&src, &dst, 1, 0);
    }
    EXPECT_EQ(ReadLogical(name, 0), (Records{"a", "bb", "ccc"}));

    // Refusals before anything is written.
    WriteBytes(name, sixBytes);
    WriteBytes(dir / "s.qir", EndRecordBytes());
    {
        WFile file(name), simple(dir / "s.qir", zfm_Read);
        auto e = Raised([&] { copy_file(&simple, &file, 0, 1); });
        ASSERT_EQ(RaisedNumber(e), 0);
        EXPECT_EQ(e->Message, "При копировании логических файлов " + dir / "s.qir" + " или " + name + " не составной");
        e = Raised([&] { copy_file(&file, &file, 2, 6); });
        ASSERT_EQ(RaisedNumber(e), 0);
        EXPECT_EQ(e->Message, "Для файла " + name + " неверен номер лог. файла 6");
    }
    EXPECT_EQ(ReadBytes(name), sixBytes);

    // A write failing in the middle: the half copy is dropped, the
    // destination keeps its logical file when it is closed later.
    {
        WFile file(name);
        int writes = 0;
        SFileFault = [&](const SFile& f, SFileCall call) {
            return call == SFileCall::Write && f.Name() == name + TmpSuffix && ++writes == 2;
        };
        auto e = Raised([&] { copy_file(&file, &file, 2, 4); });
        SFileFault = nullptr;
        ASSERT_EQ(RaisedNumber(e), 99);
        EXPECT_EQ(e->Message.rfind("Copy from" + name + " to " + name + "#(", 0), 0u) << e->Message;
        EXPECT_EQ(file.CreatNum, EmptyAdr);
    }
    EXPECT_EQ(ReadBytes(name), sixBytes);
    EXPECT_FALSE(FileExists(name + TmpSuffix));
}

TEST(Dutilfile, HeadersAreCheckedAndEmptyLogicalFilesFound)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    ShownErrors errors;
    WriteBytes(name, NewCompositeBytes(3)); // 56 bytes
    int count = -1;
    EXPECT_FALSE(CheckHeader(name, 10, &count));
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(CheckHeader(name, 3, nullptr));
    EXPECT_TRUE(errors.Shown().empty());
    EXPECT_TRUE(CheckHeader(name, 10, nullptr)); // 88 bytes wanted
    EXPECT_EQ(errors.Shown(), (std::vector<std::pair<AnsiString, int>>{{name, 619}}));
    EXPECT_EQ(RaisedNumber(Raised([&] { CheckHeader(dir / "none.qir", 1, nullptr); })), 1);

    RecordFileWriter w(5);
    w.LogicalFile(0, {"5-3.10.3"});
    w.LogicalFile(1, {"r"});
    w.LogicalFile(2, {"r"});
    w.WriteTo(name);
    WFile file(name);
    EXPECT_EQ(SearchEmptyFile(&file, 3, 1), 4);
    EXPECT_EQ(SearchEmptyFile(&file, 0, 0), 3);
    auto e = Raised([&] { SearchEmptyFile(&file, 4, 4); });
    ASSERT_EQ(RaisedNumber(e), 0);
    EXPECT_EQ(e->Message, "Необходимо увеличить количество логических файлов");
}

TEST(Dutilfile, ASimpleFileOfTextsBecomesATextFile)
{
    TempFolder dir;
    const AnsiString src = dir / "t.qir";
    const AnsiString dst = dir / "t.txt";
    WriteBytes(src, RecordBytes(0, NoNext, Text("ab")) + RecordBytes(0, NoNext, Text("")) + EndRecordBytes());
    EXPECT_FALSE(WfSf(src, dst));
    EXPECT_EQ(ReadBytes(dst), "ab\r\n\r\n");

    // A record too short to hold a text gives an empty line; a deleted one
    // none; an existing text file is replaced without a question.
    WriteBytes(src, RecordBytes(0, NoNext, Text("one")) + RecordBytes(0x80, NoNext, Text("gone")) +
                        RecordBytes(0, NoNext, "x") + RecordBytes(0, NoNext, Text("два")) + EndRecordBytes());
    EXPECT_FALSE(WfSf(src, dst));
    EXPECT_EQ(ReadBytes(dst), "one\r\n\r\nдва\r\n");

    // Never over its own source, whatever the case of the name.
    const AnsiString srcBytes = ReadBytes(src);
    AnsiString upper = src;
    upper.back() = 'R';
    auto e = Raised([&] { WfSf(src, upper); });
    ASSERT_EQ(RaisedNumber(e), 0);
    EXPECT_EQ(e->Message, "Файл " + upper + " совпадает с исходным файлом " + src);
    EXPECT_EQ(ReadBytes(src), srcBytes);

    // A missing source leaves the destination.
    e = Raised([&] { WfSf(dir / "none.qir", dst); });
    ASSERT_EQ(RaisedNumber(e), 99);
    EXPECT_EQ(e->Message.rfind(dir / "none.qir" + "#(", 0), 0u) << e->Message;
    EXPECT_EQ(ReadBytes(dst), "one\r\n\r\nдва\r\n");
}
