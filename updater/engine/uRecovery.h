#pragma once
// The recovery file of a run, and its replay at the next start.
//
// The file (RecoveryFileName: the package folder + "qir_" + target version +
// ".txt") is 8-bit text in code page 1251 without a signature, one command
// per line, each line ended by CR LF (a lone CR or LF also ends a line when
// read). Paths are full paths. The first one or two characters give the
// command, the rest of the line is its argument:
//
//   BF<target>|<backup>   put the backup back in place of the target
//   BL<target>|<backup>   the same
//   BD<folder>            create the folder (one level) when it is missing
//   F<file>               delete the file when it exists
//   D<folder>             delete the whole folder tree
//   L<name>               delete the desktop shortcut <name>.lnk (and the
//                         new copy of it that a broken making can leave)
//   C                     commit: every change of the run is complete
//   R                     rolled back: a replay undid every change of the run
//
// The separator "|" splits at its first occurrence. Any other line, and an
// empty one, is skipped.
//
// Writing. Every line is in the file before the change it covers is made:
// "BF" after its backup (a real copy is flushed to the disk first; a hard
// link shares the original's data, already on the disk) and before the
// target is renamed, deleted or overwritten; "F" before the file is made;
// "D" of a new folder (an update's destination, or a folder that a
// supplement makes inside the package for a new item) before the folder is
// created; "L" before the shortcut is made. The commit line "C" is written,
// last, once every entry and the configuration step have succeeded, and
// before the clean-up (the removal of the backup folder). So a broken run
// leaves lines for every change that can have happened, and a committed run
// is never rolled back.
//
// Durability, under what Windows documents of a power loss (the model of
// tests/powerloss/PowerLossModel.h): what was written to a file is on the
// disk once FlushFileBuffers on it has returned, the rest may be kept in
// any part, order and sector, or read as zeros; changes of names (files
// made, renamed, deleted, linked, folders) are kept, per drive, in their
// order up to some point, and a rename with MOVEFILE_WRITE_THROUGH that has
// returned is on the disk with every change of names of its drive before
// it; a flush keeps no change of names. So two orders must be kept:
// - A line before the change it covers ("F", "D", "L", and the backup's
//   lines before an original is hidden): the line is flushed before the
//   change is asked for (the recovery file was made before, so a change of
//   names on its drive that is kept keeps the file's name too). Lines of
//   the execution phase ("D", "L") are flushed as they are written. An
//   update's destination line, the first, goes in through, as the lines
//   below do, before the folder is made: the new folder can lie on another
//   drive, whose changes of names keep nothing of the package's drive.
// - What a line names before the line: the backup's names and copies under
//   "BF", every result of the run under "C", every restore of a rollback
//   under "R". Written lines can reach the disk before any flush, so these
//   lines never go into the open file: the file is written anew beside
//   itself (its new copy, datafiles/Dnewcopy.h) with the lines at its end,
//   flushed, and put in its own place with write-through, after the
//   changes they rely on (real copies flushed, every result flushed before
//   the commit). The rename takes the changes of names of the package's
//   drive before it to the disk, and the lines reach the file's name only
//   with it. An update's results on other drives are made durable there
//   before the commit line (uFlushResults.h). The backup's
//   lines go in together: before the first change that hides or destroys
//   an original (a rename to "$S$", a variant's delete) and at the end of
//   the backup, before the execution phase changes anything.
// A process that is killed loses nothing (what was written is in the
// system's cache). A power loss can lose only lines that no change has
// relied on yet, and with them at most backups in the backup folder, which
// the replay's clean-up removes anyway. It can leave zeros where lines were
// being written (the file kept its new size without them, or a later
// sector without an earlier one): a line that holds a zero byte was never
// written whole, and the replay passes over it. It can leave the new file
// of lines beside the recovery file, which the clean-up removes. Removals
// are never made durable: the clean-up after a rollback repeats them.
//
// Replay (RecoverFromBackup):
// - A file without the commit line or the "R" line is rolled back: its
//   lines are replayed in file order, then the line "R" is appended (the
//   package is whole again, as before the run), then the clean-up runs. A
//   file with the commit line or the "R" line gets the clean-up only; the
//   caller learns which of the two it was, since after a committed run the
//   update is done and after a rollback it is still to be made. After a
//   rollback the clean-up first repeats the "F", "D" and "L" removals (a
//   power loss can keep the "R" line and lose them). The
//   clean-up removes the work files ("$S$", "$D$", and the new copy "$"
//   that the configuration step writes beside the configuration) of every
//   target a "BF", "BL" or "F" line names, and the package's backup folder "~BACKUP.~UP\"
//   with everything in it, whether or not its own "D" line was written
//   (during the rollback that line is left for the clean-up), and a new
//   file of lines left beside the recovery file.
// - A backup is a real copy, or a hard link: a second name of the target's
//   data (the run deletes or renames such a target, never writes it). A
//   backup that is still the target's own second name is left as it is: the
//   target holds the original. Otherwise the backup goes back by a rename
//   of a second name of it onto the target, when it is the run's own (no
//   other name, or only the target's "$S$"); else, and where links fail,
//   by a copy. Never is one name of a file copied onto another.
// - Backups stay until the clean-up removes the backup folder, so a
//   replay that is broken off can be repeated from the start.
// - A last line without its line end was cut while it was written; the
//   change it covers was never made, so the line is skipped. So is a line
//   that holds a zero byte.
// - Every path must lie inside the package folder (the recovery file's own
//   folder) or the run's destination folder, which is the folder of a "D"
//   line that is the file's first line (an update's copy writes it first).
//   A backup copy must lie inside the backup folder. A drive root, the
//   package folder itself, one of its parents, or a path through a link or
//   junction below those folders, is refused with a line naming it.
// - A read-only target is restored (its attribute is cleared first).
#include "rtl/AnsiString.h"
#include "rtl/FileStream.h"

