// The log window as a person sees it in the middle of real runs: the run
// stands still at one of its changes (the test build's change hook) or
// waits for the package's main program, and the picture of the window must
// show every line logged so far, the last one selected, with the file label
// and the progress bar drawn.
#include "Screenshot.h"
#include "WholeRun.h"
#include "updater/logwindow/uMain.h"

#include <commctrl.h>
#include <cstdio>

namespace {

// A run that stands still before the changes given, until resumed.
struct PausePoints {
    TempFolder dir;
    AnsiString file = dir / "paused";
    EnvironmentVars Env(const AnsiString& changes) const
    {
        return {{"QIR_PAUSE_AT_CHANGE", changes}, {"QIR_PAUSE_FILE", file}};
    }
    bool WaitPaused() const { return WaitUntil([&] { return FileExists(file); }, 60000); }
    void Resume() const { DeleteFile(file); }
};

// Long enough for the held lines to come out and be drawn: they are shown
// at most LogShowIntervalMs after they were logged.
void LetTheLinesShow() { Sleep(LogShowIntervalMs + 350); }

RECT ClientInPicture(HWND window, HWND control)
{
    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(control, &client);
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&client), 2);
    OffsetRect(&client, -frame.left, -frame.top);
    return client;
}

int Area(const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); }

HWND OnlyChild(HWND window, const wchar_t* cls)
{
    auto found = ChildWindowsOfClass(window, cls);
    return found.size() == 1 ? found.front() : nullptr;
}

// What the picture shows of the log window, and the same window once it
// has drawn itself again from scratch.
struct LogPicture {
    HWND Window = nullptr, List = nullptr, Bar = nullptr, Label = nullptr;
    WindowPixels Shot, Redrawn;
    std::vector<AnsiString> Lines;
};

LogPicture TakeLogPicture(const ProcessDriver& program, const AnsiString& name)
{
    LogPicture p;
    p.Window = program.LogWindow();
    if (!p.Window)
        return p;
    p.List = OnlyChild(p.Window, L"ListBox");
    p.Bar = OnlyChild(p.Window, PROGRESS_CLASSW);
    p.Label = OnlyChild(p.Window, L"Static");
    p.Lines = program.LogLines();
    p.Shot = CaptureWindowAsShown(p.Window);
    SaveScreenshot(p.Shot, name);
    p.Redrawn = CaptureWindow(p.Window);
    return p;
}

// Every line in view is drawn: the rows above the last on the window's
// colour with ink on them, the last one selected; the last logged line is
// the last line and in view; the label and the bar are drawn (an area the
// window never painted comes out black); and what the list shows is what
// it draws when asked to draw itself again (not an older picture of it).
testing::AssertionResult ShowsItsLinesUpTo(const LogPicture& p, const AnsiString& lastLogged)
{
    if (!p.Window || !p.List || !p.Bar || !p.Label)
        return testing::AssertionFailure() << "no log window with its list, bar and label";
    if (p.Lines.empty() || !Logged({p.Lines.back()}, lastLogged))
        return testing::AssertionFailure() << "last line is not \"" << lastLogged << "\":\n" << Joined(p.Lines);
    const RECT list = ClientInPicture(p.Window, p.List);
    const int height = int(SendMessageW(p.List, LB_GETITEMHEIGHT, 0, 0));
    const int top = int(SendMessageW(p.List, LB_GETTOPINDEX, 0, 0));
    const int last = int(p.Lines.size()) - 1;
    const int rows = (list.bottom - list.top) / std::max(1, height);
    if (height <= 0 || last < top || last >= top + rows)
        return testing::AssertionFailure() << "the last line is out of view: top " << top << ", rows " << rows
                                           << ", lines " << last + 1;
    const COLORREF window = GetSysColor(COLOR_WINDOW), selected = GetSysColor(COLOR_HIGHLIGHT),
                   selectedText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    AnsiString bad;
    for (int i = top; i <= last; ++i) {
        const RECT row{list.left + 16, list.top + (i - top) * height, list.right, list.top + (i - top + 1) * height};
        const COLORREF back = i == last ? selected : window;
        const int backPixels = p.Shot.Count(back, row);
        const int ink = i == last ? p.Shot.Count(selectedText, row) : Area(row) - backPixels;
        if (backPixels < Area(row) / 2 || ink == 0)
            bad += "row " + IntToStr(i) + " not drawn: " + p.Lines[size_t(i)] + "\n";
    }
    const RECT below{list.left, std::min(list.bottom, list.top + (last - top + 1) * height), list.right, list.bottom};
    if (Area(below) > 0 && p.Shot.Count(RGB(0, 0, 0), below) > Area(below) / 2)
        bad += "the list below its last line is not drawn\n";
    int stale = 0;
    for (int y = list.top; y < list.bottom; ++y)
        for (int x = list.left; x < list.right; ++x)
            stale += p.Shot.At(x, y) != p.Redrawn.At(x, y);
    if (stale > 0)
        bad += "the list shows something else than its lines (" + IntToStr(stale) + " pixels differ)\n";
    for (HWND control : {p.Label, p.Bar}) {
        const RECT r = ClientInPicture(p.Window, control);
        if (p.Shot.Count(RGB(0, 0, 0), r) > Area(r) / 2)
            bad += (control == p.Bar ? AnsiString("the progress bar") : AnsiString("the label")) + " is not drawn\n";
    }
    if (!bad.empty())
        return testing::AssertionFailure() << bad;
    return testing::AssertionSuccess();
}

