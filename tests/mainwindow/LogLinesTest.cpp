// The log window's lines as a person reads them: prefixes, numbering,
// colours and weights, and the protocol file's bytes.
#include "ProcessDriver.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "WindowDriver.h"
#include "messages/Utslang.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "ui/Application.h"
#include "ui/Canvas.h"
#include "ui/Colors.h"
#include "ui/Gdi.h"
#include "updater/logwindow/uMain.h"

#include <gtest/gtest.h>

#include <commctrl.h>

namespace {

struct LogWindow {
    TComponent owner;
    TFLog* log;
    LogWindow() : log(&TComponent::Make<TFLog>(owner)) { FLog = log; }
    ~LogWindow() { FLog = nullptr; }
    // Shows the window alone, without a run, and lets it draw.
    void ShowWithoutRun(int pumpMs = 50)
    {
        log->RunStarted = true;
        log->Show();
        PumpFor(pumpMs);
    }
    // The lines written after the window's two start lines.
    std::vector<TStringList::Item> Lines() const
    {
        auto& items = log->LBLog->Items().Items();
        return {items.begin() + 2, items.end()};
    }
};

enum Colour { Black = 0, Blue = 1, Green = 2, Red = 3 };

struct FlagCase {
    LogFlags flags;
    const char* shown;
    int colour;
    uint8_t weight; // bold, italic, underline bits
};

constexpr uint8_t B = LineStyle::Bold, I = LineStyle::Italic, U = LineStyle::Underline;

} // namespace

TEST(LogLines, EachNamedFlagGivesItsPrefixColourAndWeight)
{
    const FlagCase cases[] = {
        {lfPlain, "...x", Black, 0},       {lfCancel, "...x", Blue, 0},
        {lfDone, "...x", Black, I},        {lfInfo, "x", Black, B},
        {lfEcho, "x", Blue, B},            {lfSuccess, "x", Green, B},
        {lfOption, "x", Blue, B | I},      {lfRecovery, "...x", Green, 0},
        {lfFail, "0. x", Red, U},          {lfError, "...x", Red, B},
        {lfStep, "1. x", Black, 0},        {lfPhase, "1. x", Black, B},
        {lfStepNote, "1. x", Blue, 0},     {lfContinue, "x", Black, 0},
        {0x0001, "...x", Black, I},        {0x0004, "...x", Blue, 0},
        {0x0010, "...x", Green, 0},        {0x0400, "...x", Black, 0},
        {0x1800, "1. x", Black, 0},        {0x0140, "0. x", Red, B | U},
    };
    for (const FlagCase& c : cases) {
        LogWindow w;
        w.log->AddLogLine("x", c.flags);
        auto lines = w.Lines();
        ASSERT_EQ(lines.size(), 1u);
        uint8_t style = uint8_t(lines[0].Object);
        EXPECT_EQ(lines[0].Text, c.shown) << "flags " << std::hex << c.flags;
        EXPECT_EQ(LineStyle::Colour(style), c.colour) << "flags " << std::hex << c.flags;
        EXPECT_EQ(style & (B | I | U | LineStyle::StrikeOut), c.weight) << "flags " << std::hex << c.flags;
    }
}

TEST(LogLines, NestedStepsNumberUnderTheirParentAndFailuresRepeatTheNumber)
{
    LogWindow w;
    TFLog& log = *w.log;
    log.AddLogLine("a", lfStep);
    log.AddLogLine("b", lfPhase);
    log.LogLevelDown();
    log.AddLogLine("c", lfStep);
    log.AddLogLine("c1", lfPlain);
    log.AddLogLine("bad", lfFail);
    log.AddLogLine("d", lfStep);
    log.LogLevelDown();
    log.AddLogLine("e", lfStep);
    log.LogLevelUp();
    log.AddLogLine("f", lfStep);
    log.LogLevelUp();
    log.AddLogLine("g", lfStep);
    log.LogLevelDown();
    log.AddLogLine("h", lfStep); // a new level starts again at 1
    log.LogLevelUp();
    log.LogLevelUp();
    log.LogLevelUp(); // more ups than downs: the next line is at level 1
    log.AddLogLine("i", lfStep);
    std::vector<AnsiString> shown;
    for (auto& item : w.Lines())
        shown.push_back(item.Text);
    std::vector<AnsiString> expected = {"1. a",      "2. b",       "2.1. c",     "...c1", "2.1. bad",
                                        "2.2. d",    "2.2.1. e",   "2.3. f",     "3. g",  "3.1. h",
                                        "4. i"};
    EXPECT_EQ(shown, expected);
}

