// The BINDIFF worker: the saved source is proved, the difference unpacked
// and proved, the file built and proved, each step one log line below the
// caller's; a failure stops at its step with the lines a person reads.
#include "ContainerWriter.h"
#include "DiffWriter.h"
#include "Scopes.h"
#include "TempFolder.h"
#include "messages/Utslang.h"
#include "rtl/FileUtils.h"
#include "rtl/Handle.h"
#include "updater/engine/uPatch.h"
#include "updater/logwindow/uMain.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Long runs of one byte around a Cyrillic phrase make the pieces taken from the old file easy to
// tell apart.
const AnsiString OldFile = AnsiString(3000, 'o') + "старая версия программы" + AnsiString(2000, 'x');
// The new file copies old bytes 1000 to 3999, then bytes 0 to 899, so its difference has to jump
// back in the source; the literal head, insert and tail are bytes the old file lacks.
const AnsiString NewFile = "новая " + OldFile.substr(1000, 3000) + "вставка" + OldFile.substr(0, 900) + "хвост";

// Each test builds a fresh run: its own folder, a container holding a placeholder and one BINDIFF
// item, the saved source on disk, and a log window installed as the global FLog.
struct EntryRun {
    LangIFScope lang{1};
    TempFolder dir;
    TComponent owner;
    UpdateJob job;
    ContainerEntry entry;
    AnsiString source = dir / "qir.exe$S$";
    AnsiString target = dir / "qir.exe";
    AnsiString diff = dir / "qir.exe$D$";

    explicit EntryRun(const AnsiString& diffBytes)
    {
        // FLog is global, so the destructor sets it back to null.
        FLog = &TComponent::Make<TFLog>(owner);
        LangIF = 1; // the window took the system's
        ContainerItem item = DiffItem(ikBinDiff, "EXE\\qir.exe", OldFile, diffBytes, NewFile);
        ContainerWriter c;
        c.Image = BuildPeImage(SimplePe({0x200}));
        // The placeholder comes first, so the BINDIFF item has index 1; that is why its position
        // is read from layout.ItemPos[1].
        c.Items = {PlaceholderItem(), item};
        ContainerLayout layout;
        c.Write(dir / "upd.exe", &layout);
        // The worker reads the difference bytes out of this stream of the written container.
        job.ContainerStream = std::make_unique<TFileStream>(dir / "upd.exe", fmOpenRead | fmShareDenyNone);
        entry = EntryOf(item, layout.ItemPos[1]);
        // The source is written last, so a test's spoil step can still change or delete it before
        // Apply.
        WriteBytes(source, OldFile);
    }
    ~EntryRun() { FLog = nullptr; }

    bool Apply()
    {
        // The two step lines around the worker show that its own lines sit one level below "1."
        // and that it has closed that level before "2.".
        FLog->AddLogLine("шаг", lfStep);
        bool ok = ApplyBinaryDiffEntry(job, entry, source, target, diff);
        FLog->AddLogLine("дальше", lfStep);
        return ok;
    }
    std::vector<AnsiString> Lines() const
    {
        std::vector<AnsiString> out;
        auto& items = FLog->LBLog->Items().Items();
        // The first two items are the window's own start lines.
        for (size_t i = 2; i < items.size(); ++i)
            out.push_back(items[i].Text);
        return out;
    }
};

AnsiString Q(const AnsiString& path) { return "\"" + path + "\""; }
const AnsiString Damaged = " поврежден либо заблокирован сторонним ПО";
const AnsiString WrongSum = "...Контрольная сумма файла неверна. Файл изменен сторонним ПО (вирус/антивирус/иное).";

} // namespace

TEST(ApplyBinaryDiffEntry, BuildsTheTargetAndLogsEveryStep)
{
    // An existing target adds a "1.1. Удаление" line first, which moves every later sub-number up
    // by one.
    for (bool targetThere : {false, true}) {
        EntryRun r(MakeDiff(OldFile, NewFile, true).Bytes());
        if (targetThere)
            WriteBytes(r.target, OldFile);
        ASSERT_TRUE(r.Apply());
        EXPECT_EQ(ReadBytes(r.target), NewFile);
        std::vector<AnsiString> expected = {"1. шаг"};
        if (targetThere)
            expected.push_back("1.1. Удаление " + Q(r.target));
        // The sub-number is the list's size at the time of the push: with no target the list holds
        // one line, so the first check becomes "1.1."; with a target it holds two, so it becomes
        // "1.2.".
        for (const AnsiString& line : {"Проверка " + Q(r.source), "Распаковка файла как " + Q(r.diff),
                                       "Проверка " + Q(r.diff),
                                       "Создание " + Q(r.target) + " на основе исходного и разностного файлов",
                                       "Проверка " + Q(r.target)})
            expected.push_back("1." + std::to_string(expected.size()) + ". " + line);
        expected.push_back("2. дальше");
        EXPECT_EQ(r.Lines(), expected);
    }
}