// The part of the bar drawn filled, as a share of its width.
double BarFilled(const LogPicture& p)
{
    const RECT bar = ClientInPicture(p.Window, p.Bar);
    const int y = (bar.top + bar.bottom) / 2;
    const COLORREF empty = p.Shot.At(bar.right - 3, y);
    int filled = 0;
    for (int x = bar.left + 2; x < bar.right - 2; ++x)
        filled += p.Shot.At(x, y) != empty;
    return double(filled) / double(bar.right - bar.left - 4);
}

AnsiString DataFile(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "DATA\\F%03d.DAT", i);
    return name;
}

// Data files (160 unless told) besides the files given, each replaced by
// an item when items are asked for.
FileTree ManyFiles(FileTree files, std::vector<ContainerItem>* items = nullptr, int count = 160)
{
    for (int i = 0; i < count; ++i) {
        files[DataFile(i)] = "старый " + IntToStr(i);
        if (items)
            items->push_back(WholeFileItem(DataFile(i), "новый " + IntToStr(i)));
    }
    return files;
}

AnsiString Copying(const AnsiString& from, const AnsiString& to)
{
    return "Копирование " + Q(from) + " в " + Q(to);
}

} // namespace

// A supplement of 160 files, seen while it backs up its 81st file and
// while it unpacks its 81st entry.
TEST(LogDuringRun, ASupplementShowsEveryLineWhileItBacksUpAndWhileItUnpacks)
{
    std::vector<ContainerItem> items;
    Bench b("3.10.2", 1, "", 0, ManyFiles({}, &items));
    b.WriteContainer(b.Container(items));
    PausePoints pause;
    // The changes that link the backup of DATA\F081.DAT (the backup's lines
    // wait until its links are made, so the line of DATA\F080.DAT is the
    // last shown) and that remove the old file for its entry.
    ProcessDriver program(b.program, "", b.pkg, pause.Env("88,411"));
    ASSERT_TRUE(program.Started());

    ASSERT_TRUE(pause.WaitPaused()) << Joined(program.LogLines());
    LetTheLinesShow();
    const LogPicture backup = TakeLogPicture(program, "log_supplement_backup");
    EXPECT_TRUE(ShowsItsLinesUpTo(backup, Copying(b.pkg + DataFile(80), b.Backup() + DataFile(80))));
    pause.Resume();

    ASSERT_TRUE(pause.WaitPaused()) << Joined(program.LogLines());
    LetTheLinesShow();
    const LogPicture entries = TakeLogPicture(program, "log_supplement_entries");
    const AnsiString entry = "Порция данных в обработке: " + DataFile(80);
    EXPECT_TRUE(ShowsItsLinesUpTo(entries, entry));
    EXPECT_EQ(WindowTextOf(entries.Label), entry);
    // The progress comes with the lines: 81 of the 160 entries.
    EXPECT_EQ(SendMessageW(entries.Bar, PBM_GETPOS, 0, 0), 81);
    EXPECT_NEAR(BarFilled(entries), 81.0 / 160.0, 0.1);
    pause.Resume();

    ASSERT_TRUE(program.Answer("Запрос", "Нет")) << Joined(program.LogLines());
    EXPECT_EQ(CloseAtEnd(program).End, "OK");
}

