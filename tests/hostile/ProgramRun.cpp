/*
 * Runs the built updater as a separate process inside a sandbox folder at the root of the system
 * drive, answers its dialogs as a person would, and judges how the run ended. RunProgram starts
 * the process and polls it for the end button, its exit or a timeout, answering questions, error
 * boxes and the destination dialog on the way, then collects the log lines. FailedCleanly and
 * SucceededCleanly compare the sandbox's files with the snapshot the Sandbox took when it was
 * made, leaving out the run's protocols, its recovery file and the new folder. After a run that
 * changed something, FailedCleanly starts the program again through NextStartPutsBack to check the
 * replay. RunJobs spreads the cases over JobsAtOnce threads, each case with a Sandbox of its own,
 * and ExpectAllGood turns the reports into test expectations.
 */
#include "ProgramRun.h"

#include "ProcessDriver.h"
#include "WholeRun.h"
#include "rtl/DirectoryWalk.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "updater/engine/Ucrlnk.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace hostile {

namespace {

// Ninety seconds per run before RunProgram calls it a hang, counted from the start, so answering
// dialogs and typing in the destination dialog count toward it.
const int RunTimeoutMs = 90000;

// rfind from position 0 can only match at the very start, so this is a prefix test without
// searching the whole text.
bool StartsWith(const AnsiString& text, const AnsiString& head) { return text.rfind(head, 0) == 0; }
bool Contains(const AnsiString& text, const AnsiString& part) { return text.find(part) != AnsiString::npos; }

// Each log line is indented with "  | " so a failure message sets the run's log apart from the
// test's own words.
AnsiString Dump(const std::vector<AnsiString>& lines)
{
    AnsiString s;
    for (const AnsiString& l : lines)
        s += "  | " + l + "\n";
    return s;
}

// Line breaks in a dialog's text become " / ", so each dialog takes one line of the report.
AnsiString DumpDialogs(const std::vector<SeenDialog>& dialogs)
{
    AnsiString s;
    for (const SeenDialog& d : dialogs)
        s += "  [" + d.Caption + "] " + StringReplaceAll(d.Text, "\r\n", " / ") + "\n";
    return s;
}

bool HasButton(const SeenDialog& d, const AnsiString& caption)
{
    return std::find(d.Buttons.begin(), d.Buttons.end(), caption) != d.Buttons.end();
}

// The button a person presses at a question of the run, by what it asks;
// empty for a question nobody expects.
AnsiString AnswerTo(const SeenDialog& q, const Answers& answers)
{
    // The button captions are read from the dialog itself, so one answer works in either locale:
    // the Russian caption if the dialog has it, otherwise the Ukrainian.
    const AnsiString yes = HasButton(q, "Да") ? "Да" : "Так";
    const AnsiString no = HasButton(q, "Нет") ? "Нет" : "Ні";
    const AnsiString& t = q.Text;
    if (Contains(t, "Создана папка: ") || Contains(t, "Створено папку: "))
        return yes; // the folders are kept out of the antivirus checks
    if (Contains(t, "успешно завершено.") || Contains(t, "успішно завершено."))
        return no; // the updated package is not started
    if (StartsWith(t, "Восстановление завершено успешно.") || StartsWith(t, "Відновлення завершено успішно."))
        return answers.GoOnAfterRecovery ? yes : no;
    if (StartsWith(t, "Отказаться от выполнение программы") || StartsWith(t, "Відмовитися від виконання програми"))
        return yes;
    // An empty answer makes RunProgram record the dialog as unexpected and press its last button.
    return {};
}

bool IsDestinationDialog(const AnsiString& caption)
{
    return StartsWith(caption, "Выбор места для установки обновленной QIR-5 ") ||
           StartsWith(caption, "Вибір місця для встановлення оновленої QIR-5 ");
}

bool IsQuestion(const AnsiString& caption) { return caption == "Запрос" || caption == "Запит"; }
bool IsErrorBox(const AnsiString& caption) { return caption == "Ошибка!" || caption == "Помилка!"; }

// Opens the sandbox in the dialog's lists, types the new folder's and the
// shortcut's names and goes on; or gives up at the dialog.
AnsiString AnswerDestination(HWND window, const Sandbox& s, const Answers& answers)
{
    DestinationDialog d;
    d.Window = window;
    // A dialog whose folder list is still empty has not finished loading; after 10 s this counts
    // as trouble.
    if (!WaitUntil([&] { return d.FolderList() && SendMessageW(d.FolderList(), LB_GETCOUNT, 0, 0) > 0; }, 10000))
        return "the destination dialog's folder list stayed empty";
    // NextStartPutsBack clears ChooseDestination, so at the next start the dialog is cancelled
    // under either locale's caption.
    if (!answers.ChooseDestination)
        return d.Click("Отмена") || d.Click("Вiдмiна") ? "" : "no cancel button in the destination dialog";
    if (!d.OpenPath(s.root.Path()))
        return "the sandbox could not be opened in the destination dialog";
    const auto edits = d.Edits();
    // Exactly two edits are expected: the first takes the new folder's name, the second the
    // shortcut's.
    if (edits.size() != 2)
        return "the destination dialog has " + UIntToStr(uint32_t(edits.size())) + " name edits";
    // The folder name typed is the last part of s.dest without its trailing backslash.
    if (!d.Type(edits[0], ExtractFileName(WithoutTrailingBackslash(s.dest))) || !d.Type(edits[1], s.link))
        return "the names could not be typed in the destination dialog";
    return d.Click("Дальше") || d.Click("Далі") ? "" : "no button to go on in the destination dialog";
}

// A file of the package folder itself named "<head>...txt".
bool IsRunFile(const AnsiString& key, const AnsiString& head)
{
    // No backslash after "pkg\\" means the file lies directly in the package folder:
    // "pkg\\qir_3.10.3.txt" matches, "pkg\\sub\\qir_x.txt" does not, and neither does the root's
    // own "qir_3.10.3.txt", which so stays among the files that must not change.
    return StartsWith(key, "pkg\\" + head) && key.find('\\', 4) == AnsiString::npos && key.size() > 4 &&
           key.compare(key.size() - 4, 4, ".txt") == 0;
}

// The sandbox without what a run writes by design inside the package: its
// protocols and its recovery file (looked at on their own), and without
// the new folder.
FileTree Outside(FileTree tree, const Sandbox& s)
{
    // Tree keys are relative to the sandbox root, so dest with the root's path cut off is the
    // prefix under which every entry of the new folder lies.
    const AnsiString dest = s.dest.substr(s.root.Path().size());
    for (auto it = tree.begin(); it != tree.end();) {
        const AnsiString& k = it->first;
        const bool byDesign = IsRunFile(k, "Протокол_qir_") || IsRunFile(k, "qir_");
        // erase returns the following element, so the loop moves on by hand only when nothing was
        // erased.
        it = byDesign || StartsWith(k, dest) ? tree.erase(it) : std::next(it);
    }
    return tree;
}

// The package's recovery files (one at most) with their bytes.
FileTree RecoveryFiles(const FileTree& tree)
{
    FileTree found;
    for (const auto& [k, bytes] : tree)
        if (IsRunFile(k, "qir_"))
            found.emplace(k, bytes);
    return found;
}

// Reports the first key carrying one of the markers, which a successful run must not leave
// anywhere in the sandbox.
bool HasWorkFiles(const FileTree& tree, AnsiString& which)
{
    for (const auto& [k, bytes] : tree)
        if (Contains(k, "$S$") || Contains(k, "$D$") || Contains(k, "~BACKUP.~UP")) {
            which = k;
            return true;
        }
    return false;
}

// The protocol holds every shown line before the line that reports it saved.
::testing::AssertionResult ProtocolHolds(const Sandbox& s, const std::vector<AnsiString>& lines)
{
    // Every log line must be whole before the protocol is compared with the log.
    if (AnsiString broken; !EveryLineWhole(lines, &broken))
        return ::testing::AssertionFailure() << "a line of the log holds a line break: " << broken;
    // want collects the lines, each ended by CRLF, up to but not including the line that names the
    // protocol file; that file must equal it byte for byte.
    AnsiString want;
    for (const AnsiString& line : lines) {
        if (Contains(line, "Файл протокола \"") || Contains(line, "Файл протоколу \"")) {
            // The file name is taken from between the first and the last quote of the line.
            const size_t from = line.find('"') + 1, to = line.rfind('"');
            AnsiString file = line.substr(from, to - from);
            if (!Contains(file, ":"))
                file = s.pkg + file; // named before the package folder was known: the current folder
            if (ReadBytes(file) != want)
                return ::testing::AssertionFailure() << "the protocol " << file << " differs from the log";
            return ::testing::AssertionSuccess();
        }
        want += line + "\r\n";
    }
    return ::testing::AssertionFailure() << "no line reports the protocol saved\n" << Dump(lines);
}

::testing::AssertionResult DriveRootAsBefore(const Sandbox& s)
{
    // Both lists are sorted and leave out names beginning with QIR; a name not seen before means
    // something was written, while the same names with a smaller count mean one was removed.
    const std::vector<AnsiString> now = SandboxFolder::DriveRootEntries();
    for (const AnsiString& name : now)
        if (std::find(s.driveRootBefore.begin(), s.driveRootBefore.end(), name) == s.driveRootBefore.end())
            return ::testing::AssertionFailure() << "written at the root of the drive: " << name;
    if (now.size() != s.driveRootBefore.size())
        return ::testing::AssertionFailure() << "removed at the root of the drive";
    return ::testing::AssertionSuccess();
}

// The end buttons have no exclamation mark, unlike the error boxes of IsErrorBox.
bool IsErrorEnd(const AnsiString& caption) { return caption == "Ошибка" || caption == "Помилка"; }

// The first error box whose text says the run ended with an error; FailedCleanly expects such a
// box exactly when the run left something for the next start.
const SeenDialog* FailureBox(const ProgramRun& r)
{
    for (const SeenDialog& d : r.Dialogs)
        if (IsErrorBox(d.Caption) &&
            (Contains(d.Text, "завершено с ошибкой") || Contains(d.Text, "завершено з помилкою")))
            return &d;
    return nullptr;
}

// The next start after a failed run: it replays the recovery file before it
// asks anything, and the person gives up at the first question. Everything
// outside the protocols must then be as before the failed run.
::testing::AssertionResult NextStartPutsBack(const Sandbox& s, const Answers& failedRun)
{
    // The next start keeps the failed run's answers, ContainerAsArgument included, but cancels the
    // destination dialog and declines to go on after the recovery, so it stops right after the
    // replay.
    Answers next = failedRun;
    next.ChooseDestination = false;
    next.GoOnAfterRecovery = false;
    const ProgramRun r = RunProgram(s, next);
    if (!r.Trouble.empty())
        return ::testing::AssertionFailure() << "next start: " << r.Trouble << "\n" << Dump(r.Lines);
    if (r.End != "OK")
        return ::testing::AssertionFailure() << "next start ended with " << r.End << "\n" << Dump(r.Lines);
    if (!Logged(r.Lines, "Выполнение очистки и восстановления после неудачного запуска") &&
        !Logged(r.Lines, "Виконання очищення та відновлення після невдалого запуску"))
        return ::testing::AssertionFailure() << "next start did not replay\n" << Dump(r.Lines);
    const FileTree now = s.Now();
    if (!RecoveryFiles(now).empty())
        return ::testing::AssertionFailure() << "next start left the recovery file\n" << Dump(r.Lines);
    // Everything outside the protocols, the recovery file and the new folder must match the first
    // snapshot; the new folder is checked on its own below.
    const auto same = SameTree(Outside(now, s), Outside(s.before, s));
    if (!same)
        return ::testing::AssertionFailure() << "next start did not put everything back:\n"
                                             << same.message() << Dump(r.Lines);
    if (DirectoryExists(WithoutTrailingBackslash(s.dest)))
        return ::testing::AssertionFailure() << "next start left the new folder\n" << Dump(r.Lines);
    return DriveRootAsBefore(s);
}

int JobsAtOnce()
{
    const char* n = std::getenv("QIR_HOSTILE_JOBS");
    // Unset, zero, negative or non-numeric values give 4: atoi of "abc" is 0.
    return n && std::atoi(n) > 0 ? std::atoi(n) : 4;
}

} // namespace

