// Record files: a commit copies the rewrite's temporary file as the rewrite
// wrote it, up to its own end record. A temporary file that another handle
// cut, or whose end record it replaced, in between is refused, and the
// logical file stays as it was; what lies behind that end record is not
// copied.
#include "datafiles/Dwfile.h"

#include "../support/EditFixture.h"
#include "../support/Scopes.h"
#include "../support/TempFolder.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

#include <functional>

TEST(DwfileTemporaryFile, ACommitRefusesATemporaryFileThatNoLongerEndsInItsOwnEndRecord)
{
    TempFolder dir;
    const AnsiString name = dir / "c.qir";
    const AnsiString tmp = name + TmpSuffix;
    const EditFixture f;
    const AnsiString records = RecordBytes(0, NoNext, "new") + RecordBytes(0, NoNext, "two");
    const AnsiString written = records + EndRecordBytes();
    const Records old{"a", "bb", "ccc"}, committed{"new", "two"};
    const struct {
        const char* what;
        AnsiString bytes; // the temporary file as the commit finds it
        bool refused;
    } rows[] = {
        {"cut by its end record", records, true},
        {"cut inside its end record", written.substr(0, written.size() - 3), true},
        {"its end record taken by a longer record", records + RecordBytes(0, NoNext, "longer"), true},
        {"its end record made a record of its own", records + RecordBytes(0, NoNext, "X"), true},
        {"its end record made a deleted one", records + RecordBytes(RecDeleted, NoNext, "@"), true},
        {"extended behind its end record", written + RecordBytes(0, NoNext, "more") + EndRecordBytes(), false},
    };
    for (const auto& r : rows) {
        WriteBytes(name, f.bytes);
        {
            WFile file(name);
            file.WCreat_file(1);
            file.WWrite(char(0), 3, "new");
            file.WWrite(char(0), 3, "two");
            // Another handle, just before the commit opens the finished
            // temporary file to copy it.
            SeamScope<std::function<bool(const SFile&, SFileCall)>> meddle(
                SFileFault, [&](const SFile& s, SFileCall call) {
                    if (call == SFileCall::Open && s.Name() == tmp && s.Mode() == zfm_Read)
                        WriteBytes(tmp, r.bytes);
                    return false;
                });
            auto e = Raised([&] { file.WClose_file(1, true); });
            if (r.refused) {
                EXPECT_EQ(RaisedNumber(e), 10) << r.what;
                EXPECT_EQ(file.GetLenFile(), f.Len()) << r.what;
            } else {
                EXPECT_FALSE(e) << r.what << ": " << e->Message;
            }
            EXPECT_EQ(ReadLogical(file, 1), r.refused ? old : committed) << r.what;
            EXPECT_EQ(file.CreatNum, EmptyAdr) << r.what;
            file.WClose();
        }
        EXPECT_FALSE(FileExists(tmp)) << r.what;
        EXPECT_EQ(ReadLogicalFiles(name), EditFixture::With(r.refused ? old : committed)) << r.what;
    }
}
