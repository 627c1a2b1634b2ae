#pragma once
// What the commit line relies on: every file that the run made or changed
// is on the disk before the line says that the run is complete. Written
// files reach the disk when the system gets round to them; a power loss
// after the commit line would otherwise find a result without its data and
// a replay that only cleans up (the supplement's backup already gone).
//
// The names of the results too: the commit line goes in by a rename with
// write-through in the package's folder, which takes the changes of names
// of the package's drive alone to the disk. An update's new folder and the
// desktop shortcut can lie on other drives; each of those drives gets its
// own rename with write-through after the run's last change of names on
// it: the configuration of the new folder, written last of all the folder's
// files and put in place through its new copy (datafiles/Dnewcopy.h), and
// the shortcut, put in place the same way (Ucrlnk.h).
struct UpdateJob;

// Flushes the configuration file and every entry's file (a supplement), or
// every file of the new folder (an update; the shortcut is on the disk
// since it was made). False, after a line naming the file, when one cannot
// be flushed.
bool FlushRunResults(const UpdateJob& job);
