/*
 * Drives crash tests of the updater. The samples give the installed files, the container's items
 * and the files expected afterwards; CrashBench builds the package, snapshots and restores the
 * disk (package, new folder, desktop shortcut), runs the program with a StartDriver answering its
 * dialogs, and judges the result. ChangesOfCleanRun, KillBeforeCommit and ProveNextStart work in
 * that order: log a clean run's numbered changes, kill a run at the last change writing the
 * recovery file, then check that the next start completes or rolls back. Each of the three
 * restores a snapshot before it starts the program.
 */
#include "CrashRun.h"

#include "WindowDriver.h"
#include "datafiles/Dnewcopy.h"
#include "updater/engine/Ucrlnk.h"
#include "updater/engine/uRecovery.h"

namespace {

AnsiString Number(size_t n) { return UIntToStr(uint32_t(n)); }

// An empty head always matches; a text shorter than head never does.
bool Begins(const AnsiString& text, const AnsiString& head) { return text.compare(0, head.size(), head) == 0; }
bool Holds(const AnsiString& text, const AnsiString& part) { return text.find(part) != AnsiString::npos; }

// Text lines of a given size that differ from seed to seed.
AnsiString Filler(const AnsiString& seed, size_t size)
{
    AnsiString text;
    // Lines are added until size is reached, then the last one is cut, so the result has exactly
    // size bytes; size 0 gives an empty text.
    for (size_t line = 0; text.size() < size; ++line)
        text += seed + " строка " + Number(line) + " " + AnsiString(line % 50, '.') + "\r\n";
    text.resize(size);
    return text;
}

// A protocol of a start lies in the package, and the copy of an update
// takes it along.
bool IsProtocol(const AnsiString& name, const AnsiString& folder = "")
{
    // The backslash search starts past folder, so only a file directly in it matches, not one
    // inside a subfolder whose name starts with the prefix.
    return Begins(name, folder + "Протокол_qir_") && name.find('\\', folder.size()) == AnsiString::npos;
}

FileTree WithoutProtocols(FileTree files, const AnsiString& folder = "")
{
    // The tree is taken by value, so the caller's copy keeps its protocols.
    std::erase_if(files, [&](const auto& entry) { return IsProtocol(entry.first, folder); });
    return files;
}


AnsiString DesktopFile(const AnsiString& name)
{
    bool failed = true;
    AnsiString folder;
    GetDesktopFolder(failed, folder);
    // Empty when the desktop folder cannot be found; Traces then looks for no shortcut copy.
    return failed ? AnsiString() : folder + name + ".lnk";
}

} // namespace

Sample SmallSample()
{
    Sample s;
    s.Files = {
        {"EXE\\tools.dll", ToolsOld()},
        {"EXE\\variant.dll", "установленный вариант"},
        {"DOC\\readme.txt", "старое описание"},
    };
    // The patched file comes last: the variant's backup puts the lines
    // gathered before it on the disk before it deletes the installed
    // variant, so a patch source listed earlier has its line there early.
    // Listed last, its line reaches the disk only with the backup's last
    // lines, which must be there before the source is set aside.
    s.Items = {
        PlaceholderItem(),
        WholeFileItem("DOC\\readme.txt", "новое описание"),
        WholeFileItem("INF\\Новое\\new.dat", "новый файл"),
        VariantItem("EXE\\variant.dll", "первый вариант", 1),
        VariantItem("EXE\\variant.dll", "второй вариант", 2),
        DiffItem(ikBinDiff, "EXE\\tools.dll", ToolsOld(), MakeDiff(ToolsOld(), ToolsNew()).Bytes(), ToolsNew()),
    };
    // Of the two variants, only the first is expected on disk.
    s.Changed = {
        {"EXE\\tools.dll", ToolsNew()},
        {"DOC\\readme.txt", "новое описание"},
        {"INF\\Новое\\new.dat", "новый файл"},
        {"EXE\\variant.dll", "первый вариант"},
    };
    return s;
}

Sample SectorSample()
{
    Sample s = SmallSample();
    for (char k = '1'; k <= '5'; ++k) {
        // Five added files, each in its own folder, each name 171 characters long (6 + 1 + 1 + 157
        // + 6).
        const AnsiString name = "Folder" + AnsiString(1, k) + "_" + AnsiString(157, 'n') + "\\f.dat";
        const AnsiString bytes = "new file " + AnsiString(1, k);
        s.Items.push_back(WholeFileItem(name, bytes));
        s.Changed[name] = bytes;
    }
    return s;
}

