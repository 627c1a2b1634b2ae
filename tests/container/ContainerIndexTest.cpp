// The container's index as the reader takes it in: trailer, builds,
// versions, entries and item headers, the log lines, and the refusal of
// everything that points outside the container or is unsafe as a path.
#include "updater/engine/uContainer.h"

#include "../support/ContainerWriter.h"
#include "../support/TempFolder.h"
#include "LogFixture.h"

#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

namespace {

// A two-section PE image, then a placeholder, one whole file, two variants of one name numbered 1
// and 2, and a DB difference. The log names 1700000000 and 1700000100 as builds, not the values 1
// and 2.
ContainerWriter Sample()
{
    ContainerWriter w;
    w.Image = BuildPeImage(SimplePe({0x200, 0x400}));
    w.Items = {
        PlaceholderItem(),
        WholeFileItem("inf\\etalon\\3.br", AnsiString(5000, 'e') + "end"),
        VariantItem("EXE\\qir.exe", "variant one", 1),
        VariantItem("EXE\\qir.exe", "variant two", 2),
        DiffItem(ikDbDiff, "БАЗА\\Справка.qir", "old contents", "the difference", "new contents!"),
    };
    w.Builds = {1700000000, 1, 1700000100, 2};
    return w;
}

// Everything one read produces: the captured log lines, the job the reader fills, where the writer
// placed each part, and the reader's return value.
struct IndexRun {
    StepLog log;
    UpdateJob job;
    ContainerLayout layout;
    bool result = false;
};

// Writes the container, opens it as a run does and reads its index with the
// installed version 3.10.2 of build 1700000000.
void ReadIndex(IndexRun& run, const TempFolder& tmp, const ContainerWriter& w)
{
    InitUpdateJob(run.job);
    const AnsiString name = tmp / "qirupd.exe";
    // The writer records the container's start and the file size in layout, and these are passed
    // to the reader as its bounds.
    w.Write(name, &run.layout);
    run.job.ContainerStream = std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyWrite);
    run.job.ProductDir = tmp.Path();
    run.job.InstalledEdition = "3.10.2";
    run.job.InstalledBuild = 1700000000;
    run.result = ReadContainerIndex(run.job, run.layout.ContainerStart, run.layout.FileSize);
}

// The reader's own failure line: "Ошибка" under the number of its last step.
const AnsiString ReaderFailed = "<reader failed>";
// Accepts only "1.<digits>. Ошибка": "1.6. Ошибка" matches, while a nested "1.1.2. Ошибка" does
// not, because the dot after the first digit fails the digit loop. The length test keeps at least
// one digit and keeps the loop's end from wrapping.
bool IsReaderFailLine(const AnsiString& line)
{
    const AnsiString tail = ". Ошибка";
    if (line.size() < 3 + tail.size() || line.compare(0, 2, "1.") != 0 ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    for (size_t i = 2; i < line.size() - tail.size(); ++i)
        if (line[i] < '0' || line[i] > '9')
            return false;
    return true;
}

// The line that names a container whose fields point outside it.
const AnsiString Damaged = "...Файл \"qirupd.exe\" поврежден либо заблокирован сторонним ПО";

// Both run files must be named from the product folder, joined with no separator, and the given
// version.
bool NamesSet(const TempFolder& tmp, const AnsiString& version)
{
    return RecoveryFileName == tmp.Path() + "qir_" + version + ".txt" &&
           ProtocolFileName == tmp.Path() + "Протокол_qir_" + version + ".txt";
}

} // namespace

