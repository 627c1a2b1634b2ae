// Record files shared by two writers that both meet faults: writer B's call
// raises and leaves its whole block at the file's end (its flush and its cut
// refused); writer A takes the block, as a shared writer's ReReadHeader or an
// opening takes another's change, and carries it out until Windows refuses
// A's writes (or to its end); then B's next call finds its own block still
// at the end, or gone. A block another opener began is never cut: B
// finishes the change instead. So the file holds the whole change or none of
// it, every logical file reads to its end with the Len its chain has, and B,
// whose call's change is then made after all, goes on from the state the
// change leaves.
#include "datafiles/Dwfile.h"

#include "../support/EditFixture.h"
#include "../support/TempFolder.h"
#include "../support/WriteFaults.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Call = std::function<void(WFile&)>;

struct BegunCase {
    const char* what;
    bool simple;      // a simple file, which A opens after B's call; else A re-reads the header
    Call b;           // B's call, which raises leaving its block
    Call bNext;       // B's next call
    std::vector<Records> none, whole; // the files without B's raised call's change, and with it
};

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

} // namespace

TEST(DwfileBegunChange, ABlockAnotherWriterBeganToMakeIsFinishedNotCut)
{
    TempFolder dir;
    const EditFixture f;
    const AnsiString simpleBytes = RecordBytes(0, NoNext, "one") + RecordBytes(0, NoNext, "two") + EndRecordBytes();
    const BegunCase cases[] = {
        {"B's append, then another without re-reading", false, [](WFile& w) { Append(w, "app"); },
         [](WFile& w) { Append(w, "b2"); }, EditFixture::With({"a", "bb", "ccc", "b2"}),
         EditFixture::With({"a", "bb", "ccc", "app", "b2"})},
        {"B's MoveChain", false, [&f](WFile& w) { w.MoveChain(1, 0, f.a, f.b, f.c); },
         [](WFile& w) { w.ReReadHeader(); },
         EditFixture::With({"a", "bb", "ccc"}), EditFixture::With({"ccc", "a", "bb"})},
        {"B's append to a simple file", true, [](WFile& w) { Append(w, "B-app"); },
         [](WFile& w) { Append(w, "B2"); }, {{"one", "two", "B2"}}, {{"one", "two", "B-app", "B2"}}},
    };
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
            std::unique_ptr<WFile> a = c.simple ? nullptr : open();
            auto b = open();
            {
                WriteFaults faults = FaultsOf(*b, true, [](int, SFileCall call) {
                    return call == SFileCall::Flush || call == SFileCall::Size;
                });
                EXPECT_EQ(RaisedNumber(Raised([&] { c.b(*b); })), 99) << at;
            }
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
            }
            if (!failAt)
                continue; // only counted
            EXPECT_FALSE(Raised([&] { c.bNext(*b); })) << at;
            EXPECT_FALSE(Raised([&] { b->WClose(); })) << at;
            EXPECT_FALSE(Raised([&] { a->WClose(); })) << at;
            a.reset();
            b.reset();
            // A's first change is the first write of B's change: refused,
            // nothing of it was made.
            const std::vector<Records>& expected = failAt == 1 ? c.none : c.whole;
            if (c.simple) {
                EXPECT_EQ(std::vector<Records>{ReadSimple(name)}, expected) << at;
            } else {
                EXPECT_EQ(ReadLogicalFiles(name), expected) << at;
                EXPECT_EQ(LensThatDisagree(name), "") << at;
            }
        }
        EXPECT_GT(changes, 2) << c.what;
    }
}