Sample LargeSample()
{
    // 384 KiB, 393216 bytes, per file; 18 files in three folders of six (i / 6).
    constexpr size_t FileSize = 384 << 10;
    Sample s;
    s.Items.push_back(PlaceholderItem());
    for (int i = 0; i < 18; ++i) {
        const AnsiString name = "DATA\\Часть" + Number(size_t(i / 6)) + "\\file" + Number(size_t(i)) + ".dat";
        const AnsiString old = Filler("файл " + Number(size_t(i)), FileSize);
        s.Files[name] = old;
        // i % 3 picks the change: 0 patches the file through a difference (20 bytes replaced
        // mid-file, 4096 appended), 1 replaces it whole, 2 leaves it with no item. With the
        // placeholder and three added files the container holds 16 items.
        if (i % 3 == 0) {
            AnsiString now = old;
            now.replace(FileSize / 2, 20, "исправленная запись ");
            now += Filler("дописано", 4096);
            s.Items.push_back(DiffItem(ikBinDiff, name, old, MakeDiff(old, now).Bytes(), now));
            s.Changed[name] = now;
        } else if (i % 3 == 1) {
            const AnsiString now = Filler("новый " + Number(size_t(i)), FileSize);
            s.Items.push_back(WholeFileItem(name, now));
            s.Changed[name] = now;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const AnsiString name = "NEW\\Папка" + Number(size_t(i)) + "\\added.dat";
        const AnsiString now = Filler("добавлен " + Number(size_t(i)), FileSize);
        s.Items.push_back(WholeFileItem(name, now));
        s.Changed[name] = now;
    }
    return s;
}

AnsiString SecondDrive()
{
    const char* drive = getenv("QIR_SECOND_DRIVE");
    // Empty when QIR_SECOND_DRIVE is unset or empty, otherwise its value with a trailing
    // backslash, ready to prefix a folder name.
    return drive && *drive ? WithBackslash(drive) : AnsiString();
}

CrashBench::CrashBench(RunMode mode, const Sample& sample, const AnsiString& newFolderDrive)
    : Mode(mode),
      B(mode == RunMode::Supplement ? "3.10.2" : "3.10.3", 1, "", 0, sample.Files),
      DestName(ExtractFileName(FileBeside("new"))),
      Dest((newFolderDrive.empty() ? ExtractFilePath(FileBeside("new")) : newFolderDrive) + DestName + "\\"),
      Link("crash_" + UIntToStr(GetCurrentProcessId()))
{
    // A shortcut or new folder left by an earlier bench of these names is removed first, so
    // Pristine does not hold them.
    DeleteDesktopShortcut(Link);
    RemoveTree(Dest);
    B.WriteContainer(B.Container(sample.Items));
    FileTree done = B.Installed();
    for (const auto& [name, bytes] : sample.Changed)
        done[name] = bytes;
    // In a supplement the package itself becomes the update; in an update the package stays as
    // installed and the new folder gets the updated files, each with its own cfg.qir.
    if (Mode == RunMode::Supplement) {
        WantPackage = done;
        WantPackage["CFG\\cfg.qir"] = CfgAfter(1, B.target, RunKind::Supplement, B.pkg);
    } else {
        WantPackage = B.Installed();
        WantDest = done;
        WantDest["CFG\\cfg.qir"] = CfgAfter(1, B.target, RunKind::Update, Dest);
    }
    // Taken last, so Pristine holds the package with its container already written.
    Pristine = Take();
}

AnsiString CrashBench::FileBeside(const AnsiString& name) const
{
    // A sibling of the temp folder: temp "C:\T\abc\" and name "new" give "C:\T\abc_new", outside
    // the tree Take reads into Files.
    const AnsiString folder = WithoutTrailingBackslash(B.temp.Path());
    return ExtractFilePath(folder) + ExtractFileName(folder) + "_" + name;
}

AnsiString CrashBench::LinkFile() const { return DesktopFile(Link); }

CrashBench::~CrashBench()
{
    DeleteDesktopShortcut(Link);
    RemoveTree(Dest);
}

DiskState CrashBench::Take() const
{
    // NewFolder and Shortcut stay unset when absent, so Restore can tell a missing folder or link
    // from an empty one.
    DiskState state;
    state.Files = ReadFileTree(B.temp.Path());
    if (DirectoryExists(WithoutTrailingBackslash(Dest)))
        state.NewFolder = ReadFileTree(Dest);
    const AnsiString link = DesktopFile(Link);
    if (FileExists(link))
        state.Shortcut = ReadBytes(link);
    return state;
}

void CrashBench::Restore(const DiskState& state) const
{
    // The temp tree is rebuilt from nothing, so files a run added vanish; the new folder is made
    // again only if the snapshot had one.
    RemoveTree(B.temp.Path());
    CreateDirectoryW(ToWide(B.temp.Path()).c_str(), nullptr);
    WriteFileTree(B.temp.Path(), state.Files);
    RemoveTree(Dest);
    if (state.NewFolder) {
        CreateDirectoryW(ToWide(Dest).c_str(), nullptr);
        WriteFileTree(Dest, *state.NewFolder);
    }
    const AnsiString link = DesktopFile(Link);
    if (state.Shortcut)
        WriteBytes(link, *state.Shortcut);
    else
        DeleteDesktopShortcut(Link);
}

namespace {

// A top-level window's caption, as the window manager keeps it (no message
// to the busy program).
// Answers the program's dialogs as CrashBench::Start says.
class StartDriver {
public:
    // clock_ is the tick count when the recovery file first appeared (0 until then), answered_ the
    // destination dialog already handled.
    StartDriver(const CrashBench& c, const ProcessDriver& program, bool goOn, StartOutcome& out)
        : c_(c), program_(program), goOn_(goOn), out_(out)
    {
    }

    // Answers the dialog that is shown; false when there is none. Then
    // endButton is the log window's end button, once it is shown.
    bool AnswerShownDialog(HWND& endButton)
    {
        endButton = nullptr;
        // One look at the windows each time: every look is work for the
        // window server that all the suites' programs share.
        for (HWND window : program_.Windows()) {
            const AnsiString caption = CaptionOf(window);
            // "Запрос" is the Russian question box and picks Russian answers; "Запит" is the
            // Ukrainian one.
            if (caption == "Запрос" || caption == "Запит") {
                AnswerQuestion(window, Lang{caption == "Запрос"});
                return true;
            }
            if (caption == "Выбор места для установки обновленной QIR-5 " + c_.B.target) {
                // Once answered, the dialog stays on screen until the
                // question that its cancel asks has been answered too.
                if (window == answered_)
                    continue;
                answered_ = window;
                AnswerDestination(window);
                return true;
            }
            if (caption == "Ошибка!" || caption == "Помилка!") {
                AnswerError(window);
                return true;
            }
            // Reached only for windows that are no known dialog; the last visible button seen is
            // reported, and only when the call returns false.
            for (HWND button : ChildWindowsOfClass(window, L"Button"))
                if (IsWindowVisible(button))
                    endButton = button;
        }
        return false;
    }

    // The work begins with the first change, the recovery file made.
    void StartClockWithWork()
    {
        // Kill times and ChangingMs count from the first poll that finds the recovery file, not
        // from the launch.
        if (!clock_ && FileExists(c_.B.Recovery()))
            clock_ = GetTickCount();
    }

    DWORD Clock() const { return clock_; }

private:
    static void WaitUntilGone(HWND dialog)
    {
        WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 5000);
    }

    void AnswerQuestion(HWND dialog, const Lang& lang)
    {
        Sleep(50); // let it finish laying itself out
        const SeenDialog seen = ReadDialog(dialog);
        // No is the answer unless a case below changes it; the closing question to launch the
        // program keeps No.
        AnsiString button = lang.No();
        if (Begins(seen.Text, lang.Pick("Восстановление завершено успешно", "Відновлення завершено успішно"))) {
            out_.AskedToGoOn = true;
            button = goOn_ ? lang.Yes() : lang.No();
        } else if (Holds(seen.Text, lang.Pick("Создана папка", "Створено папку"))) {
            button = lang.Yes(); // the new folder, and the antivirus warning
        } else if (Holds(seen.Text, lang.Pick("Желаете запустить", "Бажаєте запустити"))) {
            // The time from the first change to this closing question; not set when the clock
            // never started.
            if (clock_)
                out_.ChangingMs = int(GetTickCount() - clock_);
        } else if (Begins(seen.Text, lang.Pick("Отказаться от выполнение", "Відмовитися від виконання"))) {
            button = lang.Yes(); // the destination dialog was cancelled
        } else {
            // Any other question is logged as unexpected and still answered, so the run can go on.
            out_.Unexpected.push_back("question: " + seen.Text);
        }
        if (!ClickButton(dialog, button))
            out_.Unexpected.push_back("no button " + button + " in: " + seen.Text);
        WaitUntilGone(dialog);
    }

    void AnswerDestination(HWND window)
    {
        DestinationDialog dialog{window};
        out_.ChoseFolder = true;
        // Asked with a 5000 timeout so a hung program cannot block the test; an empty list or
        // LB_ERR means it is not filled yet.
        WaitUntil([&] {
            DWORD_PTR count = 0;
            return dialog.FolderList() &&
                   SendMessageTimeoutW(dialog.FolderList(), LB_GETCOUNT, 0, 0, SMTO_NORMAL, 5000, &count) &&
                   count > 0 && count != DWORD_PTR(LB_ERR);
        }, 20000);
        // The button's caption is read without a message: a program busy
        // filling the dialog's lists answers none for a while.
        auto click = [&](const char* caption) {
            // BM_CLICK is posted, not sent, so the test does not wait for the busy program to
            // handle it.
            return WaitUntil([&] {
                for (HWND button : ChildWindowsOfClass(window, L"Button"))
                    if (CaptionOf(button) == caption)
                        return PostMessageW(button, BM_CLICK, 0, 0) != 0;
                return false;
            }, 20000);
        };
        const char* failed = nullptr; // the step that could not be made
        // step keeps the first failing step and returns false from then on, so the && chain stops
        // there.
        auto step = [&](const char* what, bool made) {
            if (!failed && !made)
                failed = what;
            return !failed;
        };
        if (goOn_) {
            auto edits = dialog.Edits();
            // The drive is switched only when the new folder is on another drive than the package,
            // e.g. on SecondDrive.
            const bool otherDrive = toupper(c_.Dest[0]) != toupper(c_.B.pkg[0]);
            // Dropping Dest's trailing backslash makes ExtractFilePath give its parent
            // ("D:\T\abc_new\" opens "D:\T\"); edits[0] and edits[1] are reached only after their
            // count passed.
            step("choosing the drive", !otherDrive || dialog.ChooseDrive(c_.Dest[0])) &&
                step("opening the folder", dialog.OpenPath(ExtractFilePath(c_.Dest.substr(0, c_.Dest.size() - 1)))) &&
                step("finding the two edits", edits.size() == 2) &&
                step("typing the folder's name", dialog.Type(edits[0], c_.DestName)) &&
                step("typing the shortcut's name", dialog.Type(edits[1], c_.Link)) &&
                step("pressing Дальше", click("Дальше"));
        } else {
            step("pressing Отмена", click("Отмена"));
        }
        if (failed)
            out_.Unexpected.push_back(AnsiString("the destination dialog could not be answered: ") + failed);
        // Gone, or waiting under the question whether to give up.
        WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window) || program_.Dialog("Запрос"); }, 5000);
    }

    void AnswerError(HWND dialog)
    {
        Sleep(50);
        const SeenDialog seen = ReadDialog(dialog);
        // Every error box is unexpected; its first button, or "OK" when none was read, closes it.
        out_.Unexpected.push_back("error box: " + seen.Text);
        ClickButton(dialog, seen.Buttons.empty() ? AnsiString("OK") : seen.Buttons.front());
        WaitUntilGone(dialog);
    }

    const CrashBench& c_;
    const ProcessDriver& program_;
    bool goOn_;
    StartOutcome& out_;
    DWORD clock_ = 0;
    HWND answered_ = nullptr; // the destination dialog
};

} // namespace