TEST(ApplyBinaryDiffEntry, EachFailureStopsAtItsStep)
{
    const AnsiString good = MakeDiff(OldFile, NewFile).Bytes();
    struct Case {
        const char* name;
        AnsiString diff;
        std::function<void(EntryRun&)> spoil;
        std::vector<AnsiString> tail; // the lines after the last numbered one
        int steps;                    // numbered lines up to the failure
    };
    // A case's step count is how many numbered lines appear before the failure: 1 is the source
    // check, 3 the difference check, 4 the build and 5 the result check. In the tail, "S" and "D"
    // stand for the real quoted paths.
    const Case cases[] = {
        {"source changed", good, [](EntryRun& r) { WriteBytes(r.source, OldFile + "!"); }, {WrongSum}, 1},
        {"source missing", good, [](EntryRun& r) { DeleteFile(r.source); }, {"...Файл " + Q("S") + Damaged}, 1},
        {"difference shorter than its entry", good, [](EntryRun& r) { r.entry.DiffSize += 1; }, {WrongSum}, 3},
        {"difference of another sum", good, [](EntryRun& r) { r.entry.DiffSum ^= 1; }, {WrongSum}, 3},
        {"difference that does not fit its source", good + "!", [](EntryRun&) {}, {"...Файл " + Q("D") + Damaged}, 4},
        {"result of another sum", good, [](EntryRun& r) { r.entry.DstSum ^= 1; }, {WrongSum}, 5},
    };
    for (const Case& c : cases) {
        EntryRun r(c.diff);
        c.spoil(r);
        EXPECT_FALSE(r.Apply()) << c.name;
        auto lines = r.Lines();
        // The count is the "1. шаг" line, the numbered steps, the tail, the error line and "2.
        // дальше".
        ASSERT_EQ(lines.size(), 1 + c.steps + c.tail.size() + 2) << c.name;
        for (size_t i = 0; i < c.tail.size(); ++i) {
            AnsiString want = c.tail[i];
            size_t s = want.find("\"S\"");
            if (s != AnsiString::npos)
                want.replace(s, 3, Q(r.source));
            s = want.find("\"D\"");
            if (s != AnsiString::npos)
                want.replace(s, 3, Q(r.diff));
            EXPECT_EQ(lines[1 + c.steps + i], want) << c.name;
        }
        // The error line takes the sub-number of the step that failed, so a failure at step 3
        // gives "1.3. Ошибка".
        EXPECT_EQ(lines[lines.size() - 2], "1." + std::to_string(c.steps) + ". Ошибка") << c.name;
        if (c.steps < 2) {
            // When steps is 1, only the source check ran.
            EXPECT_FALSE(FileExists(r.diff)) << c.name; // nothing unpacked after a bad source
        }
    }
}

TEST(ApplyBinaryDiffEntry, ATargetThatCannotBeDeletedStopsWithTheDeleteLineAlone)
{
    EntryRun r(MakeDiff(OldFile, NewFile).Bytes());
    WriteBytes(r.target, "in use");
    // The handle allows other openers only to read, so deleting the target fails while it is held.
    UniqueHandle holder(CreateFileW(ToWide(r.target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    0, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_FALSE(r.Apply());
    // The handle is closed before the target is read back.
    holder.Close();
    // The failed delete gives no numbered "1.1." line and no error line; the "..." line stands
    // alone between the caller's two steps.
    std::vector<AnsiString> expected = {
        "1. шаг",
        "...Невозможно удалить " + Q(r.target) + " или работа программы блокируется сторонним ПО",
        "2. дальше",
    };
    EXPECT_EQ(r.Lines(), expected);
    EXPECT_EQ(ReadBytes(r.target), "in use");
    EXPECT_FALSE(FileExists(r.diff));
}