TEST(ContainerIndex, ReadsTheWholeIndexListsTheItemsAndNamesTheRunFiles)
{
    TempFolder tmp;
    IndexRun run;
    ContainerWriter w = Sample();
    // Two distinct values, so a swap of backup and growth space would show.
    w.BackupSpace = 123456;
    w.GrowthSpace = 654321;
    ReadIndex(run, tmp, w);
    ASSERT_TRUE(run.result);

    // The placeholder gets no line, so the four items are numbered 1.2 to 1.5. The mode says "до
    // 3.10.3" because the target version differs from the source.
    const std::vector<AnsiString> expected = {
        "1.1. Вычитка исходных данных",
        "Исходные данные соответствуют редакциям QIR-5 3.10.2 следующих сборок:",
        "...Сборка программы №1700000000",
        "...Сборка программы №1700000100",
        "Обновляемая редакция: QIR-5 3.10.2 (сборка №1700000000)",
        "1.1.1. Сравнение редакций",
        "1.1.2. Проверка номера сборки",
        "1.1.3. Выбран режим выполнения: \"Обновление до QIR-5 3.10.3\"",
        "Обновление содержит следующие файлы:",
        "1.2. ADDREPL, \"inf\\etalon\\3.br\"",
        "1.3. ADDREPM, \"EXE\\qir.exe\"",
        "1.4. ADDREPM, \"EXE\\qir.exe\"",
        "1.5. DB_DIFF, \"БАЗА\\Справка.qir\"",
    };
    EXPECT_EQ(run.log.Lines(), expected);

    const UpdateJob& j = run.job;
    // BuildCount counts all four values, not just the two named builds.
    EXPECT_EQ(j.BuildCount, 4);
    EXPECT_EQ(j.Builds, w.Builds);
    EXPECT_EQ(j.SourceVersion, "3.10.2");
    EXPECT_EQ(j.TargetVersion, "3.10.3");
    EXPECT_EQ(j.BackupSpace, 123456u);
    EXPECT_EQ(j.GrowthSpace, 654321u);
    EXPECT_FALSE(j.SupplementMode);
    EXPECT_EQ(j.ModeName, "Обновление");

    // Entries in container order, as written; the placeholder with StoredSize 8.
    ASSERT_EQ(j.EntryList.size(), w.Items.size());
    for (size_t i = 0; i < w.Items.size(); ++i) {
        SCOPED_TRACE(i);
        const ContainerEntry& e = j.EntryList[i];
        const ContainerItem& it = w.Items[i];
        EXPECT_EQ(e.ItemKind, it.Kind);
        EXPECT_EQ(e.ItemPos, run.layout.ItemPos[i]);
        EXPECT_EQ(e.Name, it.Name);
        EXPECT_EQ(e.SrcSize, it.SrcSize);
        EXPECT_EQ(e.SrcSum, it.SrcSum);
        EXPECT_EQ(e.DiffSize, it.DiffSize);
        EXPECT_EQ(e.DiffSum, it.DiffSum);
        EXPECT_EQ(e.DstSize, it.DstSize);
        EXPECT_EQ(e.DstSum, it.DstSum);
        if (it.Kind == ikPlaceholder) {
            // The placeholder reads as StoredSize 8 with a zero item word.
            EXPECT_EQ(e.StoredSize, 8u);
            EXPECT_EQ(j.ItemWords[i], 0u);
        } else {
            // StoredSize covers the 7 header bytes (kind, 16-bit name length, 32-bit word), the
            // name and the payload; the word is the item's position plus 45968, as written.
            EXPECT_EQ(e.StoredSize, 7 + it.Name.size() + it.Payload.size());
            EXPECT_EQ(j.ItemWords[i], run.layout.ItemPos[i] + 45968);
        }
    }
    EXPECT_EQ(j.EntryList[4].PayloadPos(), run.layout.ItemPos[4] + 7 + w.Items[4].Name.size());

    // Names upper-cased by the cp1251 rules, the kind as the object; no
    // line for the placeholder.
    ASSERT_EQ(j.ItemNames->Count(), 4);
    // Cyrillic letters are upper-cased too, as index 3 shows.
    EXPECT_EQ((*j.ItemNames)[0], "INF\\ETALON\\3.BR");
    EXPECT_EQ(j.ItemNames->Objects(0), ikAddRepl);
    EXPECT_EQ((*j.ItemNames)[1], "EXE\\QIR.EXE");
    EXPECT_EQ(j.ItemNames->Objects(2), ikAddRepm);
    EXPECT_EQ((*j.ItemNames)[3], "БАЗА\\СПРАВКА.QIR");
    EXPECT_EQ(j.ItemNames->Objects(3), ikDbDiff);

    // After a good read the run files carry the target version, not the installed one.
    EXPECT_TRUE(NamesSet(tmp, "3.10.3"));
}

