// The shipped program runs from its own file alone: it may import only DLLs
// that every supported Windows has. Both built programs are read as data,
// the 32-bit release too.
#include "rtl/LittleEndian.h"
#include "updater/engine/PeFormat.h"

#include "../support/ProcessDriver.h"
#include "../support/TempFolder.h"

#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace PeFormat;

// The import and delay-import entries of the optional header's data
// directory, counted from the directory's start.
constexpr int ImportDirectory = 1;
constexpr int DelayImportDirectory = 13;
constexpr int OptDataDirectory32 = 96;
constexpr int OptDataDirectory64 = 112;
constexpr int ImportDescriptorSize = 20;
constexpr int ImportDescriptorName = 12;
constexpr int DelayDescriptorSize = 32;
constexpr int DelayDescriptorName = 4;

struct PeFile {
    const AnsiString& bytes;
    bool pe64 = false;
    uint32_t lfaNew = 0;

    const unsigned char* At(uint64_t offset, uint64_t size) const
    {
        if (offset > bytes.size() || size > bytes.size() - offset)
            throw std::runtime_error("outside the file at " + std::to_string(offset));
        return reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
    }
    uint64_t Optional() const { return uint64_t(lfaNew) + PeOptionalHeader; }

    // The file offset of a relative virtual address, through the section
    // that holds it.
    uint64_t FileOffset(uint32_t rva) const
    {
        const unsigned char* pe = At(lfaNew, PeHeadersSize);
        uint32_t sections = LeU16(pe + PeNumberOfSections);
        uint64_t table = Optional() + LeU16(pe + PeSizeOfOptionalHeader);
        for (uint32_t i = 0; i < sections; ++i) {
            const unsigned char* h = At(table + uint64_t(i) * SectionHeaderSize, SectionHeaderSize);
            uint32_t va = LeU32(h + SecVirtualAddress);
            uint32_t size = std::max(LeU32(h + SecVirtualSize), LeU32(h + SecSizeOfRawData));
            if (rva >= va && rva - va < size)
                return uint64_t(LeU32(h + SecPointerToRawData)) + (rva - va);
        }
        throw std::runtime_error("no section holds RVA " + std::to_string(rva));
    }

    std::string Text(uint32_t rva) const
    {
        uint64_t pos = FileOffset(rva);
        std::string s;
        for (;; ++pos) {
            char c = char(*At(pos, 1));
            if (c == 0)
                return s;
            s += c;
        }
    }

    // The DLL names of one import table: descriptors of `size` bytes, each
    // with its name's RVA at `nameField`, up to an all-zero one.
    std::vector<std::string> Names(int directory, int size, int nameField) const
    {
        uint64_t dir = Optional() + (pe64 ? OptDataDirectory64 : OptDataDirectory32) + uint64_t(directory) * 8;
        uint32_t rva = LeU32(At(dir, 8));
        std::vector<std::string> names;
        if (rva == 0)
            return names;
        for (uint64_t pos = FileOffset(rva);; pos += size) {
            const unsigned char* d = At(pos, size);
            if (std::all_of(d, d + size, [](unsigned char b) { return b == 0; }))
                return names;
            names.push_back(Text(LeU32(d + nameField)));
        }
    }
};

std::vector<std::string> ImportedDlls(const AnsiString& exe, bool& pe64)
{
    PeFile f{exe};
    f.lfaNew = LeU32(f.At(DosLfaNew, 4));
    f.pe64 = LeU16(f.At(f.Optional() + OptMagic, 2)) == 0x20B;
    pe64 = f.pe64;
    std::vector<std::string> all = f.Names(ImportDirectory, ImportDescriptorSize, ImportDescriptorName);
    for (const std::string& n : f.Names(DelayImportDirectory, DelayDescriptorSize, DelayDescriptorName))
        all.push_back(n);
    return all;
}

// DLLs that come with every Windows the package supports.
const std::set<std::string> SystemDlls = {
    "ADVAPI32.DLL", "COMCTL32.DLL", "COMDLG32.DLL", "GDI32.DLL",  "KERNEL32.DLL", "MSIMG32.DLL",
    "MSVCRT.DLL",   "OLE32.DLL",    "OLEAUT32.DLL", "SHELL32.DLL", "USER32.DLL",  "VERSION.DLL",
    "WINSPOOL.DRV", "SHLWAPI.DLL",  "UXTHEME.DLL",  "WINMM.DLL"};

} // namespace

TEST(ProgramFile, ImportsOnlyDllsThatEveryWindowsHas)
{
    const struct {
        const char* what;
        AnsiString file;
        bool pe64;
    } programs[] = {
        {"the 64-bit test build", BuiltProgramFile(), true},
        {"the 32-bit release", BuiltReleaseFile(), false},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.what);
        if (p.file.empty())
            continue; // the release build was skipped on request
        const AnsiString exe = ReadBytes(p.file);
        ASSERT_EQ(exe.substr(0, 2), "MZ") << p.file << " was not built";
        bool pe64 = false;
        std::vector<std::string> dlls = ImportedDlls(exe, pe64);
        EXPECT_EQ(pe64, p.pe64);
        std::string listed;
        for (const std::string& dll : dlls)
            listed += dll + " ";
        EXPECT_NE(listed.find("KERNEL32.dll"), std::string::npos) << listed;
        for (const std::string& dll : dlls)
            EXPECT_TRUE(SystemDlls.count(AnsiUpperCase(dll))) << dll << " is not part of Windows";
    }
}
