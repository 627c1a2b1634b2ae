#pragma once
// Shortcuts on the user's desktop: desktop folder + name + ".lnk", made and
// read through the shell's link object. The functions keep no state; each
// finds the desktop anew and reports only through its result.
#include "rtl/AnsiString.h"

// The "Desktop" value of the current user's shell-folder key. A value that
// is not a plain string is not expanded: the desktop is then sought under
// the Windows folder. failed is cleared and folder ends in "\" when an
// existing folder was found.
void GetDesktopFolderFromRegistry(bool& failed, AnsiString& folder);
// The shell's desktop directory, else the desktop; folder empty on failure.
void GetDesktopFolderFromShell(bool& failed, AnsiString& folder);
// The registry first, the shell when the registry fails.
void GetDesktopFolder(bool& failed, AnsiString& folder);

// A shortcut name is one plain file name: no folder parts, no wildcards.
// Names that are not are never looked up, so no file outside the desktop
// folder is tested, read or deleted.
bool IsShortcutName(const AnsiString& name);
// The shortcut file of name, or empty when the desktop cannot be found or
// the name is not a plain file name.
AnsiString ShortcutFile(const AnsiString& name);

// True when the desktop holds name + ".lnk" under that very name (a match
// through a short alias does not count).
bool DesktopShortcutExists(const AnsiString& name);
// The shortcut's target path upper-cased in the user's locale; empty when
// it cannot be read.
AnsiString GetDesktopShortcutTarget(const AnsiString& name);
// True when the shortcut is gone, with the new copy of it that a broken
// making can leave: deleted, or there was none. False when one could not be
// deleted or the desktop cannot be found.
bool DeleteDesktopShortcut(const AnsiString& name);
// True when the desktop holds the shortcut or its new copy.
bool DesktopShortcutOrCopyExists(const AnsiString& name);

// Saves a shell link at linkFile; true only when every step succeeded.
bool CreateShellLink(const AnsiString& target, const AnsiString& workingFolder, const WideString& linkFile,
                     const AnsiString& arguments, const AnsiString& description);
// Replaces the desktop shortcut name with one to target, the name as its
// description: saved as a new copy beside its name (datafiles/Dnewcopy.h),
// flushed, and put in its place by a rename with write-through, so that the
// shortcut is on the disk, with every change of names of the desktop's
// drive before it, when the call returns. The desktop can lie on another
// drive than the package, whose recovery file's commit line keeps the
// changes of names of its own drive alone. False when the desktop cannot be
// found or the link not saved or put in place (no new copy is left then).
bool CreateDesktopShortcut(const AnsiString& target, const AnsiString& name, const AnsiString& workingFolder);