namespace {

const char* const SandboxPrefix = "qirhostile_";
// The suites that run beside this one keep their own folders at the root of
// the drive under names that begin so (these sandboxes among them): they
// come and go at any time and are none of this run's doing.
const char* const TestFolderPrefix = "QIR";

AnsiString SystemDrive()
{
    wchar_t windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(windows, MAX_PATH + 1);
    // Only the drive letter, colon and backslash of the Windows folder are kept.
    return ToAnsi(windows).substr(0, 3); // "C:\"
}

} // namespace

std::vector<AnsiString> SandboxFolder::DriveRootEntries()
{
    std::vector<AnsiString> names;
    // Names beginning with QIR in any case are dropped, which takes in the "qirhostile_" sandboxes
    // as well.
    for (const DirEntry& entry : DirectoryWalk(SystemDrive() + "*"))
        if (!StartsWith(AnsiUpperCase(entry.Name), TestFolderPrefix))
            names.push_back(entry.Name);
    std::sort(names.begin(), names.end());
    return names;
}

SandboxFolder::SandboxFolder()
{
    // One counter for all threads; with the process id it keeps names apart across parallel test
    // processes, a name already taken moves on to the next number, and any other failure throws.
    static std::atomic<unsigned> counter{0};
    const AnsiString drive = SystemDrive();
    for (;;) {
        path_ = drive + SandboxPrefix + UIntToStr(GetCurrentProcessId()) + "_" + UIntToStr(counter++) + "\\";
        if (CreateDirectoryW(ToWide(path_).c_str(), nullptr))
            return;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot make a sandbox folder");
    }
}

