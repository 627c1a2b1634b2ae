#pragma once
// Whole runs of the real program: an installed package with an update
// program (the program file with a container appended) in it, the program
// started as its own process and answered as a person would, and what the
// package, the new folder, the desktop and the log hold afterwards.
#include "ContainerWriter.h"
#include "DataFileBytes.h"
#include "DbFileWriter.h"
#include "DiffWriter.h"
#include "FileTree.h"
#include "PackageWriter.h"
#include "ProcessDriver.h"
#include "TempFolder.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "updater/engine/Ucrlnk.h"
#include "updater/engine/Uroutines.h"
#include "updater/engine/uPrepare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// The language of a stretch of the run: the user's until the package's
// configuration is read, the package's from then on.
struct Lang {
    bool Rus = true;
    AnsiString Pick(const char* rus, const char* ukr) const { return Rus ? rus : ukr; }
    AnsiString Ask() const { return Pick("Запрос", "Запит"); }
    AnsiString Yes() const { return Pick("Да", "Так"); }
    AnsiString No() const { return Pick("Нет", "Ні"); }
    AnsiString Error() const { return Pick("Ошибка", "Помилка"); }
    AnsiString Cancelled() const
    {
        return Pick("Отменено по желанию Пользователя", "Скасовано за бажанням Користувача");
    }
};

// The program asks the same question of the same locale as this process.
inline Lang StartLang() { return {GetUserDefaultUILanguage() == 0x419}; }
inline Lang PackageLang(uint8_t cfgLang) { return {cfgLang != 0}; }

inline AnsiString Q(const AnsiString& s) { return "\"" + s + "\""; }

// A shown line ends with the text (step lines carry their number in front).
inline bool Logged(const std::vector<AnsiString>& lines, const AnsiString& text)
{
    for (const AnsiString& line : lines)
        if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
            return true;
    return false;
}

inline AnsiString Joined(const std::vector<AnsiString>& lines)
{
    AnsiString all;
    for (const AnsiString& line : lines)
        all += line + "\n";
    return all;
}

// What a run showed at its end: the end button's caption and the log.
struct RunEnd {
    AnsiString End;
    std::vector<AnsiString> Lines;
};

// Waits for the end button, reads it and the log, and closes the program
// with it.
inline RunEnd CloseAtEnd(ProcessDriver& program)
{
    RunEnd run;
    EXPECT_TRUE(program.WaitForEnd(&run.End)) << "no end button";
    run.Lines = program.LogLines();
    EXPECT_TRUE(program.Close());
    return run;
}

// The protocol holds every line shown before the line that reports it saved.
inline void ExpectProtocol(const std::vector<AnsiString>& lines, const AnsiString& protocol)
{
    AnsiString want;
    bool reported = false;
    for (const AnsiString& line : lines) {
        if (line.find(Q(protocol)) != AnsiString::npos) {
            reported = true;
            break;
        }
        want += line + "\r\n";
    }
    EXPECT_TRUE(reported) << Joined(lines);
    EXPECT_EQ(ReadBytes(protocol), want);
}