#include <memory>
#include <vector>

// The package's backup folder under the package folder (both end in "\").
inline constexpr const char* BackupFolderName = "~BACKUP.~UP\\";

// Creates the recovery file anew (an older one is replaced), opened for
// this run alone; raises EFCreateError when it cannot be made.
std::unique_ptr<TFileStream> CreateRecoveryFile(const AnsiString& fileName);

// A line that cannot be written or put in place, or a path that the format
// cannot hold, raises the library's Exception, so that the change it would
// cover is never made.

// Lines before the change they cover, each appended at the end of the
// stream and on the disk when the call returns.
// "F" file: a file that the run will create.
void RecordNewFile(TFileStream& stream, const AnsiString& file);
// "D" folder: a folder tree that the run will create (ends in "\").
void RecordNewFolderTree(TFileStream& stream, const AnsiString& folder);
// "L" name: the desktop shortcut that the run will make.
void RecordShortcut(TFileStream& stream, const AnsiString& name);

// The backup's lines, gathered and put in together, as described above,
// once the backups they name are made.
class RecoveryBatch {
public:
    // "BF" target|backup of a real copy (flushed before its line).
    void BackupCopy(const AnsiString& target, const AnsiString& backup);
    // "BF" target|backup of a hard link of the target.
    void BackupLink(const AnsiString& target, const AnsiString& backup);
    // "F" file, "D" folder, as the writers above.
    void NewFile(const AnsiString& file);
    void NewFolderTree(const AnsiString& folder);
    // Every gathered line in the file, on the disk with every change of
    // names made before; the batch is empty afterwards.
    void WriteThrough(TFileStream& stream);

private:
    struct Line {
        enum Kind { Backup, NewFile, NewFolderTree } Of;
        AnsiString Path, BackupPath;
        bool FlushBackup;
    };
    std::vector<Line> lines_;
};

// "BF" target|backup of a real copy: a batch of one.
void RecordBackupCopy(TFileStream& stream, const AnsiString& target, const AnsiString& backup);
// "C": every change of the run is complete; only the clean-up remains. Put
// in as the backup's lines are, once every result is flushed.
void RecordCommit(TFileStream& stream);

// Replays the file named by RecoveryFileName, as described above. True when
// every command succeeded (an empty file too); the caller deletes the file
// then. runFinished, when given, is set when the file held the commit line:
// the broken run had made all its changes and was only cleaned up. Raises
// when the file cannot be read, before anything is replayed.
bool RecoverFromBackup(bool* runFinished = nullptr);
