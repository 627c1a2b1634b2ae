#pragma once
// What a power loss can leave on the disk, rebuilt from the journal of a
// run (rtl/ChangeHook.h, QIR_DISK_JOURNAL) and the disk as it was before.
//
// The model of the file system, from what Windows documents and no more:
// - Data. A write reaches the cache; only FlushFileBuffers on the file
//   promises that what was written to it before the flush is on the disk.
//   After a power loss a file holds everything written to it up to its last
//   flush before the loss; of the writes and size changes after that flush
//   any may be kept and any lost, in any order (a later one kept, an
//   earlier one lost). A write reaches the disk in sectors of 512 bytes
//   (counted from the file's start): a torn write keeps any of its sectors
//   and loses the others. A file that an unflushed write or size change
//   made longer may keep its new size without the data: zeros where the
//   data did not arrive; a write whose new size is lost keeps nothing
//   beyond the old end. A flush of one name of a file is a flush of the
//   file, whatever name it goes by. The older, kinder choices (a prefix of
//   the changes, the last one cut short at any byte) are among these.
// - Names. Creating, renaming, deleting and linking files, making and
//   removing folders, and making a file's size zero by creating it anew are
//   changes of names, which each volume's journal keeps in their order: a
//   power loss leaves those of a volume up to some point and loses all
//   after it (a lost suffix), each volume (a drive letter, a share) cut at
//   a point of its own. Only a rename with MOVEFILE_WRITE_THROUGH
//   ("rename-through" in the journal) promises that it is on the disk, once
//   it has returned (once the journal holds a later record, the program's
//   next change or a test's mark): with it every change of names of its
//   own volume before it is kept, and none of another volume. A flush keeps
//   no change of names, not even one of the flushed file. A rename stays on
//   its volume (one across volumes is no rename of the file system).
// - A file made by the system for the program (a shortcut) holds its final
//   bytes, unflushed like any other data.
// - Attributes are not modelled: the proof compares names and bytes.
#include "FileTree.h"
#include "rtl/AnsiString.h"

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

struct JournalRecord {
    AnsiString Kind;
    AnsiString Path;
    AnsiString Other;
    int64_t Offset = 0;
    AnsiString Data;
};

// The records of a journal file, in order; a change Windows refused, and a
// record cut at the end (a process ended while it was written), are left
// out.
std::vector<JournalRecord> ReadDiskJournal(const AnsiString& file);

// The volume of a full path: its drive ("C:") or its share
// ("\\SERVER\SHARE"), in upper case.
AnsiString VolumeOf(const AnsiString& path);

// The changes of names a loss keeps, per volume: so many of the volume's
// changes, in their order (a volume not listed keeps none).
using NamesKept = std::map<AnsiString, size_t>;
// "C: 3, Q: 1".
AnsiString Text(const NamesKept& names);

// Files and folders by full path.
struct DiskImage {
    std::map<AnsiString, AnsiString> Files; // full path -> bytes
    std::set<AnsiString> Folders;           // full paths without "\" at the end
};

// Every file and folder of tree under root (which ends in "\"): the folders
// on the way to each file, and the root itself.
void AddTree(DiskImage& image, const AnsiString& root, const FileTree& tree);
// The files and folders below root as a FileTree (empty folders as keys
// ending in "\"); nullopt when root itself is missing.
std::optional<FileTree> TreeAt(const DiskImage& image, const AnsiString& root);

// The sector in which a write reaches the disk whole or not at all.
inline constexpr int64_t SectorSize = 512;

// What a loss keeps of one unflushed change of a file's data.
struct DataFate {
    bool SizeKept = false;     // the size the change gave the file (a longer file keeps zeros where data is lost)
    bool AllData = false;      // a write's every sector arrived
    std::vector<bool> Sectors; // else: which of the write's sectors arrived (the sectors it touches, in order)

    static DataFate Whole() { return {true, true, {}}; }
};

// One choice of what a power loss at a point keeps.
struct PowerLoss {
    size_t Point = 0;               // records before it were asked for
    NamesKept Names;                // changes of names kept, per volume
    // The kinder choices: per file, a prefix of its data changes after its
    // last flush, the next one perhaps cut short.
    std::map<size_t, size_t> Kept;  // per file: data changes kept after its last flush
    std::optional<size_t> TornFile; // the file whose last kept write is cut
    size_t TornBytes = 0;           // how much of it is kept
    // Any choice: per file, the fate of each data change after its last
    // flush, in order (changes past the end are lost). A file listed here
    // takes no part in Kept and TornFile.
    std::map<size_t, std::vector<DataFate>> Fates;
};

class PowerLossModel {
public:
    // shortcuts: the final bytes of files the system makes (full path).
    PowerLossModel(std::vector<JournalRecord> journal, const DiskImage& before,
                   std::map<AnsiString, AnsiString> shortcuts = {});

    size_t Records() const { return journal_.size(); }
    const std::vector<JournalRecord>& Journal() const { return journal_; }
    // The points just before each flush.
    std::vector<size_t> FlushPoints() const;
    // The points at which the program waits on the disk: just before each
    // flush and each rename with write-through.
    std::vector<size_t> WaitPoints() const;
    // The points just after each mark.
    std::vector<size_t> MarkPoints() const;

    // The least and most changes of names a loss at point can keep.
    std::pair<NamesKept, NamesKept> NameRange(size_t point) const;

    // Every unflushed change lost; the names cut as short as the model lets
    // them, or kept whole.
    PowerLoss Harshest(size_t point, bool keepNames) const;
    // Every unflushed write torn to its sectors of odd number (counted from
    // the file's start), every file at the size its changes gave it: later
    // data kept where earlier data was lost, zeros between. The names as
    // Harshest cuts them.
    PowerLoss Scattered(size_t point, bool keepNames) const;
    // The harshest loss just after the record in which what the record did
    // is on the disk where it can be seen: a change of names kept with every
    // one of its volume before it; a write kept whole, with the fewest
    // changes of names that give its file the name it was written through.
    // Every other unflushed change is lost. What a line relies on must be on the disk
    // in this state of the record that puts the line there.
    PowerLoss HarshestKeeping(size_t record) const;
    // The same for a write over more than one sector, torn: its sectors but
    // the last kept, its file at the size the write gave it (zeros in the
    // last sector's place).
    PowerLoss HarshestTearing(size_t record) const;
    // Nothing lost: the disk as the program saw it at the point.
    PowerLoss Intact(size_t point) const;
    // A choice at random: the names cut anywhere allowed, each file keeping
    // a random choice of its unflushed changes: a prefix, perhaps torn at a
    // byte; only their sizes; any of them, each whole or torn to any of its
    // sectors.
    PowerLoss Random(size_t point, std::mt19937& random) const;
    // For each unflushed change of a file's data, the state that loses it
    // alone: every other one kept whole, the names kept (a later write or
    // new size on the disk without an earlier one: a cut lost under the
    // bytes it cut).
    std::vector<PowerLoss> EachLostAlone(size_t point) const;

    // The disk as the loss leaves it.
    DiskImage After(const PowerLoss& loss) const;

private:
    struct Walk;
    Walk WalkTo(size_t point) const;

    std::vector<JournalRecord> journal_;
    DiskImage before_;
    std::map<AnsiString, AnsiString> shortcuts_;
};
