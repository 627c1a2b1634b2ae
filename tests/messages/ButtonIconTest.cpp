// Icons from files on speed buttons, seen on the screen.
#include "IconFile.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "WindowDriver.h"
#include "messages/Ubtnicon.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t Red = 0xFFFF0000, Blue = 0xFF0000FF, Black = 0xFF000000;

// A red square with a black frame inside a transparent margin of 3 pixels.
uint32_t FramedRed(int x, int y)
{
    if (x < 3 || y < 3 || x > 12 || y > 12)
        return IconClear;
    return x == 3 || y == 3 || x == 12 || y == 12 ? Black : Red;
}

// A blue ring of 2 pixels whose middle is transparent.
uint32_t BlueRing(int x, int y)
{
    if (x < 2 || y < 2 || x > 13 || y > 13)
        return IconClear;
    return x < 4 || y < 4 || x > 11 || y > 11 ? Blue : IconClear;
}

// The button's area in the picture of its form.
RECT ButtonArea(const TForm& form, const TControl& button)
{
    RECT frame, r;
    GetWindowRect(form.Handle(), &frame);
    GetWindowRect(button.Handle(), &r);
    OffsetRect(&r, -frame.left, -frame.top);
    return r;
}

} // namespace

TEST(ButtonIcon, CountsTheIconsOfAFileAndGivesTheSmallIconSize)
{
    TempFolder temp;
    WriteIconFile(temp / "red.ico", FramedRed);
    WriteBytes(temp / "plain.txt", "no icons here");
    int width = 0, height = 0;
    EXPECT_EQ(GetIconsCount(temp / "red.ico", &width, &height), 1);
    EXPECT_EQ(width, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(height, GetSystemMetrics(SM_CYSMICON));
    EXPECT_EQ(GetIconsCount(temp / "red.ico"), 1);
    for (const AnsiString& file : {temp / "plain.txt", temp / "missing.ico"}) {
        width = height = -1;
        EXPECT_EQ(GetIconsCount(file, &width, nullptr), 0) << file;
        EXPECT_EQ(width, GetSystemMetrics(SM_CXSMICON)) << file;
        EXPECT_EQ(height, -1) << file;
    }
}

TEST(ButtonIcon, TheButtonShowsTheChosenIconAndNothingOfTheOneBefore)
{
    TempFolder temp;
    WriteIconFile(temp / "red.ico", FramedRed);
    WriteIconFile(temp / "ring.ico", BlueRing);
    WriteBytes(temp / "plain.txt", "no icons here");

    TComponent owner;
    TForm& form = TestForm(owner, "Speed buttons", 1, 160, 70);
    TSpeedButton& button = TComponent::Make<TSpeedButton>(
        owner, {.Control = {.Parent = &form, .Name = "SB_Red", .Left = 40, .Top = 20, .Width = 28, .Height = 28}});
    TSpeedButton& other = TComponent::Make<TSpeedButton>(
        owner, {.Control = {.Parent = &form, .Name = "SB_Ring", .Left = 90, .Top = 20, .Width = 28, .Height = 28}});
    form.FinishCreate();
    form.Show();
    PumpFor(200);

    // An index past the last icon (here 1, the count) takes the first.
    SetBtnIcon(temp / "red.ico", &button, 1);
    SetBtnIcon(temp / "ring.ico", &other, -1);
    EXPECT_EQ(button.Glyph().Width(), GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(button.Glyph().Height(), GetSystemMetrics(SM_CYSMICON));
    WindowPixels shot = CaptureWindow(form.Handle());
    SaveScreenshot(shot, "speed_buttons");
    const RECT red = ButtonArea(form, button), ring = ButtonArea(form, other);
    EXPECT_EQ(shot.Count(RGB(255, 0, 0), red), 8 * 8);
    EXPECT_EQ(shot.Count(RGB(0, 0, 0), red), 4 * 9); // the frame, black kept black
    EXPECT_EQ(shot.Count(RGB(0, 0, 255), ring), 12 * 12 - 8 * 8);
    // Through the icon's clear parts the button's face shows, not white.
    EXPECT_EQ(shot.At(red.left + 4, red.top + 4), GetSysColor(COLOR_BTNFACE));

    // A second icon on the same button: nothing of the red one is left.
    SetBtnIcon(temp / "ring.ico", &button, 0);
    shot = CaptureWindow(form.Handle());
    SaveScreenshot(shot, "speed_buttons_changed");
    EXPECT_EQ(shot.Count(RGB(255, 0, 0), red), 0);
    EXPECT_EQ(shot.Count(RGB(0, 0, 0), red), 0);
    EXPECT_EQ(shot.Count(RGB(0, 0, 255), red), 12 * 12 - 8 * 8);
    const int middleX = (red.left + red.right) / 2, middleY = (red.top + red.bottom) / 2;
    EXPECT_EQ(shot.At(middleX, middleY), GetSysColor(COLOR_BTNFACE));

    // A file without icons, or no file, changes nothing.
    SetBtnIcon(temp / "plain.txt", &button, 0);
    SetBtnIcon(temp / "missing.ico", &button, 0);
    shot = CaptureWindow(form.Handle());
    EXPECT_EQ(shot.Count(RGB(0, 0, 255), red), 12 * 12 - 8 * 8);

    int clicks = 0;
    button.OnClick = [&](TControl&) { ++clicks; };
    SendMessageW(button.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
}
