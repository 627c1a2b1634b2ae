#pragma once
// The last step of the preparation: the package folder made ready for the
// entries. A supplement changes the package in place, so every file that
// will change is first copied into the backup folder; an update copies the
// package into the new folder chosen in the destination dialog. Both create
// the run's recovery file and leave it open in the job's RecoveryStream.
#include "updater/engine/uExecutor.h"

// An entry whose file the run changes: a patch, a whole file, or the
// installation's own variant of a file.
bool IsSelected(const ContainerEntry& entry);

// The free space that the backup leaves for the run besides its own needs.
inline constexpr uint64_t BackupReserveBytes = uint64_t(4) << 20;

// Supplement mode: free space test (an error box and false when it lacks),
// then the configuration file copied and every file of a selected entry
// linked (copied where links fail) into ProductDir + "~BACKUP.~UP\", each
// backup recorded before the file is touched, the lines put in together
// (RecoveryBatch) before the first original is hidden; files to be patched renamed to
// their "$S$" name (the database, whose saved source the pre-step writes,
// gets a work copy there instead when its backup is a link), the target of
// the selected variant item deleted. One log level below the caller.
bool BackupBeforeChanges(UpdateJob& job);

// Update mode: ProductDir copied file by file into DestDir (optionally as a
// clean installation, or without the automatic-save folder), after the
// user has confirmed the antivirus question; files to be patched go in
// under their "$S$" name, files to be unpacked whole are left out. True
// also when the user said No (then RunCancelled is set and the new, empty
// folder is gone again). Frees ItemNames. One log level below the caller.
bool CopyProductFolder(UpdateJob& job);
