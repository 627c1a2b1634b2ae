/*
 * Checks FindContainerStart, which reads the PE image at the start of a stream and returns the
 * offset where its ordinary sections end, the place where a container is appended. Section and Pe
 * describe images that BuildPeImage turns into bytes. Find writes those bytes to a file, scans it
 * from its middle and records three things: the start, the size reported through the out parameter
 * and the position left behind. Every case expects the stream rewound to 0 and the size set to the
 * file's length, even when no image can be read and the start is 0.
 */
#include "updater/engine/uContainer.h"
#include "updater/engine/Usum32.h"

#include "../support/ContainerWriter.h"
#include "../support/ProcessDriver.h"
#include "../support/TempFolder.h"

#include "rtl/FileUtils.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

PeSection Section(uint32_t offset, uint32_t size)
{
    PeSection s;
    s.RawOffset = offset;
    s.RawSize = size;
    return s;
}

PeImage Pe(std::vector<PeSection> sections, bool pe64 = false)
{
    PeImage pe;
    pe.Pe64 = pe64;
    pe.Sections = std::move(sections);
    return pe;
}

// The given section sits between two ordinary ones at 0x400 and 0xA00. When the sum stops at the
// odd section, the start is 0x400 + 0x200 = 0x600.
PeImage WithOdd(PeSection odd)
{
    return Pe({Section(0x400, 0x200), odd, Section(0xA00, 0x200)});
}

struct Found {
    uint32_t Start;
    uint32_t FileSize;
    int64_t PositionAfter;
};

// FindContainerStart over a file of these bytes, started from the middle of
// the stream so that the position it leaves shows.
Found Find(const TempFolder& tmp, const AnsiString& bytes)
{
    AnsiString name = tmp / "c.exe";
    WriteBytes(name, bytes);
    TFileStream s(name, fmOpenRead | fmShareDenyNone);
    s.SetPosition(int64_t(bytes.size() / 2));
    Found f{};
    // A value no case can produce, so the test sees that the size was written.
    f.FileSize = 0xDEADBEEF;
    f.Start = FindContainerStart(s, f.FileSize);
    f.PositionAfter = s.Position();
    return f;
}

} // namespace

TEST(FindContainerStart, EndsAtTheLastOrdinarySectionOfTheImage)
{
    PeSection reloc = Section(0x600, 0x400);
    reloc.Relocations = 0x1234;
    PeSection lines = Section(0x600, 0x400);
    lines.Linenumbers = 8;
    PeSection relocCount = Section(0x600, 0x400);
    relocCount.RelocationCount = 1;
    PeSection lineCount = Section(0x600, 0x400);
    lineCount.LinenumberCount = 1;
    PeSection noFlags = Section(0x600, 0x400);
    noFlags.Characteristics = 0;
    PeSection bss = Section(0, 0); // uninitialised data: no raw bytes, still ordinary
    bss.Characteristics = 0xC0000080;
    PeImage late = SimplePe({0x200, 0x200});
    late.LfaNew = 0x100;

    // The start is the first raw offset plus the raw sizes of the ordinary sections that follow
    // without a break. For three sections that is 0x400 + 0x200 + 0x600 + 0x200 = 0xE00, and it is
    // 0x800 when a bss section adds nothing.
    const struct {
        const char* what;
        PeImage pe;
        uint32_t start; // 0: the image's own size
    } cases[] = {
        {"32-bit, three sections", SimplePe({0x200, 0x600, 0x200}), 0x400 + 0xA00},
        {"64-bit, three sections", SimplePe({0x200, 0x600, 0x200}, true), 0x400 + 0xA00},
        {"e_lfanew further on", late, 0x800},
        {"first raw offset from the first section that has one", Pe({bss, Section(0x400, 0x200), Section(0x600, 0x200)}), 0x800},
        {"bss between", Pe({Section(0x400, 0x200), bss, Section(0x600, 0x200)}, true), 0x800},
        {"no sections", Pe({}), 0},
        {"relocations stop the sum", WithOdd(reloc), 0x600},
        {"line numbers stop the sum", WithOdd(lines), 0x600},
        {"relocation count stops the sum", WithOdd(relocCount), 0x600},
        {"line-number count stops the sum", WithOdd(lineCount), 0x600},
        {"zero characteristics stop the sum", WithOdd(noFlags), 0x600},
        {"odd first header: its raw offset alone", Pe({reloc, Section(0xA00, 0x200)}), 0x600},
    };
    TempFolder tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AnsiString image = BuildPeImage(c.pe);
        const uint32_t expected = c.pe.Sections.empty() ? 0 : c.start;
        // The image alone.
        Found bare = Find(tmp, image);
        EXPECT_EQ(bare.Start, expected);
        EXPECT_EQ(bare.FileSize, image.size());
        EXPECT_EQ(bare.PositionAfter, 0);
        // With a container behind it the start does not move.
        ContainerWriter w;
        // The container's image is the bytes up to the expected start, or the whole image when
        // there is no start, so the container begins where FindContainerStart should find it.
        w.Image = image.substr(0, expected ? expected : image.size());
        w.Items = {WholeFileItem("EXE\\qir.exe", "program")};
        const AnsiString file = w.Bytes();
        Found full = Find(tmp, file);
        EXPECT_EQ(full.Start, expected);
        EXPECT_EQ(full.FileSize, file.size());
        EXPECT_EQ(full.PositionAfter, 0);
    }
}

