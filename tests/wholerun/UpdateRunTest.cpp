// Whole successful runs: a supplement that changes the package in place,
// and an update that copies it to a new folder chosen in the destination
// dialog (by keys alone), plain and as a clean installation, with its
// desktop shortcut.
#include "WholeRun.h"
#include "updater/engine/Ucrlnk.h"

TEST(WholeRun, ASupplementFromAFolderInsideThePackageAppliesEveryKindOfEntry)
{
    Bench b("3.10.2", 1, "Обновление\\");
    b.WriteEveryKind();
    auto program = b.Start();
    ASSERT_TRUE(program->Started());
    SeenDialog seen;
    ASSERT_TRUE(program->Answer("Запрос", "Нет", &seen)) << Joined(program->LogLines());
    EXPECT_EQ(seen.Text, "Дополнение успешно завершено.\r\nЖелаете запустить QIR-5 3.10.2?");
    const auto [end, lines] = CloseAtEnd(*program);
    EXPECT_EQ(end, "OK");

    FileTree want = b.Installed();
    ApplyEveryKind(want, "3.10.2");
    want["CFG\\cfg.qir"] = CfgAfter(1, "3.10.2", RunKind::Supplement, b.pkg);
    EXPECT_TRUE(SameTree(b.PackageNow(), want));
    EXPECT_FALSE(FileExists(b.Recovery()));
    EXPECT_FALSE(DirectoryExists(WithoutTrailingBackslash(b.Backup())));
    ExpectProtocol(lines, b.Protocol());
    EXPECT_TRUE(Logged(lines, "Язык интерфейса QIR-5: Русский")) << Joined(lines);
    EXPECT_TRUE(Logged(lines, "Создание " + Q(b.pkg + "INF\\Новое\\"))) << Joined(lines);
    EXPECT_EQ(lines.back(), "Дополнение завершено");
}

TEST(WholeRun, AnUpdateCopiesThePackageToTheFolderChosenInTheDialog)
{
    struct Case {
        const char* name;
        RunKind kind;
        const char* box; // the check box the person ticks
        uint8_t variant = 0;
    };
    const char* const noAutoSave = "Без копирования содержимого папки \"Автосохранение (AutoSave)\"";
    const Case cases[] = {
        {"QIR_full", RunKind::Update, noAutoSave},
        {"QIR_clean", RunKind::CleanUpdate,
         "Без копирования строек и оперативной информации (чистая установка)"},
        // No variant shipped for this installation: its own file must reach the copy.
        {"QIR_variant3", RunKind::Update, noAutoSave, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b("3.10.3", 1, "", c.variant);
        b.WriteEveryKind();
        const AnsiString dest = b.temp.Path() + c.name + "\\";
        // The folder's name stays in ASCII: Wine gives a shortcut's target back
        // through the ANSI code page, which under the C locale has no Cyrillic.
        ShortcutScope link("Ярлык_QIR5_" + UIntToStr(GetCurrentProcessId()) + "_" + c.name);
        auto program = b.Start();
        ASSERT_TRUE(program->Started());

        // The dialog used by keys alone: it opens in the folder list, a
        // folder is chosen with the arrows and opened with Enter, Tab goes
        // on to the check box, the names and the button.
        DestinationDialog dialog = WaitForDestinationDialog(*program, PackageLang(1), "3.10.3");
        ASSERT_TRUE(dialog.Window) << Joined(program->LogLines());
        ASSERT_TRUE(WaitUntil([&] { return dialog.Focus() == dialog.FolderList(); }, 5000));
        ASSERT_TRUE(dialog.OpenByKeys(b.temp.Path()));
        auto edits = dialog.Edits();
        ASSERT_EQ(edits.size(), 2u);
        EXPECT_EQ(WindowTextOf(edits[0]), "QIR5_3103");
        const HWND box = dialog.Button(c.box);
        ASSERT_TRUE(dialog.TabTo(box));
        dialog.Press(VK_SPACE);
        ASSERT_TRUE(WaitUntil([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 5000));
        ASSERT_TRUE(dialog.TabTo(edits[0]));
        ASSERT_TRUE(dialog.TypeKeys(c.name));
        ASSERT_TRUE(dialog.TabTo(edits[1]));
        ASSERT_TRUE(dialog.TypeKeys(link.name));
        ASSERT_TRUE(dialog.TabTo(dialog.Button("Дальше")));
        dialog.Press(VK_RETURN);

        SeenDialog antivirus;
        ASSERT_TRUE(program->Answer("Запрос", "Да", &antivirus)) << Joined(program->LogLines());
        EXPECT_NE(antivirus.Text.find("Создана папка: " + Q(dest)), AnsiString::npos) << antivirus.Text;
        ASSERT_TRUE(program->Answer("Запрос", "Нет")) << Joined(program->LogLines());
        const auto [end, lines] = CloseAtEnd(*program);
        EXPECT_EQ(end, "OK");

        // The installed package stays as it was.
        EXPECT_TRUE(SameTree(b.PackageNow(), b.Installed()));
        EXPECT_FALSE(FileExists(b.Recovery()));
        ExpectProtocol(lines, b.Protocol());

        // The copy: what the options let through, with every entry applied.
        FileTree want = b.Installed();
        want.erase("notes.adm");
        if (c.kind == RunKind::CleanUpdate) {
            want.erase("USER\\Стройка\\obj.dat");
            want.erase("INF\\Empty\\");
        } else {
            want.erase("INF\\AutoSave\\auto.sav"); // the folder is left out with what it holds
        }
        ApplyEveryKind(want, "3.10.3");
        if (c.variant != 0)
            want["EXE\\variant.dll"] = PackageFiles()["EXE\\variant.dll"];
        want["CFG\\cfg.qir"] = CfgAfter(1, "3.10.3", c.kind, dest, c.variant);
        EXPECT_TRUE(SameTree(ReadFileTree(dest), want));

        EXPECT_TRUE(DesktopShortcutExists(link.name));
        EXPECT_EQ(GetDesktopShortcutTarget(link.name), AnsiUpperCase(dest + "EXE\\qir.exe"));
        EXPECT_TRUE(Logged(lines, c.box)) << Joined(lines);
        EXPECT_TRUE(Logged(lines, Q(dest))) << Joined(lines);
        EXPECT_TRUE(Logged(lines, Q(link.name))) << Joined(lines);
        EXPECT_EQ(lines.back(), "Обновление завершено");
    }
}
