// Record files: a call that raises before its change is decided (before its
// block is on the disk) leaves the object as it was, though it had begun to
// move FileLen or a table entry: the object's next calls, and its closing,
// work from the file as it is.
#include "datafiles/Dwfile.h"

#include "../support/EditFixture.h"
#include "../support/Scopes.h"
#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

TEST(DwfileAbandonedChange, AnObjectWhoseCallRaisedBeforeItsBlockReadsAndAppendsAsBefore)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const EditFixture f;
    const struct {
        const char* what;
        int number; // what the call raises
        std::function<void(WFile&)> call;
    } rows[] = {
        // FileLen and the entry are moved over the new chain, and then the
        // file cannot be opened again.
        {"a commit whose reopening is refused", 99,
         [&name](WFile& file) {
             file.WCreat_file(1);
             file.WWrite(char(0), 3, "new");
             SeamScope<std::function<bool(const SFile&, SFileCall)>> refused(
                 SFileFault,
                 [&name](const SFile& s, SFileCall call) { return call == SFileCall::Open && s.Name() == name; });
             file.WClose_file(1, true);
         }},
        // Start is moved off the segment, and then the record to put it
        // behind is not there.
        {"a move behind a record that is not there", 10,
         [&f](WFile& file) { file.MoveChain(1, 0, f.a, f.a, f.Len() + 100); }},
    };
    const Records appended{"a", "bb", "ccc", "app"};
    for (const auto& r : rows) {
        WriteBytes(name, f.bytes);
        {
            WFile file(name);
            EXPECT_EQ(RaisedNumber(Raised([&] { r.call(file); })), r.number) << r.what;
            file.WCloseOpen(); // the caller's way to the file again, should its handle have gone
            EXPECT_EQ(file.GetLenFile(), f.Len()) << r.what;
            for (unsigned long n = 0; n < 3; ++n)
                EXPECT_EQ(ReadLogical(file, n), EditFixture::With({"a", "bb", "ccc"})[n]) << r.what << ", " << n;
            WRec rec;
            file.WAppendRecToLogFile(1, Filled(rec, "app"));
            EXPECT_EQ(ReadLogical(file, 1), appended) << r.what;
            file.WClose();
        }
        EXPECT_EQ(ReadLogicalFiles(name), EditFixture::With(appended)) << r.what;
        EXPECT_EQ(DeadSpace(name), 11) << r.what; // the fixture's deleted record, and no more
    }
}
