#pragma once
// Versions of the package as comparable numbers.
#include "rtl/AnsiString.h"
#include "rtl/Exception.h"

#include <cstdint>

// a.b.c[.d] as one number, a in the top byte down to d in the low byte, each
// part cut to its low 8 bits. A missing d is 0, a d that is not a number 255,
// more than four parts give 0. Raises EConvertError when a, b or c is not an
// integer.
uint32_t VersionToNumber(const AnsiString& version);

#include "rtl/AnsiString.h"

struct UpdateJob;

// Finds ProductDir's configuration file "cfg.qir", reads its first 1492
// bytes straight into Cfg, switches the updater's language to the package's
// and takes the installed version (without its generation prefix) into
// InstalledEdition. One log level below the caller; false after its own
// failure lines.
bool DetectEdition(UpdateJob& job);

// Whether the installed version fits the container's source and target
// versions, the run's mode (supplement for the same a.b.c as the target,
// update otherwise, with the main window's caption to match), and whether
// the installed build is in the container's build table. One log level
// below the caller; false after its own failure lines.
bool CompareEditions(UpdateJob& job);

// The build number of an installed main program: the time stamp of its PE
// file header. 0 when the file is too short to hold one. Raises when the
// file cannot be opened; it is opened for reading with writing denied.
uint32_t ReadInstalledBuild(const AnsiString& mainExePath);