TEST(ContainerIndex, EdgeCasesOfTheIndexGiveTheirResultAndLines)
{
    const struct {
        const char* what;
        std::function<void(ContainerWriter&)> change;
        bool result;
        bool namesSet;
        std::vector<AnsiString> lines; // each must be among the lines
        AnsiString last;               // the last line; empty: not checked
    } cases[] = {
        {"no builds", [](ContainerWriter& w) { w.Builds.clear(); }, false, false,
         {"1.1.2. Проверка номера сборки", "...Номера сборок не совпадают",
          "...Обновление не предназначено для данной редакции QIR-5 3.10.2 (сб. № 1700000000)",
          "1.1.2. Ошибка"},
         ReaderFailed},
        {"the installed build as the last value", [](ContainerWriter& w) { w.Builds = {5, 1700000000u}; },
         true, true, {}, ""},
        {"no entries", [](ContainerWriter& w) { w.Items.clear(); }, true, true,
         {"Обновление содержит следующие файлы:"}, "Обновление содержит следующие файлы:"},
        {"installed version older than the source",
         [](ContainerWriter& w) { w.SourceVersion = "3.10.3"; w.TargetVersion = "3.10.4"; }, false, false,
         {"...Обновление не предназначено для данной редакции QIR-5 3.10.2", "1.1.1. Ошибка"}, ReaderFailed},
        {"unknown kind as the third of ten",
         [](ContainerWriter& w) {
             w.Items.clear();
             for (int i = 0; i < 10; ++i)
                 w.Items.push_back(WholeFileItem(AnsiString(1, 'f') + char('0' + i), "x"));
             w.Items[2].Kind = 9;
         },
         false, true, {"1.2. ADDREPL, \"f0\"", "1.4. Unknown datatype!!!, \"f2\"", "1.11. ADDREPL, \"f9\""},
         "1.11. ADDREPL, \"f9\""},
        {"kind 8 is unknown",
         [](ContainerWriter& w) { w.Items[1].Kind = 8; }, false, true,
         {"1.2. Unknown datatype!!!, \"inf\\etalon\\3.br\""}, ""},
        {"last item's header runs past the entry table",
         [](ContainerWriter& w) { w.Items.back().NameLength = 0xFFFF; }, false, false, {}, ReaderFailed},
        {"stored size past the entry table",
         [](ContainerWriter& w) { w.Items[1].StoredSize = 0x7FFFFFFF; }, false, false,
         {"1.2. ADDREPL, \"inf\\etalon\\3.br\""}, ReaderFailed},
        {"stored size shorter than the item's header",
         [](ContainerWriter& w) { w.Items[1].StoredSize = 3; }, false, false, {}, ReaderFailed},
        {"entry count beyond the file",
         [](ContainerWriter& w) { w.EntryCount = 0x7FFFFFFF; }, false, false, {}, ReaderFailed},
        {"entry count one too many",
         [](ContainerWriter& w) { w.EntryCount = uint32_t(w.Items.size() + 1); }, false, false, {Damaged},
         ReaderFailed},
        {"build count beyond the file: the damage named, the failure line left to the caller",
         [](ContainerWriter& w) { w.BuildCount = 0xFFFF; }, false, false, {}, Damaged},
        {"version length beyond the file",
         [](ContainerWriter& w) { w.TargetLength = 0xFFFF; }, false, false, {}, Damaged},
        {"target version with a path in it",
         [](ContainerWriter& w) { w.TargetVersion = "..\\..\\x"; }, false, false,
         {"...Недопустимый номер редакции в обновлении: \"..\\..\\x\""}, ReaderFailed},
        {"target version of 8 characters",
         [](ContainerWriter& w) { w.TargetVersion = "3.10.333"; }, false, false, {}, ReaderFailed},
        {"empty target version", [](ContainerWriter& w) { w.TargetVersion = ""; }, false, false, {}, ReaderFailed},
        {"target version of 7 characters", [](ContainerWriter& w) { w.TargetVersion = "3.10.33"; }, true, true,
         {}, ""},
        {"source version that is no number",
         [](ContainerWriter& w) { w.SourceVersion = "3.x.2"; }, false, false,
         {"...Обновление не предназначено для данной редакции QIR-5 3.10.2"}, ReaderFailed},
    };
    // Each case starts from a fresh folder, run and sample, so globals such as the run file names
    // are set anew by each read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        IndexRun run;
        ContainerWriter w = Sample();
        c.change(w);
        ReadIndex(run, tmp, w);
        EXPECT_EQ(run.result, c.result);
        // The version is taken after the change, so a case that alters the target version checks
        // against its own value.
        const AnsiString version = w.TargetVersion;
        EXPECT_EQ(NamesSet(tmp, version), c.namesSet);
        if (!c.namesSet) {
            // When names are not set, the recovery file keeps a name with no folder and version
            // 0.0.0.
            EXPECT_EQ(RecoveryFileName, "qir_0.0.0.txt");
        }
        for (const AnsiString& line : c.lines)
            EXPECT_TRUE(run.log.Has(line)) << line;
        // ReaderFailed is a marker: the last line is matched with IsReaderFailLine instead of
        // compared.
        if (c.last == ReaderFailed) {
            EXPECT_TRUE(IsReaderFailLine(run.log.Last())) << run.log.Last();
        } else if (!c.last.empty()) {
            EXPECT_EQ(run.log.Last(), c.last);
        }
        // The reader's level is closed on every way out.
        run.log.log->AddLogLine("next", lfStep);
        // The new step is numbered 2, a top-level step after step 1, only if the reader left its
        // nesting.
        EXPECT_EQ(run.log.Last(), "2. next");
    }
}