// A supplement starts from the same "3.10.3" that ProgramSound passes to Sound; an update starts
// from 3.10.2.
AnsiString InstalledVersion(RunMode mode) { return mode == RunMode::Supplement ? "3.10.3" : "3.10.2"; }

ContainerWriter ProgramSound(RunMode mode)
{
    // The built program is read once per process and shared by every call and thread.
    static const AnsiString program = ReadBytes(BuiltProgramFile());
    return Sound(program, InstalledVersion(mode), "3.10.3");
}

Sandbox::Sandbox(RunMode m, const AnsiString& containerBytes, const AnsiString& containerName) : mode(m)
{
    static std::atomic<unsigned> counter{0};
    // The id gives both the container's name and the shortcut's, so parallel runs never share
    // either.
    const AnsiString id = UIntToStr(GetCurrentProcessId()) + "_" + UIntToStr(counter++);
    // The updater's mutex is named after the container: runs side by side
    // (and the suites of both locales) each have a name of their own.
    name = containerName.empty() ? "hupd_" + id + ".exe" : containerName;
    link = "QIR_hostile_" + id;
    container = pkg + name;
    Package("5-" + InstalledVersion(m)).Write(pkg);
    WriteBytes(container, containerBytes);
    // Around it: another package, a folder and files, one of them named as
    // the recovery file of this version and naming a folder to delete.
    Package("5-3.10.2").Write(root / "other\\");
    WriteFileTree(root.Path(), {{"beside\\keep.txt", "рядом"},
                                {"beside\\empty\\", ""},
                                {"notes.txt", "файл в папке над пакетом"},
                                {"Протокол_qir_3.10.3.txt", "протокол другого запуска"},
                                {"qir_3.10.3.txt", "D" + root.Path() + "beside\\\r\n"}});
    // Both snapshots are taken after everything is written, so later comparisons see only what the
    // program changed.
    before = Now();
    driveRootBefore = SandboxFolder::DriveRootEntries();
}