TEST(LogLines, AddLogLinesSkipsEmptyLinesAndPrefixesOnlyTheFirst)
{
    LogWindow w;
    w.log->AddLogLines("one\r\ntwo\n\nthree\r", lfError);
    w.log->AddLogLines("\r\nsecond only", lfError);
    auto lines = w.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].Text, "...one");
    EXPECT_EQ(lines[1].Text, "two");
    EXPECT_EQ(lines[2].Text, "three");
    EXPECT_EQ(lines[3].Text, "second only"); // the empty first line keeps index 0
    for (auto& line : lines) {
        EXPECT_EQ(LineStyle::Colour(uint8_t(line.Object)), Red);
        EXPECT_TRUE(uint8_t(line.Object) & LineStyle::Bold);
    }
}

TEST(LogLines, TheFirstLinesNameTheStartAndTheSystemLanguage)
{
    LogWindow w;
    auto& items = w.log->LBLog->Items();
    ASSERT_GE(items.Count(), 2);
    EXPECT_EQ(items[0].substr(0, 7), "Запуск ");
    EXPECT_EQ(items[0].size(), 7u + 19u); // DD/MM/YYYY HH:NN:SS
    bool russian = GetUserDefaultUILanguage() == 0x419;
    EXPECT_EQ(LangIF, russian ? 1 : 0);
    EXPECT_EQ(items[1].substr(0, 17), russian ? "...Язык системы: " : "...Мова системи: ");
}

TEST(LogLines, ProtocolHoldsTheShownLinesInCodePage1251WithCrLf)
{
    TempFolder dir;
    LogWindow w;
    w.log->AddLogLine("Подготовка", lfPhase);
    w.log->AddLogLine("ёЁіІїЇєЄґҐ …", lfError);
    ASSERT_TRUE(w.log->SaveProtocol(dir / "p.txt"));
    auto& items = w.log->LBLog->Items();
    AnsiString expected = items[0] + "\r\n" + items[1] + "\r\n" + "1. Подготовка\r\n...ёЁіІїЇєЄґҐ …\r\n";
    EXPECT_EQ(ReadBytes(dir / "p.txt"), expected);
    EXPECT_EQ(ReadBytes(dir / "p.txt").substr(items[0].size() + items[1].size() + 4, 3), "1. ");
    // cp1251, not UTF-8: "П" is one byte, 0xCF
    EXPECT_EQ((unsigned char)ReadBytes(dir / "p.txt")[items[0].size() + items[1].size() + 7], 0xCF);
}

// Lines that come faster than they can be drawn are held and shown
// together: every line is in the list at once, and the last one is selected
// and in view as soon as the window gets to its messages.
TEST(LogLines, ABurstOfLinesEndsWithTheLastLineSelectedAndInView)
{
    LogWindow w;
    w.log->RunStarted = true; // the window only, without a run
    w.log->SetBounds(0, 0, 600, 300);
    w.log->Show();
    PumpFor(2 * LogShowIntervalMs + 50);
    HWND list = w.log->LBLog->Handle();

    // A line after a quiet spell is shown at once.
    w.log->AddLogLine("первая", lfStep);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);

    for (int i = 0; i < 300; ++i)
        w.log->AddLogLine("строка " + IntToStr(i), lfPlain);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 303);
    const LRESULT last = 302;
    ASSERT_TRUE(PumpUntil([&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == last; }, 2000));
    RECT client{};
    GetClientRect(list, &client);
    const LRESULT rows = client.bottom / SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    EXPECT_LE(top, last);
    EXPECT_GT(top + rows, last);
    // The list draws again: a line added now shows at once as well.
    PumpFor(2 * LogShowIntervalMs + 50);
    w.log->AddLogLine("последняя", lfStep);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), last + 1);
    w.log->Hide();
}

