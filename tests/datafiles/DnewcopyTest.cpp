// Whole files the library writes again go to a new copy beside them, which
// then takes the name in one step: the old file or the whole new one, and
// nothing left behind.
#include "Scopes.h"
#include "datafiles/Dnewcopy.h"

#include "../support/EditFixture.h"
#include "../support/RecordFileWriter.h"
#include "../support/TempFolder.h"
#include "datafiles/Dcfg.h"
#include "datafiles/Dsfile.h"
#include "datafiles/Dutilfile.h"
#include "datafiles/Dwfile.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

AnsiString Text(const AnsiString& s) { return LeBytes(s.size(), 2) + s; }

struct Replacer {
    const char* what;
    AnsiString target;                           // the file replaced, in the test's folder
    std::function<void(const TempFolder&)> lay;  // the files before the call
    std::function<void(const TempFolder&)> call; // the routine
    std::function<AnsiString(const TempFolder&)> want; // the target's bytes afterwards, told before the call
};

std::vector<Replacer> Replacers()
{
    auto fragmented = [](const TempFolder& dir) {
        WriteBytes(dir / "c.qir", EditFixture().bytes);
        WFile file(dir / "c.qir");
        WRec rec;
        FillRecord(rec, 4, "BBBBBB");
        file.WEditFile(we_Replace, 1, 55 + 8, 55 + 17, &rec);
    };
    auto twoTexts = [](const TempFolder& dir) {
        WriteBytes(dir / "a.txt", "new");
        WriteBytes(dir / "b.txt", "old and longer");
    };
    return {
        {"compress_bf", "c.qir", fragmented, [](const TempFolder& dir) { compress_bf(dir / "c.qir", 1); },
         [](const TempFolder& dir) {
             // What a compaction of the same file makes elsewhere.
             WriteBytes(dir / "w.qir", ReadBytes(dir / "c.qir"));
             compress_bf(dir / "w.qir", 1);
             return ReadBytes(dir / "w.qir");
         }},
        {"WfSf", "t.txt",
         [](const TempFolder& dir) {
             WriteBytes(dir / "t.qir", RecordBytes(0, NoNext, Text("ab")) + EndRecordBytes());
             WriteBytes(dir / "t.txt", "an older and longer text\r\n");
         },
         [](const TempFolder& dir) { WfSf(dir / "t.qir", dir / "t.txt"); },
         [](const TempFolder&) { return AnsiString("ab\r\n"); }},
        {"DCopyFile", "b.txt", twoTexts, [](const TempFolder& dir) { DCopyFile(dir / "a.txt", dir / "b.txt"); },
         [](const TempFolder&) { return AnsiString("new"); }},
        {"SFile::CopyTo", "b.txt", twoTexts,
         [](const TempFolder& dir) {
             SFile file(dir / "a.txt", zfm_Read);
             file.CopyTo(dir / "b.txt");
         },
         [](const TempFolder&) { return AnsiString("new"); }},
        {"WriteCfg", "cfg.qir",
         [](const TempFolder& dir) { WriteBytes(dir / "cfg.qir", AnsiString(3000, 'o')); },
         [](const TempFolder& dir) { WriteCfg(dir / "cfg.qir"); },
         [](const TempFolder&) {
             // The old file was longer: its bytes behind the new content stay.
             AnsiString bytes(reinterpret_cast<const char*>(Cfg.Block), s_Cfg::BlockSize);
             for (const AnsiString& text : Cfg.Texts)
                 bytes += Text(text);
             return bytes + AnsiString(3000 - bytes.size(), 'o');
         }},
        {"creat_bf", "n.qir", [](const TempFolder& dir) { WriteBytes(dir / "n.qir", "an older file"); },
         [](const TempFolder& dir) {
             SeamScope<SFileQuestion> agree(SFileAsk, [](const AnsiString&, int) { return true; });
             creat_bf(dir / "n.qir", 2, nullptr);
         },
         [](const TempFolder&) { return NewCompositeBytes(2); }},
    };
}

} // namespace

TEST(Dnewcopy, EveryWholeFileWriterReplacesItsFileInOneStepOrNotAtAll)
{
    CfgScope keep;
    Cfg.Texts[0] = "настройка";
    for (const Replacer& r : Replacers()) {
        SCOPED_TRACE(r.what);
        TempFolder dir;
        r.lay(dir);
        const AnsiString target = dir / r.target;
        const AnsiString before = ReadBytes(target);
        const AnsiString want = r.want(dir);

        // Windows refuses the new copy its place: the file stays as it was,
        // the copy goes, and the error names the file.
        {
            SeamScope<std::function<bool(const AnsiString&)>> refuse(NewCopyFault, [&](const AnsiString& physical) {
                EXPECT_EQ(physical, target);
                return true;
            });
            auto e = Raised([&] { r.call(dir); });
            ASSERT_TRUE(e);
            EXPECT_EQ(RaisedNumber(e), 99);
            EXPECT_NE(e->Message.find("[Win=00000005]"), AnsiString::npos) << e->Message;
        }
        EXPECT_EQ(ReadBytes(target), before);
        EXPECT_FALSE(FileExists(target + NewCopySuffix));

        // Otherwise the new content takes the name, and nothing is left beside it.
        r.call(dir);
        EXPECT_EQ(ReadBytes(target), want);
        EXPECT_FALSE(FileExists(target + NewCopySuffix));
    }
}

TEST(Dnewcopy, ALeftoverNewCopyIsMadeAnew)
{
    TempFolder dir;
    WriteBytes(dir / "a.txt", "new");
    WriteBytes(dir / "b.txt", "old");
    WriteBytes(dir / "b.txt" + NewCopySuffix, "a leftover of a broken run, longer than the copy");
    DCopyFile(dir / "a.txt", dir / "b.txt");
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "new");
    EXPECT_FALSE(FileExists(dir / "b.txt" + NewCopySuffix));
}
