// A supplement that fails half-way (a file it must replace is held open by
// another program), then the next start: the package is put back byte for
// byte before the person is asked whether to go on, and either answer ends
// the way it says.
#include "HeldOpen.h"
#include "WholeRun.h"

TEST(WholeRunRecovery, TheNextStartPutsThePackageBackAndAsksWhetherToGoOn)
{
    const Lang start = StartLang();
    for (bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "go on" : "stop");
        Bench b("3.10.2");
        b.WriteEveryKind();
        {
            // Kept open for reading by a program that lets nobody write it.
            HeldOpen held(b.pkg + "DOC\\readme.txt", FILE_SHARE_READ);
            ASSERT_TRUE(held.Held());
            auto program = b.Start();
            ASSERT_TRUE(program->Started());
            SeenDialog seen;
            ASSERT_TRUE(program->Answer("Ошибка!", "OK", &seen)) << Joined(program->LogLines());
            EXPECT_NE(seen.Text.find("завершено с ошибкой"), AnsiString::npos) << seen.Text;
            const auto [end, lines] = CloseAtEnd(*program);
            EXPECT_EQ(end, "Ошибка");
            EXPECT_TRUE(Logged(lines, "Порция данных в обработке: DOC\\readme.txt")) << Joined(lines);
            ExpectProtocol(lines, b.Protocol());
            // Changed half-way, with what undoes it on the disk.
            EXPECT_EQ(ReadBytes(b.pkg + "EXE\\tools.dll"), ToolsNew());
            EXPECT_TRUE(DirectoryExists(WithoutTrailingBackslash(b.Backup())));
            const auto recovery = FileLines(b.Recovery());
            ASSERT_FALSE(recovery.empty());
            EXPECT_EQ(recovery.front(), "BF" + b.pkg + "CFG\\cfg.qir|" + b.Backup() + "CFG\\cfg.qir");
            EXPECT_NE(recovery.back(), "C");
        }

        auto program = b.Start();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->WaitForDialog(start.Ask())) << Joined(program->LogLines());
        // Asked only once the package is whole again and the run's traces are gone.
        EXPECT_TRUE(SameTree(b.PackageNow(), b.Installed()));
        EXPECT_FALSE(FileExists(b.Recovery()));
        SeenDialog seen;
        ASSERT_TRUE(program->Answer(start.Ask(), goOn ? start.Yes() : start.No(), &seen));
        EXPECT_EQ(seen.Text, start.Pick("Восстановление завершено успешно.\r\nПродолжить выполнение программы "
                                        "(\"Да\")/Отменить (\"Нет\")",
                                        "Відновлення завершено успішно.\r\nПродовжити виконання програми "
                                        "(\"Так\")/Скасувати (\"Ні\")"));
        if (goOn) {
            ASSERT_TRUE(program->Answer("Запрос", "Нет")) << Joined(program->LogLines());
        }
        const auto [end, lines] = CloseAtEnd(*program);
        EXPECT_EQ(end, "OK");
        EXPECT_TRUE(Logged(lines, start.Pick("Выполнение очистки и восстановления после неудачного запуска",
                                             "Виконання очищення та відновлення після невдалого запуску")))
            << Joined(lines);
        EXPECT_FALSE(FileExists(b.Recovery()));
        EXPECT_FALSE(DirectoryExists(WithoutTrailingBackslash(b.Backup())));
        ExpectProtocol(lines, b.Protocol());
        if (goOn) {
            FileTree want = b.Installed();
            ApplyEveryKind(want, "3.10.2");
            want["CFG\\cfg.qir"] = CfgAfter(1, "3.10.2", RunKind::Supplement, b.pkg);
            EXPECT_TRUE(SameTree(b.PackageNow(), want));
            EXPECT_EQ(lines.back(), "Дополнение завершено");
        } else {
            EXPECT_TRUE(SameTree(b.PackageNow(), b.Installed()));
            EXPECT_TRUE(Logged(lines, start.Cancelled())) << Joined(lines);
        }
    }
}