// The line under the log names the step at work; it is drawn with the
// window's next paint, and a hidden one stays hidden.
TEST(LogLines, TheStepLabelTakesNewTextsAndAHiddenOneStaysHidden)
{
    LogWindow w;
    w.ShowWithoutRun();
    HWND label = w.log->Lbl_Nfo->Handle();
    w.log->Lbl_Nfo->SetCaption("Порция данных в обработке: A.DAT");
    EXPECT_EQ(WindowTextOf(label), "Порция данных в обработке: A.DAT");
    EXPECT_TRUE(IsWindowVisible(label));
    w.log->Lbl_Nfo->SetVisible(false);
    w.log->Lbl_Nfo->SetCaption("B.DAT");
    PumpFor(50);
    EXPECT_EQ(WindowTextOf(label), "B.DAT");
    EXPECT_FALSE(IsWindowVisible(label));
    w.log->Hide();
}

// Each line's bullet shows its colour's picture over the line's background,
// plain or selected, exactly as the picture drawn with its transparent parts.
TEST(LogLines, BulletsShowTheirPictureOverThePlainAndTheSelectedBackground)
{
    LogWindow w;
    w.log->RunStarted = true;
    const POINT spot = QuietScreenSpot(0);
    w.log->SetBounds(spot.x, spot.y, 400, 200);
    w.log->Show();
    const LogFlags byColour[4] = {lfPlain, lfCancel, lfRecovery, lfError};
    for (LogFlags flags : byColour)
        w.log->AddLogLine("x", flags);
    w.log->ShowLoggedLines();
    HWND list = w.log->LBLog->Handle();
    for (int selected = 0; selected < 2; ++selected) {
        // The last line stays selected; the others are drawn plain.
        SendMessageW(list, LB_SETCURSEL, WPARAM(selected ? 5 : -1), 0);
        PumpFor(50);
        const WindowPixels shot = CaptureWindow(list);
        // Item rectangles are in client coordinates; the picture has the frame.
        RECT frame{};
        GetWindowRect(list, &frame);
        POINT origin{0, 0};
        ClientToScreen(list, &origin);
        origin.x -= frame.left;
        origin.y -= frame.top;
        for (int colour = 0; colour < 4; ++colour) {
            const int index = 2 + colour;
            if (bool(selected) != (index == 5))
                continue;
            RECT item{};
            SendMessageW(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&item));
            const TBitmap& bullet = BulletImages[colour];
            const COLORREF back = ColorToRGB(selected ? clHighlight : clWindow);
            // Each pixel: the picture's, or the background where the picture has its key colour.
            MemoryDC dc;
            SelectedObject picture(dc.Get(), bullet.Handle());
            int differing = 0, checked = 0;
            for (int y = 0; y < bullet.Height() && item.top + 3 + y < item.bottom; ++y)
                for (int x = 0; x < bullet.Width(); ++x) {
                    const COLORREF own = GetPixel(dc.Get(), x, y);
                    const COLORREF want = own == bullet.TransparentColor() ? back : own;
                    ++checked;
                    if (shot.At(origin.x + item.left + 4 + x, origin.y + item.top + 3 + y) != want)
                        ++differing;
                }
            EXPECT_GT(checked, 50);
            EXPECT_EQ(differing, 0) << "colour " << colour << (selected ? " selected" : "");
        }
    }
    w.log->Hide();
}

