// The real program started as a user starts it, driven through its windows.
#include "WholeRun.h"

TEST(WholeRun, AContainerOutsideAPackageFolderEndsWithTheErrorButtonAndAProtocol)
{
    TempFolder dir;
    ContainerWriter container;
    container.Image = ReadBytes(BuiltProgramFile());
    ASSERT_FALSE(container.Image.empty()) << "the program file was not built";
    container.Items = {WholeFileItem("DATA\\A.DAT", "a")};
    container.Write(dir / "update.exe");
    ProcessDriver program(dir / "update.exe", "", dir.Path());
    ASSERT_TRUE(program.Started());
    const auto [end, lines] = CloseAtEnd(program);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 7), "Запуск ");
    EXPECT_TRUE(end == "Ошибка" || end == "Помилка") << end;
    // The protocol of a run that failed before the target version was known.
    EXPECT_FALSE(ReadBytes(dir / "Протокол_qir_0.0.0.txt").empty());
}

namespace {

// Runs the program until its end button and closes it.
RunEnd RunToEnd(const AnsiString& program)
{
    ProcessDriver driver(program, "", ExtractFilePath(program));
    EXPECT_TRUE(driver.Started());
    return CloseAtEnd(driver);
}

} // namespace

// Refused before anything is touched, in the user's language: the package's
// configuration has not been read yet.
TEST(WholeRun, AContainerThatFailsItsSelfCheckOrLiesTooDeepIsRefused)
{
    const bool rus = GetUserDefaultUILanguage() == 0x419;
    const AnsiString name = "qir_update_" + UIntToStr(GetCurrentProcessId()) + ".exe";
    struct Case {
        const char* what;
        const char* folder; // inside the package
        bool broken;
        AnsiString line;
    };
    const Case cases[] = {
        {"self-check", "", true,
         rus ? "Файл \"" + name + "\" поврежден либо заблокирован сторонним ПО"
             : "Файл \"" + name + "\" пошкоджено або заблоковано стороннім ПЗ"},
        {"two folders down", "UPD\\NEW\\", false,
         rus ? "Программа \"" + name + "\" должна выполняться из папки QIR-5"
             : "Програма \"" + name + "\" має виконуватися з папки QIR-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        PackageWriter package;
        package.Write(dir.Path());
        const FileTree before = ReadFileTree(dir.Path());
        ContainerWriter container;
        container.Image = ReadBytes(BuiltProgramFile());
        container.Items = {WholeFileItem("DATA\\A.DAT", "a")};
        if (c.broken)
            container.FileSum = 12345;
        const AnsiString program = dir.Path() + c.folder + name;
        ForceDirectories(ExtractFileDir(program));
        container.Write(program);

        RunEnd run = RunToEnd(program);
        EXPECT_EQ(run.End, rus ? "Ошибка" : "Помилка");
        EXPECT_TRUE(Logged(run.Lines, c.line)) << c.line << "\n" << Joined(run.Lines);
        // Nothing in the package changed; the protocol lies where the program was started.
        FileTree after = ReadFileTree(dir.Path());
        after.erase(AnsiString(c.folder) + name);
        EXPECT_FALSE(ReadBytes(ExtractFilePath(program) + "Протокол_qir_0.0.0.txt").empty());
        after.erase(AnsiString(c.folder) + "Протокол_qir_0.0.0.txt");
        EXPECT_EQ(after, before);
    }
}
