// The DB_DIFF pre-step: a database copy of the container's edition line gets
// the container's source version in its header; any other header is refused
// with the log lines a person reads, and the file stays as it was.
#include "DbFileWriter.h"
#include "Scopes.h"
#include "TempFolder.h"
#include "messages/Utslang.h"
#include "rtl/FileUtils.h"
#include "rtl/Handle.h"
#include "updater/engine/uPatch.h"
#include "updater/logwindow/uMain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// It owns a log window, installs it as the global FLog, and sets FLog back to null when it is
// destroyed.
struct LogWindow {
    LangIFScope lang{1};
    TComponent owner;
    TFLog* log;
    LogWindow() : log(&TComponent::Make<TFLog>(owner))
    {
        FLog = log;
        LangIF = 1; // the window took the system's
    }
    ~LogWindow() { FLog = nullptr; }
    // The lines written after the window's two start lines.
    std::vector<AnsiString> Lines() const
    {
        std::vector<AnsiString> out;
        auto& items = log->LBLog->Items().Items();
        for (size_t i = 2; i < items.size(); ++i)
            out.push_back(items[i].Text);
        return out;
    }
};

// The caller's step, one level above the pre-step's lines.
bool RunPreStep(LogWindow& w, const AnsiString& sourceVersion, const AnsiString& path)
{
    UpdateJob job;
    job.SourceVersion = sourceVersion;
    // The step lines around the call put the pre-step's lines under "1." and show the step was
    // closed before "2.".
    w.log->AddLogLine("шаг", lfStep);
    bool ok = PrepareDbDiffSource(job, path);
    w.log->AddLogLine("дальше", lfStep);
    return ok;
}

// Damaged and WrongData pick which log line a refused file gives.
enum Outcome { Rewritten, Damaged, WrongData };

struct DbCase {
    const char* name;
    std::function<void(DbFile&)> change; // made to a database of 3.10.1
    Outcome outcome;
    const char* sourceVersion = "3.10.2";
};

} // namespace

TEST(PrepareDbDiffSource, RewritesTheVersionOfTheSameEditionLineAndRefusesAnyOther)
{
    // This is the size of an unchanged database file, which the FileLen and VersionPos cases move
    // around.
    const uint32_t size = uint32_t(DbFile{}.Bytes().size());
    const DbCase cases[] = {
        {"older build of the line", [](DbFile&) {}, Rewritten},
        {"the source version itself", [](DbFile& d) { d.Version = "3.10.2"; }, Rewritten},
        {"a fourth number", [](DbFile& d) { d.Version = "3.10.1.7"; }, Rewritten, "3.10.2.0"},
        {"another edition line", [](DbFile& d) { d.Version = "3.11.2"; }, Damaged},
        {"another major version", [](DbFile& d) { d.Version = "4.10.2"; }, Damaged},
        {"a text of another length", [](DbFile& d) { d.Version = "3.9.2"; }, WrongData},
        {"a data length below 2", [](DbFile& d) { d.DataLength = 1; }, WrongData},
        {"not made of numbers", [](DbFile& d) { d.Version = "x.y.zz"; }, Damaged},
        {"FileLen one above the size", [=](DbFile& d) { d.FileLen = size + 1; }, Damaged},
        {"FileLen one below the size", [=](DbFile& d) { d.FileLen = size - 1; }, Damaged},
        {"version record outside the file", [=](DbFile& d) { d.VersionPos = size - 6; }, Damaged},
        {"version record far outside the file", [](DbFile& d) { d.VersionPos = 0xFFFFFFF0u; }, Damaged},
        // One logical file: the text lies at 25 to 30; the file ends at 28.
        {"version text running past the end",
         [](DbFile& d) {
             d.FileCount = 1;
             d.FileLen = 28;
             d.Truncate = d.Bytes().size() - 28;
         },
         Damaged},
        {"only three bytes",
         [=](DbFile& d) {
             d.FileLen = 3;
             d.Truncate = size - 3;
         },
         Damaged},
        {"header cut before P",
         [=](DbFile& d) {
             d.FileLen = 10;
             d.Truncate = size - 10;
         },
         Damaged},
    };
    for (const DbCase& c : cases) {
        // Each case gets a new folder and log window, so its lines start at "1. шаг".
        TempFolder dir;
        const AnsiString path = dir / "база.qir$S$";
        DbFile db;
        c.change(db);
        const AnsiString before = db.Bytes();
        WriteBytes(path, before);
        LogWindow w;
        bool ok = RunPreStep(w, c.sourceVersion, path);
        EXPECT_EQ(ok, c.outcome == Rewritten) << c.name;
        AnsiString after = ReadBytes(path);
        std::vector<AnsiString> expected = {"1. шаг", "1.1. Внесение изменений в \"" + path + "\""};
        if (c.outcome == Rewritten) {
            AnsiString want = before;
            // Only the version text at TextPos is replaced, by a text of the same length; every
            // other byte stays as it was.
            want.replace(db.TextPos(), strlen(c.sourceVersion), c.sourceVersion);
            EXPECT_EQ(after, want) << c.name;
        } else {
            // A refused file keeps every byte it had.
            EXPECT_EQ(after, before) << c.name;
            expected.push_back(c.outcome == Damaged
                                   ? "...Файл \"" + path + "\" поврежден либо заблокирован сторонним ПО"
                                   : "...Обрабатываемые данные неверны " + path);
            expected.push_back("1.1. Ошибка");
        }
        expected.push_back("2. дальше");
        EXPECT_EQ(w.Lines(), expected) << c.name;
    }
}

TEST(PrepareDbDiffSource, AFileThatCannotBeOpenedOrWrittenGivesTheDamagedLine)
{
    TempFolder dir;
    LogWindow w;
    const AnsiString missing = dir / "нет.qir$S$";
    EXPECT_FALSE(RunPreStep(w, "3.10.2", missing));

    // Another program reads the file and lets nobody write it: the reading
    // steps pass, the open for writing fails.
    const AnsiString locked = dir / "locked.qir$S$";
    const AnsiString before = DbFile{}.Bytes();
    WriteBytes(locked, before);
    // The holder lets others only read the file: the header checks pass, and the open for writing
    // fails.
    UniqueHandle holder(
        CreateFileW(ToWide(locked).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_FALSE(RunPreStep(w, "3.10.2", locked));
    holder.Close();
    EXPECT_EQ(ReadBytes(locked), before);

    // Both runs write to one window, so the second one's steps are numbered 3 and 4.
    std::vector<AnsiString> expected = {
        "1. шаг",
        "1.1. Внесение изменений в \"" + missing + "\"",
        "...Файл \"" + missing + "\" поврежден либо заблокирован сторонним ПО",
        "1.1. Ошибка",
        "2. дальше",
        "3. шаг",
        "3.1. Внесение изменений в \"" + locked + "\"",
        "...Файл \"" + locked + "\" поврежден либо заблокирован сторонним ПО",
        "3.1. Ошибка",
        "4. дальше",
    };
    EXPECT_EQ(w.Lines(), expected);
}
