// Makes the sample package and its update program for the README's run
// command: qir_mksample <program file> <folder>. The folder receives an
// installed package (QIR5\...) and, inside it, the update program: the
// stripped updater with a container appended, as an update is shipped.
#include "ContainerWriter.h"
#include "DiffWriter.h"
#include "PackageWriter.h"
#include "TempFolder.h"
#include "rtl/FileUtils.h"

#include <cstdio>
#include <windows.h>

namespace {

// Builds copies numbered lines, each ending in CR LF; Text("a", 2) gives "a 0\r\na 1\r\n".
AnsiString Text(const char* line, int copies)
{
    AnsiString text;
    for (int i = 0; i < copies; ++i)
        text += AnsiString(line) + " " + std::to_string(i) + "\r\n";
    return text;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: qir_mksample <program file> <folder>\n");
        return 2;
    }
    AnsiString program = ToAnsi(argv[1]);
    // With the final backslash added, folder + "QIR5\\" is a path inside the folder whatever form
    // the argument had.
    const AnsiString folder = WithBackslash(ToAnsi(argv[2]));
    AnsiString package = folder + "QIR5\\";

    const AnsiString oldNorms = Text("Норма расхода, старая редакция", 400);
    const AnsiString newNorms = Text("Норма расхода, новая редакция", 420);
    const AnsiString oldBase = Text("Справочник ресурсов", 3000);
    // The new base is the old one altered in the middle and grown at the end, so the diff item
    // carries both a change and an addition.
    AnsiString newBase = oldBase;
    newBase.replace(1000, 40, "Исправленная запись справочника ресурсов");
    newBase += Text("Новая запись", 50);

    PackageWriter installed;
    installed.Lang = 1;
    installed.Version = "5-3.10.2";
    installed.Build = 1700000000;
    installed.Files = {{"DATA\\norms.dat", oldNorms},
                       {"DB\\resources.qdb", oldBase},
                       {"HELP\\readme.txt", "QIR-5\r\n"}};
    // The installed package is written before the program file is read, so it is already on disk
    // when that read fails below.
    installed.Write(package);

    ContainerWriter container;
    container.Image = ReadBytes(program);
    // An empty image stands for a program file that could not be read, or that is empty; no
    // container is written then.
    if (container.Image.empty()) {
        fprintf(stderr, "qir_mksample: cannot read the program file\n");
        return 1;
    }
    container.SourceVersion = "3.10.2";
    container.TargetVersion = "3.10.2";
    container.Builds = {installed.Build, 1};
    // The diff item is given the old contents, the diff made from old to new, and the new
    // contents.
    container.Items = {
        WholeFileItem("DATA\\NORMS.DAT", newNorms),
        DiffItem(ikBinDiff, "DB\\RESOURCES.QDB", oldBase, MakeDiff(oldBase, newBase).Bytes(), newBase),
        VariantItem("EXE\\TOOLS.DLL", "tools, variant 1", 1),
        VariantItem("EXE\\TOOLS.DLL", "tools, variant 2", 2),
        PlaceholderItem(),
        WholeFileItem("HELP\\NEWS.TXT", "Что нового в этом дополнении\r\n"),
    };
    container.Write(package + "qir_update_3.10.2.exe");
    // On success the container's full path is the only line printed to stdout.
    printf("%s\n", (package + "qir_update_3.10.2.exe").c_str());
    return 0;
}