// Trees compared byte for byte; a failure names the entries, not their bytes.
inline testing::AssertionResult SameTree(const FileTree& got, const FileTree& want)
{
    AnsiString diff;
    for (const auto& [name, bytes] : want) {
        auto it = got.find(name);
        if (it == got.end())
            diff += "missing " + name + "\n";
        else if (it->second != bytes)
            diff += "differs " + name + "\n";
    }
    for (const auto& entry : got)
        if (want.count(entry.first) == 0)
            diff += "extra " + entry.first + "\n";
    if (diff.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << diff;
}

// ---- the package and its update --------------------------------------------

inline const uint32_t InstalledBuild = 1700000000;

inline AnsiString Db(const AnsiString& version, uint32_t files = 3)
{
    DbFile d;
    d.Version = version;
    d.FileCount = files;
    return d.Bytes();
}

inline AnsiString ToolsOld() { return AnsiString(3000, 't') + "старая библиотека " + AnsiString(500, 'x'); }
inline AnsiString ToolsNew() { return "начало " + AnsiString(2000, 't') + "новая библиотека " + AnsiString(600, 'x'); }

// The package's files besides its configuration and main program: files the
// entries change, files only copied, a file and folders that an update's
// copy leaves out by its options.
inline FileTree PackageFiles()
{
    return {
        {"EXE\\tools.dll", ToolsOld()},
        {"EXE\\variant.dll", "установленный вариант"},
        {"INF\\Base\\base.qdb", Db("3.10.1")},
        {"DOC\\readme.txt", "старое описание"},
        {"INF\\AutoSave\\auto.sav", "автосохранение"},
        {"USER\\Стройка\\obj.dat", "стройка пользователя"},
        {"INF\\Empty\\", ""},
        {"notes.adm", "служебный файл"},
    };
}

// One of every acting kind and a placeholder; the database difference is
// made against the copy whose header holds the container's source version.
inline std::vector<ContainerItem> EveryKind(const AnsiString& source, const AnsiString& target)
{
    const AnsiString dbNew = Db(target, 4);
    return {
        PlaceholderItem(),
        DiffItem(ikBinDiff, "EXE\\tools.dll", ToolsOld(), MakeDiff(ToolsOld(), ToolsNew()).Bytes(), ToolsNew()),
        DiffItem(ikDbDiff, "INF\\Base\\base.qdb", Db(source), MakeDiff(Db(source), dbNew).Bytes(), dbNew),
        WholeFileItem("DOC\\readme.txt", "новое описание"),
        WholeFileItem("INF\\Новое\\new.dat", "новый файл"),
        VariantItem("EXE\\variant.dll", "первый вариант", 1),
        VariantItem("EXE\\variant.dll", "второй вариант", 2),
    };
}

// What EveryKind makes of the files (of variant 1).
inline void ApplyEveryKind(FileTree& tree, const AnsiString& target)
{
    tree["EXE\\tools.dll"] = ToolsNew();
    tree["INF\\Base\\base.qdb"] = Db(target, 4);
    tree["DOC\\readme.txt"] = "новое описание";
    tree["INF\\Новое\\new.dat"] = "новый файл";
    tree["EXE\\variant.dll"] = "первый вариант";
}

enum class RunKind { Supplement, Update, CleanUpdate };

// The configuration file a run leaves: the previous version kept, the
// target version and the run's marks stored, the folder recorded.
inline AnsiString CfgAfter(uint8_t lang, const AnsiString& target, RunKind kind, const AnsiString& folder,
                           uint8_t variant = 0)
{
    const AnsiString block = PackageCfgBytes(lang, "5-3.10.2", variant).substr(0, 1492);
    AnsiString want = block;
    want.replace(6, 10, block.substr(36, 10));
    want[18] = 0;
    want[19] = 0; // never kept from a record read from the file
    want.replace(38, target.size() + 1, target + AnsiString(1, '\0'));
    uint32_t options = kind == RunKind::Supplement ? 0x400u : 0x30088400u;
    if (kind == RunKind::CleanUpdate)
        options |= 0x01000000u;
    want.replace(0, 4, LeBytes(options, 4));
    if (kind != RunKind::Supplement) {
        want[126] = char(want[126] | 0x04);
        want[137] = char(want[137] | 0x88);
        want.replace(224, 4, LeBytes(316, 4));
    }
    if (kind == RunKind::CleanUpdate)
        for (int i = 0; i < 5; ++i)
            want.replace(161 + 4 * i, 4, LeBytes(1, 4));
    want.replace(183, 4, LeBytes(24, 4));
    return CfgFileBytes(want, {"", "", "", "", "", "", "", "", folder, ""});
}

// A package in a temporary folder and an update program for it.
struct Bench {
    TempFolder temp;
    AnsiString pkg = temp / "pkg\\";
    uint8_t lang = 1;
    uint8_t variant = 0; // the installation's variant less one
    // Named after this process: the program's own mutex is named after it,
    // and the suites of both locales run at the same time.
    AnsiString exeName = "qir_update_" + UIntToStr(GetCurrentProcessId()) + ".exe";
    AnsiString program; // full path of the update program
    AnsiString source = "3.10.2", target;

    FileTree files; // the package's files besides its configuration and main program

    explicit Bench(const AnsiString& targetVersion, uint8_t packageLang = 1, const AnsiString& subfolder = "",
                   uint8_t packageVariant = 0, FileTree packageFiles = PackageFiles())
        : lang(packageLang), variant(packageVariant), target(targetVersion), files(std::move(packageFiles))
    {
        PackageWriter p;
        p.Lang = lang;
        p.Variant = variant;
        p.Build = InstalledBuild;
        for (const auto& [name, bytes] : files)
            if (name.back() != '\\')
                p.Files.emplace_back(name, bytes);
        p.Write(pkg);
        for (const auto& entry : files)
            if (entry.first.back() == '\\')
                ForceDirectories(pkg + entry.first);
        program = pkg + subfolder + exeName;
    }

    FileTree Installed() const
    {
        FileTree t = files;
        t["CFG\\cfg.qir"] = PackageCfgBytes(lang, "5-3.10.2", variant);
        t["EXE\\qir.exe"] = MainProgramBytes(InstalledBuild);
        return t;
    }

    ContainerWriter Container(std::vector<ContainerItem> items) const
    {
        ContainerWriter c;
        c.Image = ReadBytes(BuiltProgramFile());
        c.SourceVersion = source;
        c.TargetVersion = target;
        c.Builds = {InstalledBuild, 1};
        c.Items = std::move(items);
        return c;
    }
    void WriteContainer(const ContainerWriter& c) const
    {
        ForceDirectories(ExtractFileDir(program));
        c.Write(program);
    }
    void WriteEveryKind() const { WriteContainer(Container(EveryKind(source, target))); }

    std::unique_ptr<ProcessDriver> Start() const
    {
        return std::make_unique<ProcessDriver>(program, "", ExtractFilePath(program));
    }

    AnsiString Protocol() const { return pkg + "Протокол_qir_" + target + ".txt"; }
    AnsiString Recovery() const { return pkg + "qir_" + target + ".txt"; }
    AnsiString Backup() const { return pkg + "~BACKUP.~UP\\"; }

    // The package folder without the update program and the protocols (a
    // run that fails before it knows the target version names its own).
    FileTree PackageNow() const
    {
        FileTree t = ReadFileTree(pkg);
        t.erase(program.substr(pkg.size()));
        t.erase(Protocol().substr(pkg.size()));
        t.erase("Протокол_qir_0.0.0.txt");
        return t;
    }
};

// Lines of the recovery file.
inline std::vector<AnsiString> FileLines(const AnsiString& file)
{
    TStringList list;
    list.SetText(ReadBytes(file));
    std::vector<AnsiString> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list[i]);
    return lines;
}

