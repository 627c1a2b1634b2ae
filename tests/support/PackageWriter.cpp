/*
 * Writes a minimal installed package into a folder for the tests. It builds a zero-filled
 * configuration block with the language, the version and the variant set at fixed offsets. It
 * builds a PE image whose time stamp carries the build number. It writes both, then any extra
 * files, creating sub-folders as needed.
 */
#include "PackageWriter.h"

#include "ContainerWriter.h"
#include "DataFileBytes.h"
#include "TempFolder.h"
#include "rtl/FileUtils.h"

#include <algorithm>

namespace {

constexpr size_t CfgLang = 19;
constexpr size_t CfgVersion = 36;
constexpr size_t CfgVersionLen = 10;
constexpr size_t CfgVariant = 90;

void WriteInto(const AnsiString& folder, const AnsiString& name, const AnsiString& bytes)
{
    // The name may hold sub-folders, so the parent folder of the full path is created first.
    ForceDirectories(ExtractFileDir(folder + name));
    WriteBytes(folder + name, bytes);
}

} // namespace

AnsiString PackageCfgBytes(uint8_t lang, const AnsiString& version, uint8_t variant)
{
    AnsiString block(1492, '\0');
    block[CfgLang] = char(lang);
    // Replaces at most 10 characters in place, so the block stays 1492 bytes. "5-3.10.2" fills
    // offsets 36–43 and leaves 44 as a zero terminator.
    block.replace(CfgVersion, std::min(version.size(), CfgVersionLen), version.substr(0, CfgVersionLen));
    block[CfgVariant] = char(variant);
    return CfgFileBytes(block, {"", "", "", "", "", "", "", "", "", ""});
}

AnsiString MainProgramBytes(uint32_t build)
{
    PeImage pe = SimplePe({0x200, 0x200});
    pe.TimeDateStamp = build;
    return BuildPeImage(pe);
}

void PackageWriter::Write(const AnsiString& folder) const
{
    WriteInto(folder, "CFG\\cfg.qir", PackageCfgBytes(Lang, Version, Variant));
    WriteInto(folder, "EXE\\qir.exe", MainProgramBytes(Build));
    // The extra files are written after the configuration and the program.
    for (const auto& [name, bytes] : Files)
        WriteInto(folder, name, bytes);
}
