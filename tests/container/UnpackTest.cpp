// Unpacking of whole files from the container: the bytes written, never
// more than the entry expects, and the worker's checks and lines.
#include "updater/engine/uUnpack.h"

#include "../support/ContainerWriter.h"
#include "../support/TempFolder.h"
#include "LogFixture.h"

#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

namespace {

AnsiString Pattern(size_t size)
{
    AnsiString s(size, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245 + 12345;
        s[i] = char((x >> 16) % 7 + 'a'); // compressible, not trivially
    }
    return s;
}

// One container with the item, opened as the run opens it, and the item's
// entry as the index reader fills it.
struct OneItem {
    UpdateJob job;
    ContainerEntry entry;

    OneItem(const TempFolder& tmp, const ContainerItem& item)
    {
        InitUpdateJob(job);
        ContainerWriter w;
        w.Image = BuildPeImage(SimplePe({0x200}));
        // A second item behind it: its bytes must not leak into the first.
        w.Items = {item, WholeFileItem("after", Pattern(3000))};
        ContainerLayout l;
        w.Write(tmp / "upd.exe", &l);
        job.ContainerStream = std::make_unique<TFileStream>(tmp / "upd.exe", fmOpenRead | fmShareDenyWrite);
        entry.ItemKind = item.Kind;
        entry.Name = item.Name;
        entry.ItemPos = l.ItemPos[0];
        entry.DstSize = item.DstSize;
        entry.DstSum = item.DstSum;
    }
};

} // namespace

TEST(UnpackEntryToFile, WritesExactlyTheExpectedBytesOrFailsWithItsLines)
{
    const AnsiString mib = Pattern(1 << 20);
    const AnsiString mib1 = Pattern((1 << 20) + 1);
    auto withPayload = [](const AnsiString& content, const AnsiString& payload) {
        ContainerItem it = WholeFileItem("EXE\\qir.exe", content);
        it.Payload = Deflate(payload);
        return it;
    };
    auto corrupt = [](AnsiString content) {
        ContainerItem it = WholeFileItem("EXE\\qir.exe", content);
        for (size_t i = it.Payload.size() / 3; i < it.Payload.size() / 2; ++i)
            it.Payload[i] = char(~it.Payload[i]);
        return it;
    };
    auto wrongSum = [](const AnsiString& content) {
        ContainerItem it = WholeFileItem("EXE\\qir.exe", content);
        ++it.DstSum;
        return it;
    };
    const struct {
        const char* what;
        ContainerItem item;
        bool result;
        const char* failure;     // the detail line before 1006; null on success
        AnsiString file;         // the bytes left in the target
    } cases[] = {
        {"exact", WholeFileItem("EXE\\qir.exe", Pattern(5000)), true, nullptr, Pattern(5000)},
        {"empty", WholeFileItem("EXE\\qir.exe", ""), true, nullptr, ""},
        {"1 MiB", WholeFileItem("EXE\\qir.exe", mib), true, nullptr, mib},
        {"1 MiB + 1", WholeFileItem("EXE\\qir.exe", mib1), true, nullptr, mib1},
        {"short payload", withPayload(Pattern(5000), Pattern(4000)), false,
         "...Контрольная сумма файла неверна. Файл изменен сторонним ПО (вирус/антивирус/иное).", Pattern(4000)},
        {"long payload", withPayload(Pattern(4000), Pattern(5000)), false,
         "...Ошибка распаковки. Не удается извлечь файл.", Pattern(4000)},
        {"long payload of an empty file", withPayload("", "x"), false,
         "...Ошибка распаковки. Не удается извлечь файл.", ""},
        {"payload of 1 MiB + 1 for 1 MiB", withPayload(mib, mib + "z"), false,
         "...Ошибка распаковки. Не удается извлечь файл.", mib},
        {"wrong checksum", wrongSum(Pattern(100)), false,
         "...Контрольная сумма файла неверна. Файл изменен сторонним ПО (вирус/антивирус/иное).", Pattern(100)},
        {"corrupt stream", corrupt(Pattern(20000)), false, "...Ошибка распаковки. Не удается извлечь файл.", ""},
    };
    TempFolder tmp;
    ForceDirectories(tmp / "EXE");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OneItem one(tmp, c.item);
        const AnsiString target = tmp / "EXE\\qir.exe";
        DeleteFile(target);
        StepLog log;
        EXPECT_EQ(UnpackEntryToFile(one.job, one.entry, target), c.result);
        std::vector<AnsiString> expected = {"1.1. Распаковка файла как \"" + target + "\""};
        if (c.failure && AnsiString(c.failure).find("Контрольная") == AnsiString::npos) {
            expected.push_back(c.failure);
            expected.push_back("1.1. Ошибка");
        } else {
            expected.push_back("1.2. Проверка \"" + target + "\"");
            if (c.failure) {
                expected.push_back(c.failure);
                expected.push_back("1.2. Ошибка");
            }
        }
        EXPECT_EQ(log.Lines(), expected);
        const AnsiString left = ReadBytes(target);
        if (AnsiString(c.what) == "corrupt stream") {
            EXPECT_LE(left.size(), 20000u); // what came before the damage stays
        } else {
            EXPECT_TRUE(left == c.file) << left.size() << " bytes left";
        }
        EXPECT_LE(left.size(), c.item.DstSize); // never more than the entry expects
    }
}

