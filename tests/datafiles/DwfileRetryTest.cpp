// Record files: a call that raised made nothing and left its object as
// before it, so a caller that tries the same call again on the same object
// makes its change once, whichever write, flush or cut of it Windows
// refused. A group may also be tried again from its last call, or started
// over from its first.
#include "datafiles/Dwfile.h"

#include "../support/EditFixture.h"
#include "../support/TempFolder.h"
#include "../support/WriteFaults.h"
#include "datafiles/Dutilfile.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Call = std::function<void(WFile&)>;

// One row of the retry test: the calls run in order on a single WFile, and after is what each
// logical file must hold once every call has taken effect exactly once, checked on the object and
// again on the reopened file.
struct RetryCase {
    const char* what;
    std::vector<Call> calls; // one behind another on one object
    // Indexed by logical file number; a row for the simple file has one entry holding its records.
    std::vector<Records> after;
    // The calls from here on are one group: after an error the group may
    // also be started over from here (-1: no group).
    int group = -1;
    bool simple = false; // the simple file, not the composite one
};

// The lambdas capture f by reference, so the EditFixture must outlive the returned rows; source
// and group are copied in as paths to files the test writes before any row runs.
std::vector<RetryCase> Cases(const EditFixture& f, const AnsiString& source, const AnsiString& group)
{
    auto with = EditFixture::With;
    // Spelled out in full because logical file 2 changes: the version record, logical file 1
    // untouched, and k2 behind keep.
    const std::vector<Records> appended{{"5-3.10.3"}, {"a", "bb", "ccc"}, {"keep", "k2"}};
    return {
        {"a commit",
         {[](WFile& w) {
             // The whole rewrite is one call, so a retry after a refused write starts it again
             // with WCreat_file, once the test has ended the pending rewrite without a commit.
             w.WCreat_file(2);
             w.WWrite(char(0), 2, "c1");
             w.WWrite(char(0), 3, "c22");
             w.WClose_file(2, true);
         }},
         {{"5-3.10.3"}, {"a", "bb", "ccc"}, {"c1", "c22"}}},
        {"we_Delete", {[&f](WFile& w) { w.WEditFile(we_Delete, 1, f.b, 0, nullptr); }}, with({"a", "ccc"})},
        {"we_Replace",
         {[&f](WFile& w) { WRec r; w.WEditFile(we_Replace, 1, f.b, f.c, Filled(r, "BBBB")); }},
         with({"a", "BBBB", "ccc"})},
        {"we_Insert at the front",
         {[&f](WFile& w) { WRec r; w.WEditFile(we_Insert, 1, EmptyAdr, f.a, Filled(r, "new")); }},
         with({"new", "a", "bb", "ccc"})},
        {"we_Update", {[&f](WFile& w) { WRec r; w.WEditFile(we_Update, 1, f.b, 0, Filled(r, "BB")); }},
         with({"a", "BB", "ccc"})},
        {"we_UpdateOrReplace",
         {[&f](WFile& w) { WRec r; w.WEditFile(we_UpdateOrReplace, 1, f.c, 0, Filled(r, "C")); }},
         with({"a", "bb", "C"})},
        {"a group in front of a logical file",
         {[&f](WFile& w) { WRec r; w.WEditFile(we_GroupFirst, 1, EmptyAdr, f.a, Filled(r, "g1")); },
          [&f](WFile& w) { WRec r; w.WEditFile(we_GroupNext, 1, EmptyAdr, f.a, Filled(r, "g22")); },
          [&f](WFile& w) { WRec r; w.WEditFile(we_GroupLast, 1, EmptyAdr, f.a, Filled(r, "g333")); }},
         with({"g1", "g22", "g333", "a", "bb", "ccc"}),
         0},
        {"a group behind a record, after an edit",
         {[&f](WFile& w) { w.WEditFile(we_Delete, 1, f.a, 0, nullptr); },
          [&f](WFile& w) { WRec r; w.WEditFile(we_GroupFirst, 1, f.c, f.end1, Filled(r, "g1")); },
          [&f](WFile& w) { WRec r; w.WEditFile(we_GroupLast, 1, f.c, f.end1, Filled(r, "g22")); }},
         with({"bb", "ccc", "g1", "g22"}),
         1},
        {"InsRec", {[&f](WFile& w) { WRec r; w.InsRec(1, f.a, Filled(r, "new")); }}, with({"a", "new", "bb", "ccc"})},
        {"MovRec", {[&f](WFile& w) { w.MovRec(1, f.a, f.c); }}, with({"a", "ccc", "bb"})},
        {"MoveChain", {[&f](WFile& w) { w.MoveChain(1, 0, f.a, f.b, f.c); }}, with({"ccc", "a", "bb"})},
        {"ReChain", {[&f](WFile& w) { WRec r; w.ReChain(1, f.a, f.b, f.c, Filled(r, "A")); }},
         with({"ccc", "A", "bb"})},
        {"WUpdate", {[&f](WFile& w) { WRec r; w.WUpdate(f.c, Filled(r, "CCC")); }}, with({"a", "bb", "CCC"})},
        {"WUpdatePrefix", {[&f](WFile& w) { w.WUpdatePrefix(f.a, f.c, 0); }}, with({"a", "ccc"})},
        {"WUpdateLogInfo", {[&f](WFile& w) { w.WUpdateLogInfo(1, f.b); }}, with({"bb", "ccc"})},
        {"WriteBuf", {[&f](WFile& w) { w.WriteBuf(1, f.b, 7, "BB", 2); }}, with({"a", "BB", "ccc"})},
        {"WAppendRecToLogFile", {[](WFile& w) { WRec r; w.WAppendRecToLogFile(2, Filled(r, "k2")); }}, appended},
        {"WAddAllRecsFrom",
         {[source](WFile& w) {
             // Opened with true, the source is only read; its logical file 1 holds a, bb, ccc, so
             // the row expects them twice in logical file 1.
             WFile src(source, true);
             w.WAddAllRecsFrom(&src, 1, 1, nullptr, nullptr);
         }},
         with({"a", "bb", "ccc", "a", "bb", "ccc"})},
        {"WAppendGroup", {[group](WFile& w) { w.WAppendGroup(1, group); }}, with({"a", "bb", "ccc", "s1", "s2"})},
        {"WClear_file", {[](WFile& w) { w.WClear_file(1); }}, with({})},
        {"copy_file within a file", {[](WFile& w) { copy_file(&w, &w, 1, 2); }},
         {{"5-3.10.3"}, {"a", "bb", "ccc"}, {"a", "bb", "ccc"}}},
        {"WWriteAppend to a simple file",
         {[](WFile& w) { WRec r; w.WWriteAppend(Filled(r, "s3")); }},
         {{"s1", "s2", "s3"}},
         -1,
         true},
    };
}

} // namespace

