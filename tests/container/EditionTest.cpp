// The installed edition: the configuration file's raw start, the language
// switch and the installed version; the fit of the container's versions,
// the mode and the build check; the installed build from the program file.
#include "updater/engine/uEdition.h"

#include "../support/PackageWriter.h"
#include "../support/TempFolder.h"
#include "LogFixture.h"

#include "datafiles/Dcfg.h"
#include "rtl/FileStream.h"
#include "rtl/FileUtils.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Each case gets its own log window and a job reset by InitUpdateJob, so no case sees another's
// state. StepLog makes that window the engine's log and writes one step in it beforehand.
struct EditionRun {
    StepLog log;
    UpdateJob job;
    bool result = false;
    EditionRun() { InitUpdateJob(job); }
};

} // namespace

TEST(CompareEditions, ChoosesTheModeWhenTheInstallationFitsTheContainer)
{
    // The container's accepted builds. In the cases below the installed builds 1700000000,
    // 1700000100 and 2 pass the check and 7 fails it. With an empty list even 1700000000 fails.
    const std::vector<uint32_t> builds = {1700000000, 1, 1700000100, 2};
    const struct {
        const char* installed;
        const char* source;
        const char* target;
        uint32_t build;
        std::vector<uint32_t> builds;
        bool result;
        bool supplement;
        const char* caption; // null: the mode was not chosen
        // Lines that must appear somewhere in the log, not the whole log. The cases show the
        // rules: an x in the source version matches any last part, while a target below the
        // installed version and an installed edition of 3.x are refused. A target equal to the
        // installed version chooses the supplement mode. A failed build check still leaves the
        // mode and the caption chosen.
        std::vector<AnsiString> lines;
    } cases[] = {
        {"3.10.2", "3.10.2", "3.10.3", 1700000000, builds, true, false, "Обновление до QIR-5 3.10.3",
         {"1.1.1. Сравнение редакций", "1.1.2. Проверка номера сборки",
          "1.1.3. Выбран режим выполнения: \"Обновление до QIR-5 3.10.3\""}},
        {"3.10.3", "3.10.3", "3.10.3", 1700000100, builds, true, true, "Дополнение QIR-5 3.10.3",
         {"1.1.3. Выбран режим выполнения: \"Дополнение QIR-5 3.10.3\""}},
        {"3.10.1", "3.10.2", "3.10.3", 1700000000, builds, false, false, nullptr,
         {"...Обновление не предназначено для данной редакции QIR-5 3.10.1", "1.1.1. Ошибка"}},
        {"3.1.2.4", "3.1.2.x", "3.1.3", 1700000000, builds, true, false, "Обновление до QIR-5 3.1.3", {}},
        {"3.1.3.5", "3.1.3.5", "3.1.3", 1700000000, builds, false, false, nullptr,
         {"...Обновление не предназначено для данной редакции QIR-5 3.1.3.5"}},
        {"3.10.2.1", "3.10.2.2", "3.10.3", 1700000000, builds, false, false, nullptr, {}},
        {"3.10.3.1", "3.10.3.x", "3.10.3.2", 1700000000, builds, true, true, "Дополнение QIR-5 3.10.3.2", {}},
        {"3.10.2", "3.10.2", "3.11.0", 1700000000, builds, true, false, "Обновление до QIR-5 3.11.0", {}},
        {"3.10.2", "3.10.2", "3.10.1", 1700000000, builds, false, false, nullptr, {}},
        {"3.10.2", "3.10.2", "3.10.3", 2, builds, true, false, "Обновление до QIR-5 3.10.3", {}},
        {"3.10.2", "3.10.2", "3.10.3", 1700000000, {}, false, false, "Обновление до QIR-5 3.10.3",
         {"...Номера сборок не совпадают",
          "...Обновление не предназначено для данной редакции QIR-5 3.10.2 (сб. № 1700000000)", "1.1.2. Ошибка"}},
        {"3.10.3", "3.10.3", "3.10.3", 7, builds, false, true, "Дополнение QIR-5 3.10.3",
         {"...Обновление не предназначено для данной редакции QIR-5 3.10.3 (сб. № 7)"}},
        {"3.x", "3.10.2", "3.10.3", 1700000000, builds, false, false, nullptr,
         {"...Обновление не предназначено для данной редакции QIR-5 3.x", "1.1.1. Ошибка"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.installed << " " << c.source << " " << c.target << " #" << c.build);
        EditionRun run;
        // Going down a level and writing a step makes this step 1.1, so the comparison's own steps
        // are numbered 1.1.1 to 1.1.3, one level below it.
        run.log.log->LogLevelDown();
        run.log.log->AddLogLine("reader", lfStep);
        run.job.InstalledEdition = c.installed;
        run.job.SourceVersion = c.source;
        run.job.TargetVersion = c.target;
        run.job.InstalledBuild = c.build;
        run.job.Builds = c.builds;
        run.job.BuildCount = uint16_t(c.builds.size());
        // The caption that stays when no mode is chosen; a chosen mode replaces it with a text
        // built from the mode, this caption and the target version.
        run.log.log->SetCaption("QIR-5");
        EXPECT_EQ(CompareEditions(run.job), c.result);
        for (const AnsiString& line : c.lines)
            EXPECT_TRUE(run.log.Has(line)) << line;
        if (c.caption) {
            EXPECT_EQ(run.job.SupplementMode, c.supplement);
            EXPECT_EQ(run.job.ModeName, c.supplement ? "Дополнение" : "Обновление");
            EXPECT_EQ(run.log.log->Caption(), c.caption);
        } else {
            EXPECT_EQ(run.job.ModeName, "");
            EXPECT_EQ(run.log.log->Caption(), "QIR-5");
        }
        // Every refusal ends with the error line of the step that failed, such as 1.1.1. Ошибка or
        // 1.1.2. Ошибка; only the last six characters are compared.
        if (!c.result) {
            EXPECT_EQ(run.log.Last().substr(run.log.Last().size() - 6), "Ошибка");
        }
        // The next step is numbered 1.2, so CompareEditions leaves the log's level as it found it,
        // whether it succeeded or failed.
        run.log.log->AddLogLine("next", lfStep);
        EXPECT_EQ(run.log.Last(), "1.2. next");
    }
}

TEST(DetectEdition, ReadsTheLanguageAndTheInstalledVersionFromTheConfigurationFile)
{
    const struct {
        const char* what;
        uint8_t lang;
        AnsiString version;
        int langIF;
        const char* edition;
        std::vector<AnsiString> lines; // after the search and open lines
    } cases[] = {
        {"Russian", 1, "5-3.10.2", 1, "3.10.2",
         {"Язык интерфейса QIR-5: Русский", "1.3. Определение редакции программы QIR-5"}},
        {"any other byte is Russian", 0x7F, "5-3.10.2", 1, "3.10.2", {"Язык интерфейса QIR-5: Русский"}},
        {"Ukrainian", 0, "5-3.10.2", 0, "3.10.2",
         {"Мова інтерфейсу QIR-5: Українська", "1.3. Визначення редакції програми QIR-5"}},
        {"a version of 4 characters", 1, "5-3.", 1, "3.", {}},
        {"a version of all 10 bytes, no terminator", 1, "5-3.10.222", 1, "3.10.222", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        PackageWriter p;
        // The package's language byte: 0 gives Ukrainian, while 1 and 0x7F give Russian, and the
        // choice sets both LangIF and IFaceLang.
        p.Lang = c.lang;
        // The configuration file's version field. The edition is what follows its first two
        // characters, so 5-3.10.2 gives 3.10.2 and the four characters 5-3. give 3.
        p.Version = c.version;
        p.Write(tmp.Path());
        // A byte right behind the version field: it must not join the version.
        AnsiString cfg = ReadBytes(tmp / "CFG\\cfg.qir");
        // With all ten bytes of the field used there is no terminator, so this byte shows whether
        // the reading stops at the field's end.
        cfg[46] = 'Z';
        WriteBytes(tmp / "CFG\\cfg.qir", cfg);

        EditionRun run;
        run.job.ProductDir = tmp.Path();
        EXPECT_TRUE(DetectEdition(run.job));
        EXPECT_EQ(run.job.CfgPath, tmp / "CFG\\cfg.qir");
        EXPECT_EQ(run.job.InstalledEdition, c.edition);
        EXPECT_EQ(LangIF, c.langIF);
        EXPECT_EQ(IFaceLang, c.langIF == 1 ? elg_Rus : elg_Ukr);
        // The global Cfg.Block holds the file's first BlockSize bytes as they are, the planted
        // byte included.
        EXPECT_EQ(memcmp(Cfg.Block, cfg.data(), s_Cfg::BlockSize), 0);
        const auto lines = run.log.Lines();
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "1.1. Поиск файла \"cfg.qir\"");
        EXPECT_EQ(lines[1], "1.2. Открытие \"" + tmp / "CFG\\cfg.qir" + "\"");
        for (const AnsiString& line : c.lines)
            EXPECT_TRUE(run.log.Has(line)) << line;
        // Exactly four lines: the search, the opening, the language and the edition heading, the
        // last two in the chosen language.
        EXPECT_EQ(lines.size(), 4u);
    }
}

TEST(DetectEdition, FailsWithItsLineWhenTheFileIsMissingLockedOrItsVersionTooShort)
{
    const struct {
        const char* what;
        std::function<void(const TempFolder&)> prepare;
        std::function<AnsiString(const TempFolder&)> line;
        AnsiString last;
    } cases[] = {
        {"no configuration folder", [](const TempFolder& t) { DeleteFile(t / "CFG\\cfg.qir"); RemoveDir(t / "CFG"); },
         [](const TempFolder& t) { return "...Папка отсутствует \"" + t / "CFG\""; }, "1.1. Ошибка"},
        {"a hidden configuration folder",
         [](const TempFolder& t) { SetFileAttributesW(ToWide(t / "CFG").c_str(), FILE_ATTRIBUTE_HIDDEN); },
         [](const TempFolder& t) { return "...Папка отсутствует \"" + t / "CFG\""; }, "1.1. Ошибка"},
        {"no configuration file", [](const TempFolder& t) { DeleteFile(t / "CFG\\cfg.qir"); },
         [](const TempFolder& t) { return "...Файл отсутствует \"" + t / "CFG\\cfg.qir\""; }, "1.1. Ошибка"},
        {"a version of 3 characters",
         [](const TempFolder& t) { WriteBytes(t / "CFG\\cfg.qir", PackageCfgBytes(1, "5-3")); },
         [](const TempFolder& t) {
             return "...Файл \"" + t / "CFG\\cfg.qir" + "\" поврежден либо заблокирован сторонним ПО";
         },
         "1.3. Ошибка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        PackageWriter().Write(tmp.Path());
        // Each case spoils a freshly written package in one way. A hidden folder is reported like
        // one that does not exist, and a version of three characters fails at the third step.
        c.prepare(tmp);
        EditionRun run;
        run.job.ProductDir = tmp.Path();
        EXPECT_FALSE(DetectEdition(run.job));
        EXPECT_TRUE(run.log.Has(c.line(tmp))) << c.line(tmp);
        EXPECT_EQ(run.log.Last(), c.last);
        SetFileAttributesW(ToWide(tmp / "CFG").c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    // Held open by another program without sharing: the error's message.
    TempFolder tmp;
    PackageWriter().Write(tmp.Path());
    // The stream holds the file open with no sharing until the test ends. DetectEdition's opening,
    // step 1.2, then fails, and the error is logged while DetectEdition returns false.
    TFileStream held(tmp / "CFG\\cfg.qir", fmOpenReadWrite | fmShareExclusive);
    EditionRun run;
    run.job.ProductDir = tmp.Path();
    EXPECT_FALSE(DetectEdition(run.job));
    const auto lines = run.log.Lines();
    ASSERT_EQ(lines.size(), 4u);
    // Only the fixed start of the line, up to the opening quote, is compared; the exception's own
    // text follows it.
    EXPECT_EQ(lines[2].substr(0, 44), "...Произошел программный сбой (исключение) \"");
    EXPECT_EQ(lines[3], "1.2. Ошибка");
}

TEST(DetectEdition, TakesTheNamesInTheirOnDiskCaseAndOnlyTheBytesTheFileHas)
{
    TempFolder tmp;
    // The folder and the file are named in another case than CFG\cfg.qir, and CfgPath must keep
    // the case found on disk.
    ForceDirectories(tmp / "Cfg");
    // A file that ends inside the block: the rest of Cfg stays as it was.
    AnsiString cfg = PackageCfgBytes(0, "5-3.10.2").substr(0, 100);
    WriteBytes(tmp / "Cfg\\CFG.QIR", cfg);
    // Filling the block first shows that only the 100 bytes the file has are copied into it.
    memset(Cfg.Block, 0xAA, sizeof Cfg.Block);

    EditionRun run;
    run.job.ProductDir = tmp.Path();
    EXPECT_TRUE(DetectEdition(run.job));
    EXPECT_EQ(run.job.CfgPath, tmp / "Cfg\\CFG.QIR");
    EXPECT_EQ(run.job.InstalledEdition, "3.10.2");
    EXPECT_EQ(memcmp(Cfg.Block, cfg.data(), 100), 0);
    EXPECT_EQ(Cfg.Block[100], 0xAA);
    EXPECT_EQ(Cfg.Block[s_Cfg::BlockSize - 1], 0xAA);
}

TEST(ReadInstalledBuild, TakesTheTimeStampOfTheProgramsFileHeader)
{
    TempFolder tmp;
    WriteBytes(tmp / "qir.exe", MainProgramBytes(1700000123));
    // The build is the time stamp from the program's PE file header, read as a number.
    EXPECT_EQ(ReadInstalledBuild(tmp / "qir.exe"), 1700000123u);

    AnsiString farHeader = MainProgramBytes(5);
    farHeader[62] = '\x01'; // e_lfanew behind the end
    // An empty file, a bare MZ, a file cut at 0x88 and one whose header offset lies behind the end
    // each give 0 instead of an error; only the missing file below raises.
    const AnsiString noBuild[] = {"", "MZ", MainProgramBytes(5).substr(0, 0x80 + 8), farHeader};
    for (const AnsiString& bytes : noBuild) {
        WriteBytes(tmp / "short.exe", bytes);
        EXPECT_EQ(ReadInstalledBuild(tmp / "short.exe"), 0u) << bytes.size();
    }
    EXPECT_TRUE(Raised([&] { ReadInstalledBuild(tmp / "missing.exe"); }).has_value());
}
