// Two writers on one simple record file, both opened shared
// (zfm_ShareReadWrite), as two parts of one program or as two programs:
// writer A's append returns with its change kept (its drive went away once
// the change's block was written and flushed), and writer B, opened before
// it, appends too. A simple file's writer finds another writer's change at
// the file's end and makes it before its own, as an opening makes it, so
// both appends stand, whichever writer closes first.
#include "LibraryCalls.h"
#include "SecondWriter.h"
#include "WriterSteps.h"

#include "../support/RecordFileReader.h"
#include "../support/RecordFileWriter.h"
#include "../support/WriteFaults.h"
#include "datafiles/Dwfile.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

struct SharedSimple {
    const char* What;
    const char* Steps;       // "A step; B step; ...", each as WriterSteps takes it
    bool BElsewhere = false; // B in a process of its own
};

void PrintTo(const SharedSimple& row, std::ostream* os) { *os << row.What; }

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

class LibrarySharedSimple : public testing::TestWithParam<SharedSimple> {
protected:
    static void TearDownTestSuite() { elsewhere_.reset(); }
    static SecondWriter& Elsewhere()
    {
        if (!elsewhere_)
            elsewhere_ = std::make_unique<SecondWriter>();
        return *elsewhere_;
    }

private:
    static std::unique_ptr<SecondWriter> elsewhere_;
};

std::unique_ptr<SecondWriter> LibrarySharedSimple::elsewhere_;

} // namespace

TEST_P(LibrarySharedSimple, BothAppendsStandWhicheverWriterClosesFirst)
{
    const SharedSimple& row = GetParam();
    TempFolder dir;
    const AnsiString name = dir / "s.qir";
    RecordFileWriter w;
    w.Live("one");
    w.Live("two");
    w.End();
    w.WriteTo(name);
    WriterSteps a, b;
    SecondWriter* elsewhere = row.BElsewhere ? &Elsewhere() : nullptr;
    std::unique_ptr<WriteFaults> gone;
    bool bAppended = false;
    std::istringstream steps(row.Steps);
    for (AnsiString s; std::getline(steps, s, ';');) {
        s = s.substr(s.find_first_not_of(' '));
        const bool byA = s[0] == 'A';
        AnsiString call = s.substr(2);
        if (call == "opensimple")
            call += " " + name;
        if (byA && call.compare(0, 12, "appendsimple") == 0)
            gone.reset(new WriteFaults(GoneAfterTheBlock(*a.File())));
        const AnsiString answer = byA ? a.Do(call) : elsewhere ? elsewhere->Do(call) : b.Do(call);
        // A's closing cannot make its change while its drive is gone, and
        // says so, unless B has made it already.
        if (byA && call == "close" && !bAppended)
            EXPECT_EQ(answer.substr(0, 3), "99 ") << s;
        else
            EXPECT_EQ(answer, "") << s;
        bAppended |= !byA && call.compare(0, 12, "appendsimple") == 0;
    }
    gone.reset();
    Records got;
    {
        WFile file(name, zfm_Read);
        WRec rec;
        while (file.WRead(&rec))
            got.push_back(RecData(rec));
    }
    EXPECT_EQ(got, (Records{"one", "two", "A-app", "B-app"}));
}

INSTANTIATE_TEST_SUITE_P(Simple, LibrarySharedSimple, testing::ValuesIn(Rows),
                         [](const testing::TestParamInfo<SharedSimple>& info) { return TestNameOf(info.param.What); });