TEST(FindContainerStart, GivesZeroWhenNoImageCanBeRead)
{
    AnsiString pe = BuildPeImage(SimplePe({0x200}));
    AnsiString farHeader = pe;
    // Bytes 60 to 63 hold e_lfanew; with 0x00010000 there the PE header lies past the file's end.
    farHeader[60] = '\x00';
    farHeader[61] = '\x00';
    farHeader[62] = '\x01'; // e_lfanew 0x10000, behind the end

    const struct {
        const char* what;
        AnsiString bytes;
    } cases[] = {
        {"empty", ""},
        {"3 bytes", "MZ\x90"},
        {"4 bytes", AnsiString("MZ\x90\x00", 4)},
        {"DOS header cut short", pe.substr(0, 40)},
        {"PE headers cut short", pe.substr(0, 0x80 + 100)},
        {"section table cut short", pe.substr(0, 0x80 + 248 + 10)},
        {"e_lfanew behind the end", farHeader},
    };
    TempFolder tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Found f = Find(tmp, c.bytes);
        EXPECT_EQ(f.Start, 0u);
        EXPECT_EQ(f.FileSize, c.bytes.size());
        EXPECT_EQ(f.PositionAfter, 0);
    }
}

TEST(FindContainerStart, FindsTheEndOfOurOwnProgramFiles)
{
    // The 64-bit program beside this test and the 32-bit release, read as
    // data: the container is appended right behind the last section.
    const struct {
        const char* what;
        AnsiString file;
    } programs[] = {
        {"the 64-bit test build", BuiltProgramFile()},
        {"the 32-bit release", BuiltReleaseFile()},
    };
    TempFolder tmp;
    for (const auto& p : programs) {
        SCOPED_TRACE(p.what);
        if (p.file.empty())
            continue; // the release build was skipped on request
        const AnsiString exe = ReadBytes(p.file);
        ASSERT_EQ(exe.substr(0, 2), "MZ") << p.file << " was not built";
        Found bare = Find(tmp, exe);
        EXPECT_EQ(bare.Start, exe.size()); // stripped: nothing behind the last section

        ContainerWriter w;
        w.Image = exe;
        w.Items = {PlaceholderItem(), WholeFileItem("CFG\\cfg.qir", AnsiString(3000, 'c'))};
        w.Builds = {1700000000, 1, 1700000100, 2};
        const AnsiString name = tmp / "qirupd.exe";
        w.Write(name);
        TFileStream s(name, fmOpenRead | fmShareDenyNone);
        // The written container carries a trailer that CheckFileTrailer accepts. The start is
        // still the program's own length, and the reported size is the whole file's.
        EXPECT_TRUE(CheckFileTrailer(s));
        uint32_t size = 0;
        EXPECT_EQ(FindContainerStart(s, size), exe.size());
        EXPECT_EQ(int64_t(size), s.Size());
    }
}
