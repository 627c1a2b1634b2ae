// Record files: the block of a call that failed once its change was
// written behind the file's end.
// - Its undoing refused too (the block's flush and its cut), the whole block
//   stays at the file's end, and every opener takes it for a change decided:
//   the call raises MsgChangeStands, and the change stands. Every other
//   error means "not made", so a caller that tries a call again only after
//   those makes its change once, the same program's next opening included.
// - An opener that read the file through the block (its own writes refused)
//   never sees the change taken back: the block's owner makes it.
// - Writer A carries out B's block until Windows refuses A's writes (or to
//   its end), then B's next call finds its own block still at the end, or
//   gone. A block another opener began is finished, never cut: the file
//   holds the whole change, and every logical file reads to its end with the
//   Len its chain has.
#include "datafiles/Dwfile.h"

#include "../support/EditFixture.h"
#include "../support/TempFolder.h"
#include "../support/WriteFaults.h"
#include "messages/Zmsg.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Call = std::function<void(WFile&)>;

void Append(WFile& w, const AnsiString& data)
{
    WRec r;
    if (w.Composite)
        w.WAppendRecToLogFile(1, Filled(r, data));
    else
        w.WWriteAppend(Filled(r, data));
}

// Fails the calls that fails picks, of one object's own handle (mine) or
// of every other.
WriteFaults FaultsOf(WFile& file, bool mine, std::function<bool(int n, SFileCall)> fails)
{
    auto n = std::make_shared<int>(0);
    return WriteFaults::OfFiles([&file, mine](const SFile& f) { return (&f == file.File.get()) == mine; },
                                [n, fails](SFileCall call) { return fails(++*n, call); });
}

// The block's flush and the cut after it refused: the whole block of the
// call stays at the file's end.
WriteFaults FlushAndCutRefused(WFile& file)
{
    return FaultsOf(file, true, [](int, SFileCall call) { return call == SFileCall::Flush || call == SFileCall::Size; });
}

// The logical files whose Len is not what their chain holds; empty when
// there is none.
AnsiString LensThatDisagree(const AnsiString& name)
{
    AnsiString wrong;
    WFile file(name, true);
    for (uint32_t n = 0; n < file.FileCount; ++n) {
        const uint32_t len = RecordFileWriter::ChainLen(ReadLogical(file, n));
        if (len != file.LogTable[n].Len)
            wrong += " [" + IntToStr(n) + "] Len " + IntToStr(file.LogTable[n].Len) + ", chain " + IntToStr(len);
    }
    return wrong;
}

// The records read that now misses, each with its logical file.
AnsiString Missing(const std::vector<Records>& read, const std::vector<Records>& now)
{
    AnsiString missing;
    for (size_t n = 0; n < read.size(); ++n)
        for (const AnsiString& r : read[n])
            if (n >= now.size() || std::find(now[n].begin(), now[n].end(), r) == now[n].end())
                missing += " [" + IntToStr(int64_t(n)) + "] " + r;
    return missing;
}

struct BegunCase {
    const char* what;
    bool opens;  // A opens the file after B's call; else A, open before, re-reads the header
    bool simple; // a simple file (whose writer A always opens after)
    Call b;      // B's call, which raises leaving its block
    Call bNext;  // B's next call
    std::vector<Records> whole, next; // the files with B's raised call's change, and after B's next call
};

} // namespace

