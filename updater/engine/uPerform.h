#pragma once
// The execution phase of a run: every entry of the container applied to the
// destination folder in container order, then the package's configuration
// file rewritten, the desktop shortcut of an update made, the commit line
// written and, after a supplement, the backup folder removed.
// PerformUpdate itself is declared with the run in uExecutor.h.
#include "updater/engine/uExecutor.h"

#include <cstdint>

// Option bits and values that the configuration step stores.
namespace CfgUpdate {
constexpr uint32_t CleanInstall = 0x01000000;   // cleared, set again for a clean installation
constexpr uint32_t Supplemented = 0x00000400;
constexpr uint32_t Updated = 0x30088400;
constexpr uint8_t Flags126Updated = 0x04;
constexpr uint8_t Flags137Updated = 0x88;
constexpr uint32_t Value183 = 24;
constexpr uint32_t Value224Updated = 316;
// The target version goes in behind the generation digit and its hyphen,
// and with its terminator must stay inside the version field.
constexpr int OfsTargetVersion = 38;
constexpr size_t MaxTargetVersionLen = 7;
} // namespace CfgUpdate

// Reads DestDir + "CFG\cfg.qir" into Cfg, stores the run's version, options
// and destination folder in it and writes it back. False, without a line of
// its own, when the file cannot be read or written or the target version
// does not fit the record.
bool UpdateCfgFile(UpdateJob& job);