StartOutcome CrashBench::Start(bool goOn, const EnvironmentVars& variables, int killAfterMs) const
{
    StartOutcome out;
    ProcessDriver program(B.program, "", ExtractFilePath(B.program), variables);
    if (!program.Started()) {
        out.Unexpected.push_back("the program did not start, error " + UIntToStr(uint32_t(program.StartError())));
        return out;
    }
    StartDriver driver(*this, program, goOn, out);
    const DWORD started = GetTickCount();
    // Polls every 40 ms; exit is checked first so an ended program is not driven further.
    for (;; Sleep(40)) {
        if (int code = program.WaitForExit(0); code >= 0) {
            out.ExitCode = code;
            return out;
        }
        // The whole run gets 60000 ms; the log is kept for the failure message.
        if (GetTickCount() - started > 60000) {
            out.Lines = program.LogLines();
            out.Unexpected.push_back("no end after 60 s");
            return out;
        }
        driver.StartClockWithWork();
        // A negative killAfterMs never kills; 0 kills on the first poll that finds the recovery
        // file.
        if (killAfterMs >= 0 && driver.Clock() && int(GetTickCount() - driver.Clock()) >= killAfterMs) {
            program.Kill();
            out.KilledByTest = true;
            out.ExitCode = program.WaitForExit(10000);
            return out;
        }
        HWND endButton = nullptr;
        // After answering, the windows are looked at again before a visible button is taken as the
        // end.
        if (driver.AnswerShownDialog(endButton))
            continue;
        // The end button's caption, e.g. "OK", is the run's result.
        if (endButton) {
            out.End = CaptionOf(endButton);
            out.Lines = program.LogLines();
            if (!program.Close())
                out.Unexpected.push_back("the program did not close");
            out.ExitCode = program.WaitForExit(0);
            return out;
        }
    }
}