// The package's main program holds its mutex while it runs.
struct HeldMutex {
    HANDLE handle;
    explicit HeldMutex(const AnsiString& mainExe)
        : handle(CreateMutexW(nullptr, TRUE, ToWide(ProductMutexName(mainExe)).c_str()))
    {
    }
    void Release()
    {
        if (handle) {
            ReleaseMutex(handle);
            CloseHandle(handle);
            handle = nullptr;
        }
    }
    ~HeldMutex() { Release(); }
};

// A desktop shortcut an update run makes, gone before and after the test:
// every suite's runs share one desktop.
struct ShortcutScope {
    AnsiString name;
    explicit ShortcutScope(AnsiString n) : name(std::move(n)) { DeleteDesktopShortcut(name); }
    ~ShortcutScope() { DeleteDesktopShortcut(name); }
};

// ---- the destination dialog, used through its controls -----------------

struct DestinationDialog {
    HWND Window = nullptr;

    HWND FolderList() const
    {
        auto lists = ChildWindowsOfClass(Window, L"ListBox");
        return lists.empty() ? nullptr : lists.front();
    }
    // The name edits left to right: the new folder's, the shortcut's.
    std::vector<HWND> Edits() const
    {
        auto edits = ChildWindowsOfClass(Window, L"Edit");
        std::sort(edits.begin(), edits.end(), [](HWND a, HWND b) {
            RECT ra, rb;
            GetWindowRect(a, &ra);
            GetWindowRect(b, &rb);
            return ra.left < rb.left;
        });
        return edits;
    }
    HWND Button(const AnsiString& caption) const
    {
        for (HWND b : ChildWindowsOfClass(Window, L"Button"))
            if (WindowTextOf(b) == caption)
                return b;
        return nullptr;
    }
    // The label under the lists shows the chosen folder (its front may be
    // shortened, never its end).
    bool Shows(const AnsiString& folder) const
    {
        const AnsiString want = AnsiUpperCase(WithoutTrailingBackslash(folder));
        for (HWND s : ChildWindowsOfClass(Window, L"Static")) {
            const AnsiString text = AnsiUpperCase(WindowTextOf(s));
            const AnsiString tail = want.substr(want.rfind('\\'));
            if (text == want || (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0))
                return true;
        }
        return false;
    }
    // Double-clicks the folder's item in the list and waits until it is open.
    bool Open(const AnsiString& parent, const AnsiString& name) const
    {
        HWND list = FolderList();
        int index = -1;
        if (!WaitUntil([&] {
                index = int(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(ToWide(name).c_str())));
                return index >= 0;
            }, 10000))
            return false;
        SendMessageW(list, LB_SETTOPINDEX, WPARAM(index), 0);
        RECT item{};
        SendMessageW(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&item));
        const LPARAM at = MAKELPARAM(item.left + 40, (item.top + item.bottom) / 2);
        for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
            PostMessageW(list, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
        return WaitUntil([&] { return Shows(parent + name); }, 10000);
    }
    // Chooses the drive as a person does, its letter typed on the closed
    // drive list, and waits until the dialog shows the drive's root.
    bool ChooseDrive(char letter) const
    {
        auto combos = ChildWindowsOfClass(Window, L"ComboBox");
        if (combos.empty())
            return false;
        const AnsiString root = AnsiString(1, char(toupper(letter))) + ":";
        auto shown = [&] {
            for (HWND s : ChildWindowsOfClass(Window, L"Static"))
                if (AnsiUpperCase(WindowTextOf(s)).compare(0, 2, root) == 0)
                    return true;
            return false;
        };
        // A letter typed while a busy dialog still fills its list can be
        // lost: it is typed again until the drive shows.
        for (int tries = 0; tries < 20; ++tries) {
            PostMessageW(combos.front(), WM_CHAR, WPARAM(tolower(letter)), 1);
            if (WaitUntil(shown, 1000))
                return true;
        }
        return false;
    }
    // Opens the folder from the root of its drive, where the dialog starts.
    bool OpenPath(const AnsiString& folder) const
    {
        const AnsiString path = WithoutTrailingBackslash(folder);
        AnsiString parent = path.substr(0, 3); // "C:\"
        size_t from = 3;
        while (from < path.size()) {
            size_t to = path.find('\\', from);
            if (to == AnsiString::npos)
                to = path.size();
            const AnsiString name = path.substr(from, to - from);
            if (!Open(parent, name))
                return false;
            parent += name + "\\";
            from = to + 1;
        }
        return true;
    }
    // Types the text over the edit's whole text, key by key.
    bool Type(HWND edit, const AnsiString& text) const
    {
        SendMessageW(edit, EM_SETSEL, 0, -1);
        PostMessageW(edit, WM_CHAR, VK_BACK, 1);
        for (wchar_t c : ToWide(text))
            PostMessageW(edit, WM_CHAR, WPARAM(c), 1);
        return WaitUntil([&] { return WindowTextOf(edit) == text; }, 5000);
    }
    bool Tick(const AnsiString& caption) const
    {
        HWND box = Button(caption);
        if (!box)
            return false;
        PostMessageW(box, BM_CLICK, 0, 0);
        return WaitUntil([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 5000);
    }
    bool Click(const AnsiString& caption) const
    {
        HWND button = Button(caption);
        if (!button)
            return false;
        PostMessageW(button, BM_CLICK, 0, 0);
        return true;
    }

    // ---- the same by keys alone, as a person who has no mouse ----

    // The dialog's control that has the keyboard.
    HWND Focus() const
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(Window, nullptr), &info);
        return info.hwndFocus;
    }
    // A key down and up for the focused control.
    void Press(WORD vk) const
    {
        const HWND focus = Focus();
        PostMessageW(focus, WM_KEYDOWN, vk, 1);
        PostMessageW(focus, WM_KEYUP, vk, 0xC0000001);
    }
    // Tab until the control has the keyboard (at most once round the dialog).
    bool TabTo(HWND control) const
    {
        for (int presses = 0; presses < 12 && Focus() != control; ++presses) {
            const HWND from = Focus();
            Press(VK_TAB);
            if (!WaitUntil([&] { return Focus() != from; }, 5000))
                return false;
        }
        return Focus() == control;
    }
    // From the folder list at the root of the folder's drive: each folder
    // of the path chosen with the arrows and opened with Enter.
    bool OpenByKeys(const AnsiString& folder) const
    {
        const HWND list = FolderList();
        if (Focus() != list)
            return false;
        const AnsiString path = WithoutTrailingBackslash(folder);
        AnsiString parent = path.substr(0, 3);
        for (size_t from = 3; from < path.size();) {
            const size_t to = std::min(path.find('\\', from), path.size());
            const AnsiString name = path.substr(from, to - from);
            const int index = int(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(ToWide(name).c_str())));
            if (index < 0)
                return false;
            for (int at; (at = int(SendMessageW(list, LB_GETCURSEL, 0, 0))) != index;) {
                Press(at < index ? VK_DOWN : VK_UP);
                if (!WaitUntil([&] { return int(SendMessageW(list, LB_GETCURSEL, 0, 0)) != at; }, 5000))
                    return false;
            }
            Press(VK_RETURN);
            if (!WaitUntil([&] { return Shows(parent + name); }, 10000))
                return false;
            parent += name + "\\";
            from = to + 1;
        }
        return true;
    }
    // Types the text into the focused edit (Tab has selected what it held).
    bool TypeKeys(const AnsiString& text) const
    {
        const HWND edit = Focus();
        for (wchar_t c : ToWide(text))
            PostMessageW(edit, WM_CHAR, WPARAM(c), 1);
        return WaitUntil([&] { return WindowTextOf(edit) == text; }, 5000);
    }
};

// Waits for the dialog of an update to the target version, in the
// package's language, with its lists filled.
inline DestinationDialog WaitForDestinationDialog(const ProcessDriver& program, const Lang& lang,
                                                  const AnsiString& target)
{
    DestinationDialog d;
    d.Window = program.WaitForDialog(
        lang.Pick("Выбор места для установки обновленной QIR-5 ", "Вибір місця для встановлення оновленої QIR-5 ") +
        target);
    if (d.Window)
        WaitUntil([&] { return d.FolderList() && SendMessageW(d.FolderList(), LB_GETCOUNT, 0, 0) > 0; }, 10000);
    return d;
}