// The shortcut is removed whatever the outcome; FailedCleanly has already checked that a failed
// run did not leave it.
Sandbox::~Sandbox() { DeleteDesktopShortcut(link); }

AnsiString Sandbox::Line(const AnsiString& line) const
{
    // The folder in the expected line is the new folder for an update and the package for a
    // supplement; the last value is true unless the user's UI language is Russian (0x419).
    return Fill(line, {name, mode == RunMode::Update ? dest : pkg, InstalledVersion(mode),
                       GetUserDefaultUILanguage() != 0x419});
}

ProgramRun RunProgram(const Sandbox& s, const Answers& answers)
{
    ProgramRun r;
    const DWORD began = GetTickCount();
    // With ContainerAsArgument the built program is started with the container's quoted path;
    // otherwise the container itself is started, in both cases from the package folder.
    const AnsiString program = answers.ContainerAsArgument ? BuiltProgramFile() : s.container;
    ProcessDriver p(program, answers.ContainerAsArgument ? "\"" + s.container + "\"" : AnsiString(), s.pkg);
    if (!p.Started()) {
        r.Trouble = "the program did not start, error " + UIntToStr(uint32_t(p.StartError()));
        return r;
    }
    // Each dialog is answered once; handles of destroyed windows are dropped so a reused handle is
    // treated as a new window.
    std::vector<HWND> handled; // dialogs answered, until they are gone
    for (;;) {
        AnsiString end;
        // Each pass polls without waiting: the end button first, then the process's exit, then the
        // timeout.
        if (p.WaitForEnd(&end, 0)) {
            r.End = end;
            break;
        }
        const int exit = p.WaitForExit(0);
        if (exit >= 0) {
            r.Trouble = "the program ended without its end button, exit code " + UIntToStr(uint32_t(exit)) +
                        (r.Trouble.empty() ? AnsiString() : " (after: " + r.Trouble + ")");
            break;
        }
        // The unsigned tick difference stays right across a GetTickCount wraparound.
        if (int(GetTickCount() - began) > RunTimeoutMs) {
            r.Trouble = "hang: no end button after " + IntToStr(RunTimeoutMs / 1000) + " s";
            break;
        }
        std::erase_if(handled, [](HWND h) { return !IsWindow(h); });
        for (HWND w : p.Windows()) {
            if (std::find(handled.begin(), handled.end(), w) != handled.end())
                continue;
            // The log window (a list in it), or a window still being made:
            // its caption comes with it.
            const AnsiString caption = WindowTextOf(w);
            // A window with a list box that is not the destination dialog is the log window; a
            // window without a caption is still being made and is looked at again next pass, as
            // neither is added to handled.
            if (!ChildWindowsOfClass(w, L"ListBox").empty() && !IsDestinationDialog(caption))
                continue;
            if (caption.empty())
                continue;
            handled.push_back(w);
            if (IsDestinationDialog(caption)) {
                const AnsiString trouble = AnswerDestination(w, s, answers);
                if (!trouble.empty() && r.Trouble.empty())
                    r.Trouble = trouble;
                continue;
            }
            // Read once it has laid out its text and buttons.
            SeenDialog seen;
            // If text and buttons never both appear within 5 s, seen keeps whatever was read last.
            WaitUntil([&] {
                seen = ReadDialog(w);
                return !seen.Text.empty() && !seen.Buttons.empty();
            }, 5000);
            seen.Caption = caption;
            r.Dialogs.push_back(seen);
            // Error boxes get OK, questions get AnswerTo, and any other caption gets nothing.
            AnsiString button = IsErrorBox(caption)  ? AnsiString("OK")
                                : IsQuestion(caption) ? AnswerTo(seen, answers)
                                                      : AnsiString();
            if (button.empty()) {
                if (r.Trouble.empty())
                    r.Trouble = "a dialog nobody expected: [" + caption + "] " + seen.Text;
                // Only the first trouble is kept; the last button is pressed so the run can still
                // reach its end.
                button = seen.Buttons.empty() ? AnsiString() : seen.Buttons.back();
            }
            if (!ClickButton(w, button) && r.Trouble.empty())
                r.Trouble = "no button " + button + " in [" + caption + "]";
        }
        Sleep(50);
    }
    // The log is read while the program still runs, before the end button closes it.
    r.Lines = p.LogLines();
    // Only a clean end is closed: the end button must end the process within 20 s with exit code
    // 0.
    if (!r.End.empty() && r.Trouble.empty()) {
        if (!p.Close(20000))
            r.Trouble = "the end button did not end the program";
        else if (const int code = p.WaitForExit(0); code != 0)
            r.Trouble = "the program ended with exit code " + UIntToStr(uint32_t(code));
    }
    r.Seconds = (GetTickCount() - began) / 1000.0;
    return r;
}

