// Whole runs given up by the person at each point that lets them, in both
// interface languages: the program ends with its cancel line and the OK
// button, and the package, the drive and the desktop are as before.
#include "WholeRun.h"
#include "updater/engine/uPrepare.h"

namespace {

// Nothing of the run is left but its protocol.
void ExpectNothingChanged(const Bench& b, const std::vector<AnsiString>& lines)
{
    EXPECT_TRUE(SameTree(b.PackageNow(), b.Installed()));
    EXPECT_FALSE(FileExists(b.Recovery()));
    for (const auto& entry : ReadFileTree(b.temp.Path()))
        EXPECT_EQ(entry.first.substr(0, 4), "pkg\\") << "left beside the package: " << entry.first;
    ExpectProtocol(lines, b.Protocol());
}

} // namespace

// The user's language until the configuration is read, the package's after:
// the destination dialog, its question and the cancel line speak it.
TEST(WholeRunCancel, AtTheDestinationDialogInThePackagesLanguage)
{
    for (uint8_t cfgLang : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(cfgLang));
        const Lang start = StartLang(), pkg = PackageLang(cfgLang);
        Bench b("3.10.3", cfgLang);
        b.WriteEveryKind();
        auto program = b.Start();
        ASSERT_TRUE(program->Started());
        DestinationDialog dialog = WaitForDestinationDialog(*program, pkg, "3.10.3");
        ASSERT_TRUE(dialog.Window) << Joined(program->LogLines());
        ASSERT_TRUE(dialog.Click(pkg.Pick("Отмена", "Вiдмiна")));
        SeenDialog seen;
        ASSERT_TRUE(program->Answer(pkg.Ask(), pkg.Yes(), &seen));
        EXPECT_EQ(seen.Text, pkg.Pick("Отказаться от выполнение программы", "Відмовитися від виконання програми") +
                                 "\r\n" + b.exeName + "?");
        const auto [end, lines] = CloseAtEnd(*program);
        EXPECT_EQ(end, "OK");

        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1].substr(0, start.Pick("...Язык системы: ", "...Мова системи: ").size()),
                  start.Pick("...Язык системы: ", "...Мова системи: "));
        EXPECT_TRUE(Logged(lines, pkg.Pick("Язык интерфейса QIR-5: Русский", "Мова інтерфейсу QIR-5: Українська")))
            << Joined(lines);
        EXPECT_TRUE(Logged(lines, pkg.Cancelled())) << Joined(lines);
        ExpectNothingChanged(b, lines);
    }
}

TEST(WholeRunCancel, AtTheAntivirusQuestionTheNewFolderGoes)
{
    Bench b("3.10.3");
    b.WriteEveryKind();
    auto program = b.Start();
    ASSERT_TRUE(program->Started());
    DestinationDialog dialog = WaitForDestinationDialog(*program, PackageLang(1), "3.10.3");
    ASSERT_TRUE(dialog.Window) << Joined(program->LogLines());
    ASSERT_TRUE(dialog.OpenPath(b.temp.Path()));
    ASSERT_TRUE(dialog.Click("Дальше"));
    const AnsiString dest = b.temp.Path() + "QIR5_3103\\";
    ASSERT_TRUE(program->WaitForDialog("Запрос")) << Joined(program->LogLines());
    // Asked once the folder was made and recorded.
    EXPECT_TRUE(DirectoryExists(dest));
    EXPECT_TRUE(FileExists(b.Recovery()));
    SeenDialog seen;
    ASSERT_TRUE(program->Answer("Запрос", "Нет", &seen));
    EXPECT_NE(seen.Text.find("Создана папка: " + Q(dest)), AnsiString::npos) << seen.Text;
    const auto [end, lines] = CloseAtEnd(*program);
    EXPECT_EQ(end, "OK");
    EXPECT_TRUE(Logged(lines, "Отменено по желанию Пользователя")) << Joined(lines);
    EXPECT_FALSE(DirectoryExists(WithoutTrailingBackslash(dest)));
    ExpectNothingChanged(b, lines);
}

// Tried at once and after 1, 2 and 3 seconds, then asked; each Yes tries
// once more. The question comes before the configuration is read.
TEST(WholeRunCancel, WhileTheMainProgramRunsTheRetriesEndInTheQuestion)
{
    const Lang start = StartLang();
    Bench b("3.10.2");
    b.WriteEveryKind();
    HeldMutex running(b.pkg + "EXE\\qir.exe");
    ASSERT_TRUE(running.handle);
    auto program = b.Start();
    ASSERT_TRUE(program->Started());
    const AnsiString question = start.Pick("Программа \"QIR-5\" еще выполняется.", "Програма \"QIR-5\" ще виконується.");
    SeenDialog seen;
    ASSERT_TRUE(program->Answer(start.Ask(), start.Yes(), &seen, 20000)) << Joined(program->LogLines());
    EXPECT_EQ(seen.Text.substr(0, question.size()), question);
    auto lines = program->LogLines();
    for (const char* retry : {"Повтор через 1 сек.", "Повтор через 2 сек.", "Повтор через 3 сек."})
        EXPECT_TRUE(Logged(lines, retry)) << Joined(lines);
    EXPECT_FALSE(Logged(lines, "Повтор через 4 сек.")) << Joined(lines);

    // Still running: asked again, and this time the person gives up.
    ASSERT_TRUE(program->Answer(start.Ask(), start.No(), nullptr, 10000)) << Joined(program->LogLines());
    const RunEnd ended = CloseAtEnd(*program);
    EXPECT_EQ(ended.End, start.Error());
    lines = ended.Lines;
    EXPECT_TRUE(Logged(lines, start.Pick("Невозможно выполнить обновление, qir.exe уже выполняется",
                                         "Неможливо виконати оновлення, qir.exe вже виконується")))
        << Joined(lines);
    EXPECT_TRUE(SameTree(b.PackageNow(), b.Installed()));
    EXPECT_FALSE(FileExists(b.Recovery()));
}

TEST(WholeRunCancel, AMainProgramClosedAtTheQuestionLetsTheRunGoOn)
{
    const Lang start = StartLang();
    Bench b("3.10.2");
    b.WriteEveryKind();
    HeldMutex running(b.pkg + "EXE\\qir.exe");
    ASSERT_TRUE(running.handle);
    auto program = b.Start();
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(program->WaitForDialog(start.Ask(), 20000)) << Joined(program->LogLines());
    running.Release();
    ASSERT_TRUE(program->Answer(start.Ask(), start.Yes()));
    ASSERT_TRUE(program->Answer("Запрос", "Нет")) << Joined(program->LogLines()); // not started afterwards
    EXPECT_EQ(CloseAtEnd(*program).End, "OK");
    FileTree want = b.Installed();
    ApplyEveryKind(want, "3.10.2");
    want["CFG\\cfg.qir"] = CfgAfter(1, "3.10.2", RunKind::Supplement, b.pkg);
    EXPECT_TRUE(SameTree(b.PackageNow(), want));
}
