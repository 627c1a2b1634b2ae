// The real program started as a user starts it, driven through its windows.
#include "ContainerWriter.h"
#include "PackageWriter.h"
#include "ProcessDriver.h"
#include "TempFolder.h"
#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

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
    AnsiString end;
    ASSERT_TRUE(program.WaitForEnd(&end));
    auto lines = program.LogLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 7), "Запуск ");
    EXPECT_TRUE(end == "Ошибка" || end == "Помилка") << end;
    EXPECT_TRUE(program.Close());
    // The protocol of a run that failed before the target version was known.
    EXPECT_FALSE(ReadBytes(dir / "Протокол_qir_0.0.0.txt").empty());
}