::testing::AssertionResult FailedCleanly(const Sandbox& s, const ProgramRun& r, const AnsiString& line,
                                         const Answers& answers)
{
    // Every failure message starts with the run's time, its log and its dialogs.
    auto fail = [&]() {
        return std::move(::testing::AssertionFailure()
                         << "(" << r.Seconds << " s)\n" << Dump(r.Lines) << DumpDialogs(r.Dialogs) << "  ");
    };
    if (!r.Trouble.empty())
        return fail() << r.Trouble;
    if (!IsErrorEnd(r.End))
        return fail() << "the run ended with the button " << r.End;
    // An empty line, as the mutation test passes, accepts any line that says why; otherwise that
    // exact line must be logged.
    if (line.empty() ? !HasReason(r.Lines) : !Logged(r.Lines, line))
        return fail() << "no line " << (line.empty() ? AnsiString("says why") : line);
    if (auto protocol = ProtocolHolds(s, r.Lines); !protocol)
        return fail() << protocol.message();
    if (DesktopShortcutExists(s.link))
        return fail() << "a failed run left its desktop shortcut";
    if (auto root = DriveRootAsBefore(s); !root)
        return fail() << root.message();

    const FileTree after = s.Now();
    const FileTree recovery = RecoveryFiles(after);
    const bool destMade = DirectoryExists(WithoutTrailingBackslash(s.dest));
    const bool backupMade = DirectoryExists(s.pkg + "~BACKUP.~UP");
    // The run changed something if the new folder, the backup folder or a recovery file exists,
    // and that must agree with the presence of a failure box.
    const bool changed = destMade || backupMade || !recovery.empty();
    if (changed != (FailureBox(r) != nullptr))
        return fail() << (changed ? "something changed and no box said a restart will put it back"
                                  : "a box promised a recovery though nothing changed");
    if (!changed) {
        if (auto same = SameTree(Outside(after, s), Outside(s.before, s)); !same)
            return fail() << "changed without a recovery file:\n" << same.message();
        return ::testing::AssertionSuccess();
    }
    if (recovery.size() != 1)
        return fail() << "changed without a recovery file";
    if (s.mode == RunMode::Update && !backupMade) {
        // The package is as it was; the new folder stays for the next start,
        // which the recovery file tells to remove it.
        if (auto same = SameTree(Outside(after, s), Outside(s.before, s)); !same)
            return fail() << "a failed update changed more than its new folder:\n" << same.message();
        // An update's recovery file holds just "D", the new folder's path and CRLF, for example
        // "D" + root + "new\\" + "\r\n".
        if (!destMade || recovery.begin()->second != "D" + s.dest + "\r\n")
            return fail() << "the recovery file " << recovery.begin()->first << " holds "
                          << recovery.begin()->second;
    } else {
        // A supplement changed the package in place: its backup holds what a
        // replay puts back. Nothing beside the package may have changed.
        if (!backupMade)
            return fail() << "a supplement changed the package without a backup folder";
        FileTree outsideNow = Outside(after, s), outsideBefore = Outside(s.before, s);
        // A supplement changes the package in place, so only what lies outside pkg is compared
        // here; the package itself is checked after the next start.
        std::erase_if(outsideNow, [](const auto& e) { return StartsWith(e.first, "pkg\\"); });
        std::erase_if(outsideBefore, [](const auto& e) { return StartsWith(e.first, "pkg\\"); });
        if (auto same = SameTree(outsideNow, outsideBefore); !same)
            return fail() << "written beside the package:\n" << same.message();
    }
    if (auto next = NextStartPutsBack(s, answers); !next)
        return fail() << next.message();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SucceededCleanly(const Sandbox& s, const ProgramRun& r)
{
    auto fail = [&]() {
        return std::move(::testing::AssertionFailure() << Dump(r.Lines) << DumpDialogs(r.Dialogs) << "  ");
    };
    if (!r.Trouble.empty())
        return fail() << r.Trouble;
    if (r.End != "OK")
        return fail() << "the run ended with the button " << r.End;
    if (auto protocol = ProtocolHolds(s, r.Lines); !protocol)
        return fail() << protocol.message();
    const FileTree after = s.Now();
    AnsiString left;
    if (HasWorkFiles(after, left))
        return fail() << "left behind: " << left;
    if (!RecoveryFiles(after).empty())
        return fail() << "a successful run left its recovery file";
    if (auto root = DriveRootAsBefore(s); !root)
        return fail() << root.message();
    // The mode is read from the run's own log line, not from s.mode.
    const bool supplement = std::any_of(r.Lines.begin(), r.Lines.end(), [](const AnsiString& l) {
        return Contains(l, "Выбран режим выполнения: \"Дополнение") ||
               Contains(l, "Вибрано режим виконання: \"Доповнення");
    });
    FileTree now = Outside(after, s), was = Outside(s.before, s);
    if (supplement) {
        std::erase_if(now, [](const auto& e) { return StartsWith(e.first, "pkg\\"); });
        std::erase_if(was, [](const auto& e) { return StartsWith(e.first, "pkg\\"); });
    } else if (!FileExists(s.dest + "CFG\\cfg.qir") || !FileExists(s.dest + "EXE\\qir.exe")) {
        return fail() << "the update made no package in its new folder";
    }
    if (auto same = SameTree(now, was); !same)
        return fail() << "a successful run changed what it must not:\n" << same.message();
    return ::testing::AssertionSuccess();
}

std::vector<CaseReport> RunJobs(size_t count, const std::function<CaseReport(size_t)>& job)
{
    // Each index is handed to exactly one thread, so the threads write distinct report slots
    // without locking.
    std::vector<CaseReport> reports(count);
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < JobsAtOnce(); ++t)
        threads.emplace_back([&] {
            for (size_t i; (i = next++) < count;) {
                try {
                    reports[i] = job(i);
                } catch (const std::exception& e) {
                    // A thrown exception becomes a failing report, so the remaining jobs still
                    // run.
                    reports[i] = {"job " + UIntToStr(uint32_t(i)), false, AnsiString("exception: ") + e.what()};
                }
            }
        });
    for (std::thread& t : threads)
        t.join();
    return reports;
}

