#pragma once
// What the commit line relies on: every file that the run made or changed
// is on the disk before the line says that the run is complete. Written
// files reach the disk when the system gets round to them; a power loss
// after the commit line would otherwise find a result without its data and
// a replay that only cleans up (the supplement's backup already gone).
struct UpdateJob;

// Flushes the configuration file and every entry's file (a supplement), or
// every file of the new folder and the desktop shortcut (an update). False,
// after a line naming the file, when one cannot be flushed.
bool FlushRunResults(const UpdateJob& job);