TEST(DwfileLeftBlock, AChangeAnOpenerTookIsNeverTakenBackAndABegunOneIsFinished)
{
    TempFolder dir;
    const EditFixture f;
    const AnsiString simpleBytes = RecordBytes(0, NoNext, "one") + RecordBytes(0, NoNext, "two") + EndRecordBytes();
    auto with = EditFixture::With;
    const BegunCase cases[] = {
        {"B's append, then another without re-reading", false, false, [](WFile& w) { Append(w, "app"); },
         [](WFile& w) { Append(w, "b2"); }, with({"a", "bb", "ccc", "app"}), with({"a", "bb", "ccc", "app", "b2"})},
        {"B's append, then B re-reads the header", false, false, [](WFile& w) { Append(w, "app"); },
         [](WFile& w) { w.ReReadHeader(); }, with({"a", "bb", "ccc", "app"}), with({"a", "bb", "ccc", "app"})},
        {"B's append, A opens after it", true, false, [](WFile& w) { Append(w, "app"); },
         [](WFile& w) { w.ReReadHeader(); }, with({"a", "bb", "ccc", "app"}), with({"a", "bb", "ccc", "app"})},
        {"B's MoveChain", false, false, [&f](WFile& w) { w.MoveChain(1, 0, f.a, f.b, f.c); },
         [](WFile& w) { w.ReReadHeader(); }, with({"ccc", "a", "bb"}), with({"ccc", "a", "bb"})},
        {"B's append to a simple file", true, true, [](WFile& w) { Append(w, "B-app"); },
         [](WFile& w) { Append(w, "B2"); }, {{"one", "two", "B-app"}}, {{"one", "two", "B-app", "B2"}}},
    };
    int runs = 0;
    for (const BegunCase& c : cases) {
        const AnsiString name = dir / (c.simple ? "s.qir" : "c.qir");
        auto open = [&] {
            return c.simple ? std::make_unique<WFile>(name, zfm_ShareReadWrite) : std::make_unique<WFile>(name, char(2));
        };
        // A's changes while it takes the block, counted first; beyond them
        // none is refused, and A makes the change whole and cuts its block.
        int changes = 0;
        for (int failAt = 0; failAt <= changes + 1; ++failAt) {
            const AnsiString at = AnsiString(c.what) + (failAt > changes ? ", none of A's changes"
                                                                         : ", A's change " + IntToStr(failAt) + " of " +
                                                                               IntToStr(changes) + " and every later one") +
                                  " refused";
            WriteBytes(name, c.simple ? simpleBytes : f.bytes);
            std::unique_ptr<WFile> a = c.opens ? nullptr : open();
            auto b = open();
            {
                WriteFaults faults = FlushAndCutRefused(*b);
                EXPECT_EQ(RaisedNumber(Raised([&] { c.b(*b); })), MsgChangeStands) << at;
            }
            EXPECT_EQ(ReadAll(*b), c.whole) << at << ": B after its call";
            {
                WriteFaults faults = FaultsOf(*b, false, [failAt](int n, SFileCall) { return failAt && n >= failAt; });
                EXPECT_FALSE(Raised([&] {
                    if (a)
                        a->ReReadHeader();
                    else
                        a = open();
                })) << at;
                if (!failAt)
                    changes = faults.Count();
                // A reads the change, made or through the block.
                EXPECT_EQ(ReadAll(*a), c.whole) << at << ": A once it took the block";
            }
            if (!failAt)
                continue; // only counted
            EXPECT_FALSE(Raised([&] { c.bNext(*b); })) << at;
            EXPECT_EQ(ReadAll(*b), c.next) << at << ": B after its next call";
            // A sees B's next change once it re-reads the header; a simple
            // file's writer reads on to where it took the file.
            if (c.simple) {
                EXPECT_EQ(Missing(c.whole, ReadAll(*a)), "") << at << ": A after B's next call misses";
            } else {
                EXPECT_FALSE(Raised([&] { a->ReReadHeader(); })) << at;
                EXPECT_EQ(ReadAll(*a), c.next) << at << ": A re-read";
            }
            EXPECT_FALSE(Raised([&] { b->WClose(); })) << at;
            EXPECT_FALSE(Raised([&] { a->WClose(); })) << at;
            a.reset();
            b.reset();
            if (c.simple) {
                EXPECT_EQ(std::vector<Records>{ReadSimple(name)}, c.next) << at;
            } else {
                EXPECT_EQ(ReadLogicalFiles(name), c.next) << at;
                EXPECT_EQ(LensThatDisagree(name), "") << at;
            }
            ++runs;
        }
        EXPECT_GT(changes, 2) << c.what;
    }
    RecordProperty("runs", runs);
}