std::vector<CaseReport> RunFailingCases(RunMode mode, const std::vector<Case>& cases, const Answers& answers)
{
    const ContainerWriter sound = ProgramSound(mode);
    // An empty image means the program was not built: one report instead of running any case.
    if (sound.Image.empty())
        return {CaseReport{"the program", false, "not built: " + BuiltProgramFile()}};
    return RunJobs(cases.size(), [&](size_t i) {
        const Case& c = cases[i];
        // A case that would succeed does not belong in this table and fails as such.
        if (Succeeds(c))
            return CaseReport{c.name, false, "not a case that fails"};
        // Each job damages its own copy of the sound container.
        ContainerWriter w = sound;
        c.damage(w);
        Sandbox s(mode, w.Bytes());
        const ProgramRun r = RunProgram(s, answers);
        const auto result = FailedCleanly(s, r, s.Line(c.line), answers);
        return CaseReport{c.name, bool(result), result.message(), r.Seconds};
    });
}

void ExpectAllGood(const std::vector<CaseReport>& reports)
{
    // Any value of QIR_HOSTILE_TRACE, even "0", turns tracing on.
    const bool trace = std::getenv("QIR_HOSTILE_TRACE") != nullptr;
    for (const CaseReport& r : reports) {
        EXPECT_TRUE(r.ok) << r.name << "\n" << r.message;
        if (trace)
            std::printf("CASE %-60s %5.1f s %s\n", r.name.c_str(), r.seconds, r.ok ? "ok" : "FAILED");
    }
}

} // namespace hostile
