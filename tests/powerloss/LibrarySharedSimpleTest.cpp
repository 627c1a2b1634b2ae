// Two writers on one simple record file, both opened shared
// (zfm_ShareReadWrite), as two parts of one program or as two programs:
// writer A's append returns with its change kept (its drive went away once
// the change's block was written and flushed), and writer B, opened before
// it, appends too. A simple file's writer finds another writer's change at
// the file's end and makes it before its own, as an opening makes it, so
// both appends stand, whichever writer closes first.
#include "SecondWriter.h"
#include "WriterSteps.h"

#include "../support/RecordFileReader.h"
#include "../support/RecordFileWriter.h"
#include "../support/TempFolder.h"
#include "../support/WriteFaults.h"
#include "datafiles/Dwfile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct SharedSimple {
    const char* What;
    const char* Steps;       // "A step; B step; ...", each as WriterSteps takes it
    bool BElsewhere = false; // B in a process of its own
};

// A's "appendsimple" keeps its change; A's "close" raises while its drive
// is gone and its change still lies at the file's end.
const SharedSimple Rows[] = {
    {"B appends after A's kept append and closes first",
     "A opensimple; B opensimple; A appendsimple A-app; B appendsimple B-app; B close; A close"},
    {"B appends after A's kept append, A closes first",
     "A opensimple; B opensimple; A appendsimple A-app; B appendsimple B-app; A close; B close"},
    {"A closes before B appends, its change still kept",
     "A opensimple; B opensimple; A appendsimple A-app; A close; B appendsimple B-app; B close"},
    {"B in another process appends after A's kept append and closes first",
     "A opensimple; B opensimple; A appendsimple A-app; B appendsimple B-app; B close; A close", true},
    {"B in another process appends after A's kept append, A closes first",
     "A opensimple; B opensimple; A appendsimple A-app; B appendsimple B-app; A close; B close", true},
    {"B in another process appends after A closed, its change still kept",
     "A opensimple; B opensimple; A appendsimple A-app; A close; B appendsimple B-app; B close", true},
};

// Every change to the disk through A's handle fails once A's next change
// has its block written and flushed: a drive gone at that moment.
WriteFaults GoneAfterTheBlock(WFile& a)
{
    auto flushed = std::make_shared<bool>(false);
    return WriteFaults::OfFiles([&a](const SFile& f) { return &f == a.File.get(); },
                                [flushed](SFileCall call) {
                                    if (*flushed)
                                        return true;
                                    *flushed = call == SFileCall::Flush;
                                    return false;
                                });
}

// The row's steps; B in elsewhere when given.
Records Play(const SharedSimple& row, SecondWriter* elsewhere)
{
    TempFolder dir;
    const AnsiString name = dir / "s.qir";
    RecordFileWriter w;
    w.Live("one");
    w.Live("two");
    w.End();
    w.WriteTo(name);
    WriterSteps a, b;
    std::unique_ptr<WriteFaults> gone;
    bool bAppended = false;
    for (const WriterStep& s : StepsOf(row.Steps)) {
        const bool byA = s.ByA;
        AnsiString call = s.Call;
        if (call == "opensimple")
            call += " " + name;
        if (byA && call.compare(0, 12, "appendsimple") == 0)
            gone.reset(new WriteFaults(GoneAfterTheBlock(*a.File())));
        const AnsiString answer = byA ? a.Do(call) : elsewhere ? elsewhere->Do(call) : b.Do(call);
        // A's closing cannot make its change while its drive is gone, and
        // says so, unless B has made it already.
        if (byA && call == "close" && !bAppended)
            EXPECT_EQ(answer.substr(0, 3), "99 ") << row.What << ": " << call;
        else
            EXPECT_EQ(answer, "") << row.What << ": " << call;
        bAppended |= !byA && call.compare(0, 12, "appendsimple") == 0;
    }
    gone.reset();
    return ReadSimple(name);
}

} // namespace

TEST(LibrarySharedSimple, BothAppendsStandWhicheverWriterClosesFirst)
{
    std::unique_ptr<SecondWriter> elsewhere;
    for (const SharedSimple& row : Rows) {
        if (row.BElsewhere && !elsewhere)
            elsewhere = std::make_unique<SecondWriter>();
        EXPECT_EQ(Play(row, row.BElsewhere ? elsewhere.get() : nullptr), (Records{"one", "two", "A-app", "B-app"}))
            << row.What;
    }
}