TEST(DwfileLeftBlock, ACallWhoseUndoingWasRefusedSaysThatItsChangeStandsSoItIsMadeOnce)
{
    TempFolder dir;
    const EditFixture f;
    const AnsiString simpleBytes = RecordBytes(0, NoNext, "one") + RecordBytes(0, NoNext, "two") + EndRecordBytes();
    const struct {
        const char* what;
        bool simple;
        char access; // of a composite file
        std::vector<Records> before, once;
    } files[] = {
        {"a shared simple file", true, 0, {{"one", "two"}}, {{"one", "two", "XXXX"}}},
        {"a composite file shared", false, 2, EditFixture::With({"a", "bb", "ccc"}),
         EditFixture::With({"a", "bb", "ccc", "XXXX"})},
        {"a composite file of one writer", false, 0, EditFixture::With({"a", "bb", "ccc"}),
         EditFixture::With({"a", "bb", "ccc", "XXXX"})},
    };
    // What Windows refuses from the append's first flush, its block's, on.
    const struct {
        const char* what;
        std::function<bool(int n, SFileCall)> refused; // n counts from that flush
        int number; // the append's error
        bool closingRaises;
    } disks[] = {
        {"the block's flush; the cut works", [](int n, SFileCall) { return n == 1; }, 99, false},
        {"the block's flush and the cut's own flush", [](int n, SFileCall) { return n == 1 || n == 3; }, 99, false},
        {"the block's flush and its cut", [](int n, SFileCall) { return n <= 2; }, MsgChangeStands, false},
        {"everything from the block's flush on", [](int, SFileCall) { return true; }, MsgChangeStands, true},
    };
    for (const auto& file : files) {
        const AnsiString name = dir / (file.simple ? "s.qir" : "c.qir");
        auto open = [&](bool reading) {
            if (file.simple)
                return std::make_unique<WFile>(name, reading ? zfm_Read : zfm_ShareReadWrite);
            return std::make_unique<WFile>(name, reading ? char(1) : file.access);
        };
        for (const auto& disk : disks) {
            const AnsiString at = AnsiString(file.what) + ", refused: " + disk.what;
            WriteBytes(name, file.simple ? simpleBytes : f.bytes);
            int answer = 0;
            {
                auto w = open(false);
                auto flushed = std::make_shared<bool>(false);
                auto n = std::make_shared<int>(0);
                WriteFaults faults = FaultsOf(*w, true, [flushed, n, &disk](int, SFileCall call) {
                    *flushed = *flushed || call == SFileCall::Flush;
                    return *flushed && disk.refused(++*n, call);
                });
                answer = RaisedNumber(Raised([&] { Append(*w, "XXXX"); }));
                EXPECT_EQ(answer, disk.number) << at;
                EXPECT_EQ(RaisedNumber(Raised([&] { w->WClose(); })) >= 0, disk.closingRaises) << at << ": the closing";
            }
            // The same program opens the file again, first for reading while
            // the disk still refuses: it reads the file through a block left.
            {
                WriteFaults gone = WriteFaults::OnDisk(dir.Path(), 1, true);
                auto reading = open(true);
                EXPECT_EQ(ReadAll(*reading), answer == MsgChangeStands ? file.once : file.before) << at << ": read";
            }
            // A caller tries the call again after an error, but for the one
            // that says that its change stands.
            {
                auto w = open(false);
                if (answer != MsgChangeStands)
                    Append(*w, "XXXX");
                EXPECT_EQ(ReadAll(*w), file.once) << at;
                w->WClose();
            }
            EXPECT_EQ(ReadAll(*open(true)), file.once) << at << ": the next opening";
        }
    }
}