std::vector<AnsiString> ChangeLines(const AnsiString& logFile)
{
    std::vector<AnsiString> lines;
    for (const AnsiString& line : FileLines(logFile))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

std::vector<AnsiString> CrashBench::ChangesOfCleanRun() const
{
    // Pristine is restored before and after, so the bench is unchanged for the caller.
    Restore(Pristine);
    const AnsiString log = FileBeside("changes.log");
    DeleteFileW(ToWide(log).c_str());
    StartOutcome run = Start(true, {{"QIR_CHANGE_LOG", log}});
    EXPECT_EQ(run.End, "OK") << Joined(run.Lines);
    EXPECT_TRUE(run.Unexpected.empty()) << Joined(run.Unexpected);
    EXPECT_TRUE(Completed());
    EXPECT_EQ(Traces(), "");
    std::vector<AnsiString> changes = ChangeLines(log);
    DeleteFileW(ToWide(log).c_str());
    Restore(Pristine);
    return changes;
}

AnsiString CrashBench::Traces() const
{
    AnsiString found;
    // Tree names are relative to the temp folder, so the recovery file's path is cut the same way.
    const AnsiString recovery = B.Recovery().substr(B.temp.Path().size());
    for (const auto& entry : ReadFileTree(B.temp.Path())) {
        const AnsiString& name = entry.first;
        if (Holds(name, "$S$") || Holds(name, "$D$"))
            found += "work file " + name + "\n";
        else if (Begins(AnsiUpperCase(name), AnsiUpperCase("pkg\\" + AnsiString(BackupFolderName))))
            found += "backup " + name + "\n";
        else if (AnsiUpperCase(name) == AnsiUpperCase(recovery))
            found += "recovery file " + name + "\n";
        else if (!Begins(name, "pkg\\"))
            found += "beside the package " + name + "\n";
    }
    for (const auto& entry : ReadFileTree(Dest))
        if (Holds(entry.first, "$S$") || Holds(entry.first, "$D$"))
            found += "work file in the new folder " + entry.first + "\n";
    if (!LinkFile().empty() && FileExists(NewCopyOf(LinkFile())))
        found += "the shortcut's new copy\n";
    return found;
}

testing::AssertionResult CrashBench::RolledBack() const
{
    // Rolled back: the package as installed, and neither the new folder nor the shortcut left.
    testing::AssertionResult same = SameTree(B.PackageNow(), B.Installed());
    if (!same)
        return same;
    if (DirectoryExists(WithoutTrailingBackslash(Dest)))
        return testing::AssertionFailure() << "the new folder is still there";
    if (DesktopShortcutExists(Link))
        return testing::AssertionFailure() << "the shortcut is still there";
    return testing::AssertionSuccess();
}

testing::AssertionResult CrashBench::Completed() const
{
    testing::AssertionResult package = SameTree(B.PackageNow(), WantPackage);
    if (!package)
        return package << "(the package)";
    // Protocols in the new folder's root are ignored; the shortcut's target comes back
    // upper-cased, so the expected path is too.
    if (Mode == RunMode::Update) {
        testing::AssertionResult dest = SameTree(WithoutProtocols(ReadFileTree(Dest)), WantDest);
        if (!dest)
            return dest << "(the new folder)";
        if (GetDesktopShortcutTarget(Link) != AnsiUpperCase(Dest + "EXE\\qir.exe"))
            return testing::AssertionFailure() << "no shortcut to the new folder";
    }
    return testing::AssertionSuccess();
}

void KillBeforeCommit(const CrashBench& c, DiskState& broken)
{
    const std::vector<AnsiString> run = c.ChangesOfCleanRun();
    // The last change that puts lines into the recovery file: a write to
    // it, or a new file with the lines put in its place.
    size_t commit = 0;
    // commit is the 1-based number of the last change that writes the recovery file or renames a
    // file onto it; if changes 4 and 9 do, the run is killed at 9 and must leave no commit.
    for (size_t i = 0; i < run.size(); ++i) {
        const AnsiString n = UIntToStr(uint32_t(i + 1));
        const AnsiString into = " -> " + c.B.Recovery();
        if (run[i] == n + " write " + c.B.Recovery() ||
            (Begins(run[i], n + " rename-through ") && run[i].size() > into.size() &&
             run[i].compare(run[i].size() - into.size(), into.size(), into) == 0))
            commit = i + 1;
    }
    ASSERT_GT(commit, 0u) << Joined(run);
    c.Restore(c.Pristine);
    // Started from Pristine like the clean run, so the change numbers line up.
    const StartOutcome failed = c.Start(true, {{"QIR_KILL_AT_CHANGE", UIntToStr(uint32_t(commit))}});
    ASSERT_TRUE(failed.KilledAtChange());
    broken = c.Take();
    ASSERT_FALSE(CommittedIn(c, broken));
}

bool CommittedIn(const CrashBench& c, const DiskState& state)
{
    // No recovery file means no commit; otherwise a line that is exactly "C" marks it.
    auto it = state.Files.find(c.B.Recovery().substr(c.B.temp.Path().size()));
    if (it == state.Files.end())
        return false;
    TStringList lines;
    lines.SetText(it->second);
    for (int i = 0; i < lines.Count(); ++i)
        if (lines[i] == "C")
            return true;
    return false;
}

void ProveNextStart(const CrashBench& c, const DiskState& broken, bool finished)
{
    c.Restore(broken);
    if (c.Traces().empty()) {
        // Ended before its first change, or after its last one (at the
        // closing question): either nothing happened or everything did.
        if (finished || WithoutProtocols(broken.Files, "pkg\\") != WithoutProtocols(c.Pristine.Files, "pkg\\") ||
            broken.NewFolder) {
            EXPECT_TRUE(c.Completed()) << (finished ? "finished" : "changed, with nothing to undo it");
            return;
        }
    }
    // A finished run, or one whose recovery file has a "C" line, has committed, so its next start
    // must complete even when told to stop.
    const bool committed = finished || CommittedIn(c, broken);
    // Each answer starts from the same broken state, stopping first.
    for (bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "going on" : "stopping");
        c.Restore(broken);
        const StartOutcome next = c.Start(goOn);
        EXPECT_TRUE(next.Unexpected.empty()) << Joined(next.Unexpected) << Joined(next.Lines);
        EXPECT_EQ(next.End, "OK") << Joined(next.Lines);
        EXPECT_EQ(c.Traces(), "") << Joined(next.Lines);
        const bool asked = next.AskedToGoOn || next.ChoseFolder;
        // Going on, a committed run, or a start that asked nothing must complete; only a start
        // that asked and was told to stop must roll back.
        if (goOn || committed || !asked)
            EXPECT_TRUE(c.Completed()) << Joined(next.Lines);
        else
            EXPECT_TRUE(c.RolledBack()) << Joined(next.Lines);
        // A start that asked nothing ran the whole update: going on does the same.
        if (!asked)
            break;
    }
}