// The list scrolls sideways as far as its widest line, measured in that
// line's own weight, once a burst of lines is shown.
TEST(LogLines, TheListScrollsSidewaysAsFarAsItsWidestLine)
{
    LogWindow w;
    w.ShowWithoutRun();
    HWND list = w.log->LBLog->Handle();
    const AnsiString wide = "Порция данных в обработке: " + AnsiString(120, 'W');
    auto plainWidth = [&](const AnsiString& text) {
        TCanvas canvas = TCanvas::ForWindow(list);
        canvas.Font = w.log->LBLog->Font();
        return canvas.TextWidth(text);
    };
    w.log->AddLogLine("short", lfPlain);
    w.log->AddLogLine(wide, lfPlain);
    w.log->AddLogLine("short again", lfStep);
    w.log->ShowLoggedLines();
    const int plain = int(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0));
    EXPECT_EQ(plain, plainWidth("..." + wide) + 20);
    // The same text in bold is wider; a narrower line later changes nothing.
    w.log->AddLogLine(wide, lfError);
    w.log->AddLogLine("x", lfPlain);
    w.log->ShowLoggedLines();
    EXPECT_GT(int(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0)), plain);
    w.log->Hide();
}

// Between the last row in view and the file label below the list lies
// less than one row, before and after the sideways scroll bar comes.
TEST(LogLines, TheListFillsItsAreaWithAndWithoutTheSidewaysScrollBar)
{
    LogWindow w;
    w.ShowWithoutRun();
    HWND list = w.log->LBLog->Handle();
    const int height = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(height, 0);
    // Left blank: below the last whole row inside the list, and between
    // the list and the panel (the list's border and scroll bar are no blank).
    auto slack = [&] {
        RECT client{}, frame{}, panel{};
        GetClientRect(list, &client);
        GetWindowRect(list, &frame);
        GetWindowRect(w.log->Pn->Handle(), &panel);
        return int(client.bottom % height) + int(panel.top - frame.bottom);
    };
    for (int i = 0; i < 60; ++i)
        w.log->AddLogLine("строка " + IntToStr(i), lfPlain);
    w.log->ShowLoggedLines();
    PumpFor(50);
    const bool sidewaysAtFirst = GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL;
    EXPECT_FALSE(sidewaysAtFirst);
    EXPECT_GE(slack(), 0);
    EXPECT_LT(slack(), height);

    w.log->AddLogLine("широкая " + AnsiString(200, 'W'), lfPlain);
    w.log->ShowLoggedLines();
    PumpFor(50);
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
    EXPECT_GE(slack(), 0);
    EXPECT_LT(slack(), height);
    w.log->Hide();
}

// The progress bar's position is held with the lines (the control draws
// each position at once) and shown with them; without held lines it is
// shown at once.
TEST(LogLines, TheProgressIsShownWithTheLines)
{
    LogWindow w;
    w.ShowWithoutRun(2 * LogShowIntervalMs + 50); // a quiet spell
    HWND bar = w.log->PB_Total->Handle();
    auto shown = [&] { return int(SendMessageW(bar, PBM_GETPOS, 0, 0)); };
    w.log->PB_Total->SetRange(0, 10);
    // A line after a quiet spell is shown at once; the next ones are held.
    w.log->AddLogLine("a", lfStep);
    w.log->PB_Total->SetPosition(1);
    EXPECT_EQ(shown(), 1);
    w.log->AddLogLine("b", lfStep);
    w.log->PB_Total->SetPosition(2);
    w.log->PB_Total->SetPosition(3);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(w.log->PB_Total->Position(), 3);
    w.log->ShowLoggedLines();
    EXPECT_EQ(shown(), 3);
    w.log->PB_Total->SetPosition(4);
    EXPECT_EQ(shown(), 4);
    // Held lines go out by the timer, and the position with them.
    w.log->AddLogLine("c", lfStep);
    w.log->PB_Total->SetPosition(5);
    EXPECT_EQ(shown(), 4);
    PumpFor(2 * LogShowIntervalMs + 50);
    EXPECT_EQ(shown(), 5);
    w.log->Hide();
}