// The same supplement watched as it runs: from the moment its first lines
// are on screen, no picture of the window shows the list bare (its own
// background without the rows) or a control left black.
TEST(LogDuringRun, ASupplementNeverShowsABareListOnceItsLinesAreOnScreen)
{
    // Enough files for a run that lasts a good many pictures.
    std::vector<ContainerItem> items;
    Bench b("3.10.2", 1, "", 0, ManyFiles({}, &items, 640));
    b.WriteContainer(b.Container(items));
    ProcessDriver program(b.program, "", b.pkg);
    ASSERT_TRUE(program.Started());
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = program.LogWindow()) != nullptr; }, 10000));
    const RECT list = ClientInPicture(window, OnlyChild(window, L"ListBox"));
    const RECT controls[] = {ClientInPicture(window, OnlyChild(window, PROGRESS_CLASSW)),
                             ClientInPicture(window, OnlyChild(window, L"Static"))};
    const COLORREF bare = GetSysColor(COLOR_BTNFACE), row = GetSysColor(COLOR_WINDOW);
    int pictures = 0, bareLists = 0, blackControls = 0;
    bool shown = false;
    // Nothing is asked of the busy program meanwhile: the pictures only.
    while (program.Windows().size() == 1) {
        const WindowPixels shot = CaptureWindowAsShown(window);
        shown = shown || shot.Count(row, list) > Area(list) / 10;
        if (shown) {
            ++pictures;
            bareLists += shot.Count(bare, list) > Area(list) * 9 / 10;
            for (const RECT& r : controls)
                blackControls += shot.Count(RGB(0, 0, 0), r) > Area(r) / 2;
        }
        Sleep(20);
    }
    EXPECT_GT(pictures, 10);
    EXPECT_EQ(bareLists, 0) << "of " << pictures;
    EXPECT_EQ(blackControls, 0) << "of " << pictures;
    ASSERT_TRUE(program.Answer("Запрос", "Нет")) << Joined(program.LogLines());
    EXPECT_EQ(CloseAtEnd(program).End, "OK");
}

// An update's package copy, seen while it copies the package's 81st data file.
TEST(LogDuringRun, APackageCopyShowsEveryLineAndTheProgressWhileItCopies)
{
    Bench b("3.10.3", 1, "", 0, ManyFiles(PackageFiles()));
    b.WriteEveryKind();
    PausePoints pause;
    // The change that makes the copy of DATA\F080.DAT.
    ProcessDriver program(b.program, "", b.pkg, pause.Env("172"));
    ASSERT_TRUE(program.Started());
    DestinationDialog dialog = WaitForDestinationDialog(program, PackageLang(1), "3.10.3");
    ASSERT_TRUE(dialog.Window) << Joined(program.LogLines());
    ASSERT_TRUE(dialog.OpenPath(b.temp.Path()));
    // The shortcut the run makes under the name the dialog offers.
    ASSERT_EQ(dialog.Edits().size(), 2u);
    const ShortcutScope link(WindowTextOf(dialog.Edits()[1]));
    ASSERT_TRUE(dialog.Click("Дальше"));
    ASSERT_TRUE(program.Answer("Запрос", "Да")) << Joined(program.LogLines());

    ASSERT_TRUE(pause.WaitPaused()) << Joined(program.LogLines());
    LetTheLinesShow();
    const AnsiString dest = b.temp.Path() + "QIR5_3103\\";
    const LogPicture copy = TakeLogPicture(program, "log_update_copy");
    EXPECT_TRUE(ShowsItsLinesUpTo(copy, Copying(b.pkg + DataFile(80), dest + DataFile(80))));
    EXPECT_EQ(WindowTextOf(copy.Label), DataFile(80));
    const LRESULT position = SendMessageW(copy.Bar, PBM_GETPOS, 0, 0);
    const LRESULT range = SendMessageW(copy.Bar, PBM_GETRANGE, FALSE, 0);
    EXPECT_GT(position, range / 4);
    EXPECT_LT(position, range * 3 / 4);
    EXPECT_NEAR(BarFilled(copy), double(position) / double(range), 0.1);
    pause.Resume();

    ASSERT_TRUE(program.Answer("Запрос", "Нет")) << Joined(program.LogLines());
    EXPECT_EQ(CloseAtEnd(program).End, "OK");
}

// While the package's main program runs, the updater waits 1, 2 and 3
// seconds between its tries: each retry line is on screen during its wait,
// and the window answers.
TEST(LogDuringRun, TheWaitForTheMainProgramShowsEachRetryWhileItWaits)
{
    Bench b("3.10.2");
    b.WriteEveryKind();
    HeldMutex running(b.pkg + "EXE\\qir.exe");
    ASSERT_TRUE(running.handle);
    ProcessDriver program(b.program, "", b.pkg);
    ASSERT_TRUE(program.Started());
    // The two-second wait follows this line.
    ASSERT_TRUE(WaitUntil([&] { return Logged(program.LogLines(), "Повтор через 2 сек."); }, 20000))
        << Joined(program.LogLines());
    LetTheLinesShow();
    const LogPicture waiting = TakeLogPicture(program, "log_waiting_for_main_program");
    EXPECT_TRUE(ShowsItsLinesUpTo(waiting, "...Повтор через 2 сек."));
    running.Release();
    ASSERT_TRUE(program.Answer("Запрос", "Нет")) << Joined(program.LogLines());
    EXPECT_EQ(CloseAtEnd(program).End, "OK");
}