TEST(ContainerIndex, RefusesItemNamesThatAreUnsafeAsPaths)
{
    const struct {
        AnsiString name;
        uint8_t kind = ikAddRepl;
    } bad[] = {
        {""}, {"", ikBinDiff}, {"\\Windows\\x.dll"}, {"C:\\x.dll"}, {"C:x.dll"}, {"EXE\\a:b"},
        {"EXE/qir.exe"}, {"..\\x.dll"}, {"EXE\\..\\..\\x.dll"}, {".."}, {"EXE\\.\\qir.exe"},
        {"EXE\\\\qir.exe"}, {"EXE\\"}, {AnsiString("EXE\\q\x01r.exe")}, {"EXE\\q\tr.exe"},
        {"CON"}, {"EXE\\nul.txt"}, {"com1"}, {"EXE\\LPT9.dat"}, {"AUX "}, {"EXE\\qir.exe."},
        {"EXE\\qir.exe "}, {"EXE\\*.exe"}, {"EXE\\q?r.exe"}, {"EXE\\a|b"}, {"EXE\\<a>"}, {"EXE\\\"a\""},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(testing::Message() << '"' << c.name << '"');
        TempFolder tmp;
        IndexRun run;
        ContainerWriter w = Sample();
        // The bad item goes in at index 2, so it is listed as 1.3, the variants as 1.4 and 1.5,
        // and the difference as 1.6. The failure line then reuses 1.6 as its last step's number.
        ContainerItem item = WholeFileItem(c.name, "payload");
        item.Kind = c.kind;
        w.Items.insert(w.Items.begin() + 2, item);
        ReadIndex(run, tmp, w);
        EXPECT_FALSE(run.result);
        EXPECT_TRUE(run.log.Has("...Недопустимое имя файла в обновлении: \"" + c.name + "\""));
        EXPECT_EQ(run.log.Last(), "1.6. Ошибка");
        // The other items are still listed.
        EXPECT_TRUE(run.log.Has("1.6. DB_DIFF, \"БАЗА\\Справка.qir\""));
    }

    // Checked with IsSafeItemName directly: COM10 and CONSOLE are not device names, and a leading
    // space, a leading dot and ".." inside a component are allowed.
    const AnsiString good[] = {"qir.exe", "EXE\\COM10.dll", "EXE\\CONSOLE.txt", "БАЗА\\Ёлка і Ґ.qir", ".hidden",
                               "a..b\\c", "EXE\\ space.txt"};
    for (const AnsiString& name : good)
        EXPECT_TRUE(IsSafeItemName(name)) << name;
}

