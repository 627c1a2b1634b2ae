// Record files: a write that fails in the middle of an edit or an append
// leaves chains the readers read whole, holding the change exactly when the
// call returned, which the next append extends without losing anything.
#include "datafiles/Dwfile.h"

#include "../support/EditFixture.h"
#include "../support/TempFolder.h"
#include "../support/WriteFaults.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// Each case runs its operation once with no fault, to count its writes and check the result. It
// then reruns the operation from the same starting bytes once per write, making that write fail,
// and checks that the file stays readable and can still be extended.
TEST(DwfileLinkFailure, AWriteFailingAnywhereLeavesChainsTheNextAppendExtends)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const AnsiString source = dir / "src.qir";
    const AnsiString simple = dir / "s.qir";
    const EditFixture f;
    WriteBytes(source, f.bytes);
    // A simple file of two records and an end record, which the group case appends to logical file
    // 1.
    WriteBytes(simple, RecordBytes(0, NoNext, "s1") + RecordBytes(0, NoNext, "s2") + EndRecordBytes());
    // What logical file 1 must still hold when an operation raises, since the fixture lays these
    // records.
    const Records before{"a", "bb", "ccc"};
    using Op = std::function<void(WFile&)>;
    // Each case names an operation on logical file 1 and the records that file must read after it
    // succeeds.
    const struct {
        const char* what;
        Op op;
        Records after;
    } cases[] = {
        {"delete", [&](WFile& w) { WRec r; w.WEditFile(we_Delete, 1, f.b, 0, &r); }, {"a", "ccc"}},
        {"replace", [&](WFile& w) { WRec r; w.WEditFile(we_Replace, 1, f.b, f.c, Filled(r, "BBBB")); },
         {"a", "BBBB", "ccc"}},
        {"insert", [&](WFile& w) { WRec r; w.WEditFile(we_Insert, 1, f.a, f.b, Filled(r, "new")); },
         {"a", "new", "bb", "ccc"}},
        {"insert at the front", [&](WFile& w) { WRec r; w.WEditFile(we_Insert, 1, EmptyAdr, f.a, Filled(r, "new")); },
         {"new", "a", "bb", "ccc"}},
        {"update or replace", [&](WFile& w) { WRec r; w.WEditFile(we_UpdateOrReplace, 1, f.c, 0, Filled(r, "C")); },
         {"a", "bb", "C"}},
        {"a group",
         [&](WFile& w) {
             // The three group calls make one change, and the expected list has all three records
             // behind "ccc".
             WRec r;
             w.WEditFile(we_GroupFirst, 1, 0, 0, Filled(r, "g"));
             w.WEditFile(we_GroupNext, 1, 0, 0, Filled(r, "gg"));
             w.WEditFile(we_GroupLast, 1, f.c, f.end1, Filled(r, "ggg"));
         },
         {"a", "bb", "ccc", "g", "gg", "ggg"}},
        {"InsRec", [&](WFile& w) { WRec r; w.InsRec(1, f.a, Filled(r, "new")); }, {"a", "new", "bb", "ccc"}},
        {"MovRec", [&](WFile& w) { w.MovRec(1, f.a, f.c); }, {"a", "ccc", "bb"}},
        {"MoveChain forward", [&](WFile& w) { w.MoveChain(1, 0, f.a, f.b, f.c); }, {"ccc", "a", "bb"}},
        {"MoveChain back", [&](WFile& w) { w.MoveChain(1, f.a, f.b, f.c, 0); }, {"bb", "ccc", "a"}},
        {"ReChain", [&](WFile& w) { WRec r; w.ReChain(1, f.a, f.b, f.c, Filled(r, "A")); }, {"ccc", "A", "bb"}},
        {"an appended record", [&](WFile& w) { WRec r; w.WAppendRecToLogFile(1, Filled(r, "new")); },
         {"a", "bb", "ccc", "new"}},
        {"appended copies",
         [&](WFile& w) {
             // Passing true opens the source read-only, and its logical file 1 is copied whole
             // behind the target's.
             WFile src(source, true);
             w.WAddAllRecsFrom(&src, 1, 1, nullptr, nullptr);
         },
         {"a", "bb", "ccc", "a", "bb", "ccc"}},
        {"an appended group", [&](WFile& w) { w.WAppendGroup(1, simple); }, {"a", "bb", "ccc", "s1", "s2"}},
    };
    for (const auto& k : cases) {
        // Every run starts from the fixture's bytes, so no run sees what an earlier one left.
        WriteBytes(name, f.bytes);
        int writes;
        {
            // A fault index of 0 only counts writes. The count is read while the file is still
            // open, so only the writes the operation makes are tried below.
            WriteFaults count(name, 0);
            WFile file(name);
            k.op(file);
            writes = count.Count();
        }
        // A failing fault-free run would make every comparison below meaningless, so it stops the
        // test.
        ASSERT_EQ(ReadLogical(name, 1), k.after) << k.what;
        for (int failAt = 1; failAt <= writes; ++failAt) {
            const AnsiString at = AnsiString(k.what) + ", write " + IntToStr(failAt);
            WriteBytes(name, f.bytes);
            bool raised = false;
            {
                // The file is destroyed before the fault, so its closing also happens with the
                // fault in place.
                WriteFaults fault(name, failAt);
                WFile file(name);
                auto e = Raised([&] { k.op(file); });
                // Some failed writes reach the caller and some do not, and the expected records
                // follow from which happened.
                raised = bool(e);
                if (raised) {
                    // 99 is the number the test expects from a faulted write.
                    EXPECT_EQ(RaisedNumber(e), 99) << at;
                }
            }
            // Every chain reads to its end...
            std::vector<Records> files;
            auto e = Raised([&] { files = ReadLogicalFiles(name); });
            ASSERT_FALSE(e) << at << ": " << e->Message;
            // Logical files 0 and 2 are never the target, so they must come through unchanged.
            EXPECT_EQ(files[0], Records{"5-3.10.3"}) << at;
            EXPECT_EQ(files[2], Records{"keep"}) << at;
            const Records& one = files[1];
            // ... holding the change exactly when the call returned...
            EXPECT_EQ(one, raised ? before : k.after) << at << (raised ? ", raised" : ", returned");
            // ... and no link leads into the space the next record takes.
            {
                // This opening has no fault, so the append must succeed on whatever the failed run
                // left.
                WFile file(name);
                WRec r;
                file.WAppendRecToLogFile(1, Filled(r, "tail"));
            }
            Records extended = one;
            extended.push_back("tail");
            EXPECT_EQ(ReadLogical(name, 1), extended) << at;
            // The append must not reach into logical file 2 through a stale link either.
            EXPECT_EQ(ReadLogicalFiles(name)[2], Records{"keep"}) << at;
        }
    }
}