TEST(UnpackEntryToFile, ReplacesAnExistingFileAndLeavesOneItCannotDeleteAlone)
{
    TempFolder tmp;
    const AnsiString target = tmp / "qir.exe";
    OneItem one(tmp, WholeFileItem("qir.exe", "new program"));
    {
        WriteBytes(target, "old program, longer than the new one");
        StepLog log;
        EXPECT_TRUE(UnpackEntryToFile(one.job, one.entry, target));
        EXPECT_EQ(log.Lines().front(), "1.1. Удаление \"" + target + "\"");
        EXPECT_EQ(log.Lines().size(), 3u);
        EXPECT_EQ(ReadBytes(target), "new program");
    }
    {
        WriteBytes(target, "read-only");
        SetFileAttributesW(ToWide(target).c_str(), FILE_ATTRIBUTE_READONLY);
        StepLog log;
        EXPECT_FALSE(UnpackEntryToFile(one.job, one.entry, target));
        const std::vector<AnsiString> expected = {
            "...Невозможно удалить \"" + target + "\" или работа программы блокируется сторонним ПО"};
        EXPECT_EQ(log.Lines(), expected);
        EXPECT_EQ(ReadBytes(target), "read-only");
        SetFileAttributesW(ToWide(target).c_str(), FILE_ATTRIBUTE_NORMAL);
        log.log->AddLogLine("next", lfStep);
        EXPECT_EQ(log.Last(), "2. next");
    }
    {
        // No folder for the target: the creation's error passes on.
        StepLog log;
        EXPECT_TRUE(Raised([&] { UnpackEntryToFile(one.job, one.entry, tmp / "none\\qir.exe"); }).has_value());
    }
}

TEST(InflateEntryToFile, ReportsAShortStreamAndRaisesForALongOrCorruptOne)
{
    TempFolder tmp;
    const AnsiString out = tmp / "d.$D$";
    const AnsiString data = Pattern(70000);
    OneItem one(tmp, DiffItem(ikBinDiff, "DB\\a.qir", "old", data, "new"));
    const uint32_t at = one.entry.PayloadPos();
    EXPECT_TRUE(InflateEntryToFile(one.job, out, at, 70000));
    EXPECT_EQ(ReadBytes(out), data);
    EXPECT_FALSE(InflateEntryToFile(one.job, out, at, 70001));
    EXPECT_EQ(ReadBytes(out), data);
    bool raised = false;
    try {
        InflateEntryToFile(one.job, out, at, 69999);
    } catch (const EZDecompressionError&) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadBytes(out), data.substr(0, 69999));
    raised = false;
    try {
        InflateEntryToFile(one.job, out, at + 1, 70000); // not at the stream's start
    } catch (const EZDecompressionError&) {
        raised = true;
    }
    EXPECT_TRUE(raised);
}

