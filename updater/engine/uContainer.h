#pragma once
// Where the appended container begins in the container file: behind the
// executable image, whose end the PE section headers give.
#include "rtl/FileStream.h"

#include <cstdint>

// Sets fileSize to the stream's size (low 32 bits) and returns the end of the
// executable image: the first section's raw-data offset plus the raw sizes of
// the ordinary section headers, up to the first one that is not ordinary.
// 0 when it cannot be computed (a stream under 4 bytes, headers cut short).
// A result equal to fileSize means nothing lies behind the image. Never
// raises; leaves the stream at position 0.
uint32_t FindContainerStart(TFileStream& stream, uint32_t& fileSize);

#include "rtl/AnsiString.h"

struct UpdateJob;

// The trailer at the container file's end, read backwards: each length word
// follows its text. Distances are counted back from the file's size S; G is
// the build count, L1 and L2 the lengths of the target and source versions.
//   S - 26 - 4G - L1 - L2 - 48N   entry table, N entries
//   S - 26 - 4G - L1 - L2         u32 EntryCount N, u32 BackupSpace, u32 GrowthSpace
//   S - 14 - 4G - L1 - L2         SourceVersion, then its u16 length L2
//   S - 12 - 4G - L1              TargetVersion, then its u16 length L1
//   S - 10 - 4G                   G u32 build values
//   S - 10                        u16 BuildCount G
//   S - 8                         u32 FileLength, u32 FileSum
namespace TrailerLayout {
constexpr uint32_t BuildCountBack = 10; // G sits this far before the end
constexpr uint32_t BuildSize = 4;
constexpr uint32_t LengthSize = 2;
constexpr uint32_t CountsSize = 12; // EntryCount, BackupSpace, GrowthSpace
constexpr uint32_t EntryCount = 0;
constexpr uint32_t BackupSpace = 4;
constexpr uint32_t GrowthSpace = 8;
} // namespace TrailerLayout

// Reads the trailer, the build table, the versions (choosing the run's mode
// through CompareEditions on the way), the entry table and every item's
// header into the job, lists the items in the log and names the recovery and
// protocol files after the target version. One log level below the caller.
// False when a field lies outside the container, the target version or an
// item name is not safe to use (or names the container file itself), two
// items name one file (in any case of letters, as a short alias of a
// package file, or as two variants of one number), the installation does
// not fit, or an item's kind is unknown; the caller adds its own failure
// line.
bool ReadContainerIndex(UpdateJob& job, uint32_t containerStart, uint32_t fileSize);

// The target version goes into file names and into the configuration
// record: digits and points only, 1 to 7 characters.
bool IsSafeTargetVersion(const AnsiString& version);

// An item's name is a path below the package folder: not empty, relative,
// without drive, ":", "/", wildcards, control characters, empty, "." or ".."
// parts, parts ending in a point or blank, device names, or a closing "\";
// and not inside the run's backup folder.
bool IsSafeItemName(const AnsiString& name);

// RecoveryFileName and ProtocolFileName of the run in productDir (which ends
// in "\"): "qir_" + version + ".txt" and "Протокол_" before that name.
void SetRunFileNames(const AnsiString& productDir, const AnsiString& targetVersion);