// The pair is appended after the sample's items, whose own two variants already share a name.
TEST(ContainerIndex, RefusesTwoItemsOfOneNameButNotTheVariantsOfOneFile)
{
    const struct {
        const char* what;
        ContainerItem first, second;
        bool result;
    } cases[] = {
        {"two ADDREPL", WholeFileItem("CFG\\a.qir", "1"), WholeFileItem("CFG\\a.qir", "2"), false},
        {"case differs", WholeFileItem("CFG\\a.qir", "1"), WholeFileItem("cfg\\A.QIR", "2"), false},
        {"Cyrillic case differs", WholeFileItem("БАЗА\\ё.qir", "1"), WholeFileItem("база\\Ё.QIR", "2"), false},
        {"a difference and a whole file",
         DiffItem(ikBinDiff, "CFG\\a.qir", "o", "d", "n"), WholeFileItem("CFG\\a.qir", "2"), false},
        {"a variant and a whole file", VariantItem("EXE\\x.exe", "1", 1), WholeFileItem("EXE\\x.exe", "2"), false},
        {"two variants", VariantItem("EXE\\x.exe", "1", 1), VariantItem("exe\\X.EXE", "2", 2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        IndexRun run;
        ContainerWriter w = Sample();
        w.Items.push_back(c.first);
        w.Items.push_back(c.second);
        ReadIndex(run, tmp, w);
        EXPECT_EQ(run.result, c.result);
        // The repeat line names the second item, spelled as written.
        EXPECT_EQ(run.log.Has("...Файл повторяется в обновлении: \"" + c.second.Name + "\""), !c.result);
    }
}

TEST(ContainerIndex, ListsInUkrainianWhenThePackageIsUkrainian)
{
    TempFolder tmp;
    IndexRun run;
    // Language 0 gives the Ukrainian lines below.
    SetInterfaceLanguage(0);
    ContainerWriter w = Sample();
    // A target version equal to the source selects supplement mode.
    w.TargetVersion = "3.10.2"; // a supplement
    // Only the placeholder and the whole file remain.
    w.Items.resize(2);
    ReadIndex(run, tmp, w);
    ASSERT_TRUE(run.result);
    EXPECT_TRUE(run.job.SupplementMode);
    EXPECT_EQ(run.log.Lines().front(), "1.1. Вичитування вихідних даних");
    EXPECT_TRUE(run.log.Has("1.1.3. Вибрано режим виконання: \"Доповнення QIR-5 3.10.2\""));
    EXPECT_TRUE(run.log.Has("Доповнення містить такі файли:"));
    // The reader also sets the log's caption to the mode and version.
    EXPECT_EQ(run.log.log->Caption(), "Доповнення QIR-5 3.10.2");
}

TEST(ContainerIndex, ReadsAContainerBehindOurOwnProgramFile)
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    AnsiString self = ToAnsi(std::wstring_view(path, n));
    // The container is built behind a real program file from the app folder next to the test
    // binary, not the synthetic PE image.
    const AnsiString exe = ReadBytes(self.substr(0, self.rfind('\\') + 1) + "..\\app\\qirupd.exe");
    ASSERT_FALSE(exe.empty());

    TempFolder tmp;
    IndexRun run;
    ContainerWriter w = Sample();
    w.Image = exe;
    InitUpdateJob(run.job);
    const AnsiString name = tmp / "qirupd.exe";
    w.Write(name, &run.layout);
    run.job.ContainerStream = std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyWrite);
    uint32_t size = 0;
    // FindContainerStart returns where the container begins and sets size. Here the start must
    // equal the program file's length.
    const uint32_t start = FindContainerStart(*run.job.ContainerStream, size);
    ASSERT_EQ(start, exe.size());
    run.job.ProductDir = tmp.Path();
    run.job.InstalledEdition = "3.10.2";
    // The installed build is the second named build, which is also accepted.
    run.job.InstalledBuild = 1700000100;
    EXPECT_TRUE(ReadContainerIndex(run.job, start, size));
    EXPECT_EQ(run.job.EntryList.size(), w.Items.size());
    EXPECT_EQ(run.job.ItemNames->Count(), 4);
}