TEST(DwfileRetry, ACallTriedAgainAfterItRaisedIsMadeOnceAndAGroupMayBeStartedOver)
{
    TempFolder dir;
    const AnsiString composite = dir / "c.qir", simple = dir / "s.qir";
    const AnsiString source = dir / "src.qir", group = dir / "g.qir";
    const EditFixture f;
    // Two records and the end record: the whole simple file of the last row, and the group file
    // whose s1, s2 WAppendGroup puts behind ccc.
    const AnsiString simpleBytes = RecordBytes(0, NoNext, "s1") + RecordBytes(0, NoNext, "s2") + EndRecordBytes();
    WriteBytes(source, f.bytes);
    WriteBytes(group, simpleBytes);
    // The file is rewritten before every run, so no run sees what an earlier run or the clean pass
    // left behind.
    auto open = [&](const RetryCase& c) {
        WriteBytes(c.simple ? simple : composite, c.simple ? simpleBytes : f.bytes);
        return c.simple ? std::make_unique<WFile>(simple, zfm_ReadWrite) : std::make_unique<WFile>(composite);
    };
    int runs = 0, calls = 0, triedAgain = 0;
    for (const RetryCase& c : Cases(f, source, group)) {
        int changes = 0;
        {
            auto file = open(c);
            // Armed at 0, the scope is used only for its Count: the clean pass measures how many
            // changes on disk the calls make.
            WriteFaults count = WriteFaults::OnDisk(dir.Path(), 0);
            for (const Call& call : c.calls)
                call(*file);
            // Taken before ReadAll and WClose, so only the changes of the calls themselves are
            // counted.
            changes = count.Count();
            EXPECT_EQ(ReadAll(*file), c.after) << c.what;
            file->WClose();
        }
        // Each change of the clean pass is refused once, alone: with changes at 3 the runs fail
        // change 1, 2 and 3, each once straight and, for a row with a group, once more started
        // over.
        for (int failAt = 1; failAt <= changes; ++failAt) {
            for (bool startOver : {false, true}) {
                if (startOver && c.group < 0)
                    continue;
                const AnsiString at = AnsiString(c.what) + ", change " + IntToStr(failAt) + " of " +
                                      IntToStr(changes) + (startOver ? ", the group started over" : "");
                auto file = open(c);
                // Only change failAt is refused, so a run may raise once at most; a second raise
                // means the retry itself did not hold.
                int raised = 0;
                {
                    WriteFaults fault = WriteFaults::OnDisk(dir.Path(), failAt);
                    // i is a signed int so the restart can set it to c.group - 1, which is -1 for
                    // a group at call 0, and ++i lands on the group's first call. For the row with
                    // group 1, a failure in call 2 resumes at call 1, so the delete in call 0 is
                    // not made twice.
                    for (int i = 0; i < int(c.calls.size()); ++i) {
                        ++calls;
                        const auto e = Raised([&] { c.calls[size_t(i)](*file); });
                        if (!e)
                            continue;
                        EXPECT_EQ(RaisedNumber(e), 99) << at << ": call " << i + 1 << ": " << e->Message;
                        ASSERT_EQ(++raised, 1) << at << ": a call raised again";
                        // A caller whose rewrite failed ends it without a commit.
                        if (file->CreatNum != EmptyAdr)
                            file->WClose_file(file->CreatNum, false);
                        // The same call again, or the group from its first.
                        i = startOver && i >= c.group ? c.group - 1 : i - 1;
                    }
                }
                triedAgain += raised;
                // The object must already show every change exactly once, whether or not a call
                // raised.
                EXPECT_EQ(ReadAll(*file), c.after) << at << (raised ? ", tried again" : ", none raised");
                // A close that raised here would mean a rewrite was still pending.
                EXPECT_FALSE(Raised([&] { file->WClose(); })) << at;
                // The object is destroyed first, so the reading below finds only what reached the
                // file.
                file.reset();
                const std::vector<Records> disk =
                    c.simple ? std::vector<Records>{ReadSimple(simple)} : ReadLogicalFiles(composite);
                EXPECT_EQ(disk, c.after) << at << ": the next opening";
                ++runs;
            }
        }
    }
    RecordProperty("runs", runs);
    RecordProperty("tried again", triedAgain);
    RecordProperty("calls", calls);
}