// Inflating ahead on a second thread: item by item the same file bytes,
// result and error as inflating on the window's thread, each error on its
// own item and the items after it still right; an item asked out of the
// planned order is inflated on the window's thread; stopping a thread that
// waits for room returns at once.
TEST(InflateAhead, GivesEachItemItsOwnBytesResultAndErrorInOrder)
{
    TempFolder tmp;
    const AnsiString big = Pattern((3 << 20) + 17); // several pieces
    ContainerItem good = WholeFileItem("a", big);
    ContainerItem corrupt = WholeFileItem("b", Pattern(20000));
    for (size_t i = corrupt.Payload.size() / 3; i < corrupt.Payload.size() / 2; ++i)
        corrupt.Payload[i] = char(~corrupt.Payload[i]);
    ContainerItem small = WholeFileItem("c", Pattern(5000));
    ContainerWriter w;
    w.Image = BuildPeImage(SimplePe({0x200}));
    w.Items = {good, corrupt, small};
    ContainerLayout l;
    w.Write(tmp / "upd.exe", &l);
    auto at = [&](size_t i) { return l.ItemPos[i] + uint32_t(w.Items[i].Name.size()) + ItemLayout::HeaderExtra; };

    struct Ask {
        const char* what;
        uint32_t position, size;
    };
    const std::vector<Ask> asks = {
        {"whole", at(0), uint32_t(big.size())},
        {"corrupt", at(1), 20000},
        {"short", at(2), 5001},
        {"long", at(2), 4999},
        {"whole again", at(0), uint32_t(big.size())},
        {"exact", at(2), 5000},
    };
    // What each ask gives: the result or the error's text, and the file.
    auto outcome = [&](UpdateJob& job, const Ask& a, const AnsiString& file) {
        AnsiString result;
        try {
            result = InflateEntryToFile(job, file, a.position, a.size) ? "true" : "false";
        } catch (const EZDecompressionError& e) {
            result = "raised " + e.Message;
        }
        return result + " / " + ReadBytes(file);
    };
    auto openJob = [&](UpdateJob& job) {
        InitUpdateJob(job);
        job.ContainerPath = tmp / "upd.exe";
        job.ContainerStream = std::make_unique<TFileStream>(job.ContainerPath, fmOpenRead | fmShareDenyWrite);
    };
    std::vector<AnsiString> inline_;
    {
        UpdateJob job;
        openJob(job);
        for (const Ask& a : asks)
            inline_.push_back(outcome(job, a, tmp / "inline.dat"));
        FreeUpdateJob(job);
    }
    // An error ends a run, so each ask after an error has a plan of its own
    // from there on.
    for (size_t from = 0; from < asks.size(); ++from) {
        SCOPED_TRACE(asks[from].what);
        UpdateJob job;
        openJob(job);
        std::vector<PayloadRef> plan;
        for (size_t i = from; i < asks.size(); ++i)
            plan.push_back({asks[i].position, asks[i].size});
        StartInflateAhead(job, plan);
        for (size_t i = from; i < asks.size(); ++i) {
            const bool planned = job.Ahead != nullptr;
            EXPECT_EQ(outcome(job, asks[i], tmp / "ahead.dat"), inline_[i]) << asks[i].what;
            if (inline_[i].rfind("raised", 0) == 0 || !planned)
                break;
        }
        StopInflateAhead(job);
        FreeUpdateJob(job);
    }
    {
        // Out of order: the thread goes, the window's thread inflates.
        UpdateJob job;
        openJob(job);
        StartInflateAhead(job, {{at(0), uint32_t(big.size())}, {at(2), 5000}});
        EXPECT_EQ(outcome(job, asks[5], tmp / "ahead.dat"), inline_[5]);
        EXPECT_FALSE(job.Ahead);
        EXPECT_EQ(outcome(job, asks[0], tmp / "ahead.dat"), inline_[0]);
        FreeUpdateJob(job);
    }
    {
        // More than the room in flight, never taken: stopping returns.
        UpdateJob job;
        openJob(job);
        std::vector<PayloadRef> plan(8, PayloadRef{at(0), uint32_t(big.size())});
        StartInflateAhead(job, plan);
        Sleep(200);
        const DWORD start = GetTickCount();
        StopInflateAhead(job);
        EXPECT_LT(GetTickCount() - start, 2000u);
        FreeUpdateJob(job);
    }
}
