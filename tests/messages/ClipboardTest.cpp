// Plain text on the Windows clipboard: round trips in code page 1251, the
// order of the formats, blocks without a terminator, and a busy clipboard.
#include "messages/Ukeycode.h"
#include "ui/Clipboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Replaces the clipboard's content with exactly these blocks (each of the
// given bytes, no terminator added).
void PutBlocks(const std::vector<std::pair<UINT, std::string>>& blocks)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    for (const auto& [format, bytes] : blocks) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        ASSERT_TRUE(h);
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
        EXPECT_TRUE(SetClipboardData(format, h));
    }
    CloseClipboard();
}

std::string Wide(const wchar_t* text, bool terminated)
{
    size_t n = std::wcslen(text) + (terminated ? 1 : 0);
    return std::string(reinterpret_cast<const char*>(text), n * sizeof(wchar_t));
}

// What another program reads as Unicode text.
WideString UnicodeOnClipboard()
{
    WideString text;
    if (!OpenClipboard(nullptr))
        return L"(busy)";
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return text;
}

// Holds the clipboard open from another thread for the length of a scope.
class BusyClipboard {
public:
    BusyClipboard()
        : thread_([this] {
              opened_ = OpenClipboard(nullptr) != FALSE;
              ready_ = true;
              while (!release_)
                  Sleep(1);
              if (opened_)
                  CloseClipboard();
          })
    {
        while (!ready_)
            Sleep(1);
    }
    ~BusyClipboard()
    {
        release_ = true;
        thread_.join();
    }
    bool Opened() const { return opened_; }

private:
    std::atomic<bool> ready_{false}, release_{false}, opened_{false};
    std::thread thread_;
};

} // namespace

TEST(Clipboard, CyrillicTextMakesTheRoundTripAndOthersReadItAsUnicode)
{
    const AnsiString text = "Жук, ёж i ґава: №5";
    ASSERT_TRUE(Text2Clipboard(text));
    EXPECT_EQ(Clipboard2Text(true), text);
    EXPECT_EQ(Clipboard2Text(false), text);
    EXPECT_EQ(UnicodeOnClipboard(), ToWide(text));
}

TEST(Clipboard, WithoutKeepAllControlCharactersGoAndTheTextIsTrimmed)
{
    struct Case { const char* text; const char* plain; };
    const Case cases[] = {
        {"  a\tb\r\n", "ab"},
        {"a b", "a b"},
        {"\tЯ\x01 \xFF  ", "Я \xFF"},
        {"x\r\ny\r\n", "xy"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Text2Clipboard(c.text));
        EXPECT_EQ(Clipboard2Text(true), c.text);
        EXPECT_EQ(Clipboard2Text(false), c.plain) << c.text;
    }
}

TEST(Clipboard, UnicodeTextIsReadBeforeEightBitText)
{
    PutBlocks({{CF_UNICODETEXT, Wide(L"\x0416wide", true)}, {CF_TEXT, std::string("narrow", 7)}});
    EXPECT_EQ(Clipboard2Text(true), "Жwide");
}

TEST(Clipboard, ABlockIsReadWithinItsSizeInEachFormat)
{
    // Every block lies in a buffer that goes on behind it; only `size`
    // bytes belong to it. (Wine's clipboard ends the text blocks it hands
    // out itself, so the bound is shown here on bare blocks.)
    const std::string wideAb = Wide(L"ab\x0416\x0491zz", false);
    struct Case { UINT format; std::string bytes; size_t size; UINT oem; const char* text; };
    const Case cases[] = {
        {CF_UNICODETEXT, wideAb, 6, 0, "abЖ"},
        {CF_UNICODETEXT, wideAb, 7, 0, "abЖ"}, // an odd last byte is no character
        {CF_UNICODETEXT, Wide(L"a\0b", true), 8, 0, "a"},
        {CF_UNICODETEXT, wideAb, 0, 0, ""},
        {CF_TEXT, "Жук and more", 3, 0, "Жук"},
        {CF_TEXT, std::string("ab\0cd", 5), 5, 0, "ab"},
        {CF_OEMTEXT, "\x86\xE3\xAA and more", 3, 866, "Жук"},
        {CF_OEMTEXT, std::string("\x86\0\xE3", 3), 3, 866, "Ж"},
        {CF_BITMAP, "abc", 3, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipboardBlockText(c.format, c.bytes.data(), c.size, c.oem), c.text)
            << "format " << c.format << " size " << c.size;
}

TEST(Clipboard, AnEmptyTextLeavesTheClipboardAlone)
{
    ASSERT_TRUE(Text2Clipboard("kept"));
    EXPECT_FALSE(Text2Clipboard(""));
    EXPECT_EQ(Clipboard2Text(true), "kept");
}

TEST(Clipboard, ABusyClipboardGivesNoTextAndRefusesText)
{
    ASSERT_TRUE(Text2Clipboard("before"));
    {
        BusyClipboard busy;
        ASSERT_TRUE(busy.Opened());
        EXPECT_EQ(Clipboard2Text(true), "");
        EXPECT_FALSE(Text2Clipboard("during"));
    }
    EXPECT_EQ(Clipboard2Text(true), "before");
}

TEST(Clipboard, NoTextOnTheClipboardGivesAnEmptyText)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(Clipboard2Text(true), "");
}
