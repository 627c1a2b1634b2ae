#pragma once
// What a power loss can leave on the disk, rebuilt from the journal of a
// run (rtl/ChangeHook.h, QIR_DISK_JOURNAL) and the disk as it was before.
//
// The model of the file system, from what Windows promises and no more:
// - Data. A write reaches the cache; only FlushFileBuffers on the file
//   promises that what was written to it before the flush is on the disk.
//   After a power loss a file holds everything written to it up to its last
//   flush before the loss, and of the writes and size changes after that
//   flush some first ones only: none, a prefix of them, the last one of the
//   prefix possibly cut short (a torn write). A flush of one name of a file
//   is a flush of the file, whatever name it goes by.
// - Names. Creating, renaming, deleting and linking files, making and
//   removing folders, and making a file's size zero by creating it anew are
//   changes of names, which the file system's journal keeps in their order:
//   a power loss leaves those up to some point and loses all after it (a
//   lost suffix). A flush of a file keeps every change of names before the
//   flush that touched that file (and so, by the order, every one before
//   those); nothing else keeps a change of names, not even a flush of
//   another file, but a rename made through to the disk
//   (MOVEFILE_WRITE_THROUGH, "rename-through"), which keeps itself and
//   every change of names before it once it has returned.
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

// The records of a journal file, in order; a record cut at the end (a
// process ended while it was written) is left out.
std::vector<JournalRecord> ReadDiskJournal(const AnsiString& file);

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

// One choice of what a power loss at a point keeps.
struct PowerLoss {
    size_t Point = 0;               // records before it were asked for
    size_t Names = 0;               // changes of names kept, in order
    std::map<size_t, size_t> Kept;  // per file: data changes kept after its last flush
    std::optional<size_t> TornFile; // the file whose last kept write is cut
    size_t TornBytes = 0;           // how much of it is kept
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

    // The least and most changes of names a loss at point can keep.
    std::pair<size_t, size_t> NameRange(size_t point) const;

    // Every unflushed change lost; the names cut as short as the model lets
    // them, or kept whole.
    PowerLoss Harshest(size_t point, bool keepNames) const;
    // Nothing lost: the disk as the program saw it at the point.
    PowerLoss Intact(size_t point) const;
    // A choice at random: the names cut anywhere allowed, each file keeping
    // a random prefix of its unflushed changes, sometimes torn.
    PowerLoss Random(size_t point, std::mt19937& random) const;

    // The disk as the loss leaves it.
    DiskImage After(const PowerLoss& loss) const;

private:
    struct Walk;
    Walk WalkTo(size_t point) const;

    std::vector<JournalRecord> journal_;
    DiskImage before_;
    std::map<AnsiString, AnsiString> shortcuts_;
};
