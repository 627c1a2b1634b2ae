/*
 * Works out what a disk may hold after a power cut at some point of a journal of file-system
 * calls. ReadDiskJournal turns the journal file into records, and AddTree and TreeAt convert
 * between folder trees and a DiskImage. PowerLossModel replays the records before a point onto the
 * image taken before them. Name changes are counted per volume by ordinal; data changes are kept
 * per file identity, and each file counts how many of them a flush made durable. Each loss builder
 * returns a PowerLoss saying how many name changes of each volume survive and what happens to each
 * file's unflushed data, and After replays the walk under that loss to build the resulting image.
 */
#include "PowerLossModel.h"

#include "TempFolder.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Paths compare case-insensitively and without a trailing backslash, so "c:\Data\" and "C:\DATA"
// share one key.
AnsiString Key(const AnsiString& path) { return AnsiUpperCase(WithoutBackslash(path)); }

// True only for strict descendants: "C:\A\B" is below "C:\A", while "C:\AB" and "C:\A" itself are
// not.
bool IsBelow(const AnsiString& key, const AnsiString& folderKey)
{
    return key.size() > folderKey.size() && key.compare(0, folderKey.size(), folderKey) == 0 &&
           key[folderKey.size()] == '\\';
}

enum class NameKind { Create, Delete, Rename, Mkdir, Rmdir, Link };

// One journal record that changes names, with the ordinal that a PowerLoss's per-volume count is
// compared against.
struct NameChange {
    NameKind Kind;
    AnsiString Path;
    AnsiString Other;
    // Index into the walk's per-file data lists for the file a Create brings into being.
    size_t NewFile = 0; // of Create
    size_t Record = 0;  // in the journal
    AnsiString Volume;
    size_t Ordinal = 0; // among the changes of its volume
};

// A volume that the loss does not mention keeps none of its name changes.
size_t KeptOn(const NamesKept& kept, const AnsiString& volume)
{
    auto it = kept.find(volume);
    return it == kept.end() ? 0 : it->second;
}

struct Entry {
    AnsiString Name;
    // Index of the underlying file, so several names can point at the same data.
    size_t File = 0;
};

// The names of the disk at one moment: files (several names may share one
// file, as hard links do) and folders, by upper-case key.
struct Names {
    std::map<AnsiString, Entry> Files;
    std::map<AnsiString, AnsiString> Folders;

    const Entry* Find(const AnsiString& path) const
    {
        auto it = Files.find(Key(path));
        return it == Files.end() ? nullptr : &it->second;
    }

    void AddFolderAndParents(const AnsiString& folder)
    {
        // Stops at three characters or fewer, which spares bare drives such as "C:", and stops at
        // the first folder already known, whose parents are taken to be present.
        for (AnsiString f = WithoutBackslash(folder); f.size() > 3 && !Folders.count(Key(f)); f = ExtractFileDir(f))
            Folders[Key(f)] = f;
    }

    // What the change does to the names, as the file system would do it (a
    // change the system refuses changes nothing).
    void Apply(const NameChange& c)
    {
        // The key comes from Path; for Rename and Link the other name is in Other.
        const AnsiString key = Key(c.Path);
        switch (c.Kind) {
        case NameKind::Create:
            // A create over an existing name replaces it with the new, empty file identity.
            Files[key] = {c.Path, c.NewFile};
            return;
        case NameKind::Delete:
            Files.erase(key);
            return;
        // Link adds a second name for the same file, but only when the source exists and the new
        // name is free.
        case NameKind::Link: {
            const Entry* existing = Find(c.Other);
            if (existing && !Files.count(key))
                Files[key] = {c.Path, existing->File};
            return;
        }
        case NameKind::Rename: {
            const AnsiString to = Key(c.Other);
            // Renaming a file moves its identity to the new name and drops whatever entry held
            // that name before.
            if (auto it = Files.find(key); it != Files.end()) {
                const size_t file = it->second.File;
                Files.erase(it);
                Files[to] = {c.Other, file};
                return;
            }
            // A rename of a name that is neither a file nor a known folder does nothing, as a
            // refused call would.
            if (!Folders.count(key))
                return;
            // A folder takes everything in it along.
            const AnsiString toName = WithoutBackslash(c.Other);
            std::map<AnsiString, Entry> files;
            for (auto& [k, e] : Files)
                if (IsBelow(k, key))
                    files[to + k.substr(key.size())] = {toName + e.Name.substr(key.size()), e.File};
                else
                    files[k] = e;
            Files = files;
            std::map<AnsiString, AnsiString> folders;
            for (auto& [k, name] : Folders)
                if (k == key || IsBelow(k, key))
                    folders[to + k.substr(key.size())] = toName + name.substr(key.size());
                else
                    folders[k] = name;
            Folders = folders;
            return;
        }
        case NameKind::Mkdir:
            Folders[key] = WithoutBackslash(c.Path);
            return;
        case NameKind::Rmdir:
            // Only the folder's own entry goes; files recorded below it stay.
            Folders.erase(key);
            return;
        }
    }
};

// A change of a file's data: a write, or a new size (Data empty, Size set).
struct DataChange {
    bool IsSize = false;
    int64_t Offset = 0;
    AnsiString Data;
    size_t Record = 0; // in the journal
};

// The change with its first keep bytes (a size change whole).
void ApplyData(AnsiString& bytes, const DataChange& c, size_t keep)
{
    // A size change truncates or zero-extends to Offset, e.g. 10 bytes sized to 4 keeps the first
    // 4.
    if (c.IsSize) {
        bytes.resize(size_t(c.Offset), '\0');
        return;
    }
    const size_t end = size_t(c.Offset) + keep;
    // Writing past the end zero-fills the gap: 10 bytes with "abcd" written at 12 becomes 16
    // bytes.
    if (bytes.size() < end)
        bytes.resize(end, '\0');
    std::copy_n(c.Data.data(), keep, bytes.begin() + ptrdiff_t(c.Offset));
}

// The write's pieces, each within one sector: calls piece(from, to) with
// file offsets, in order.
template <class Piece>
void ForEachSector(const DataChange& c, Piece&& piece)
{
    const size_t end = size_t(c.Offset) + c.Data.size();
    for (size_t at = size_t(c.Offset); at < end;) {
        // With 512-byte sectors, a 30-byte write at 500 gives the pieces (500,512) and (512,530);
        // an empty write gives none.
        const size_t next = std::min(end, (at / size_t(SectorSize) + 1) * size_t(SectorSize));
        piece(at, next);
        at = next;
    }
}

// Used to draw one random arrival flag per sector of a change.
size_t SectorCount(const DataChange& c)
{
    size_t count = 0;
    ForEachSector(c, [&](size_t, size_t) { ++count; });
    return count;
}

// The change as the fate keeps it: its new size or not, the sectors that
// arrived, nothing visible beyond the file's end.
void ApplyFate(AnsiString& bytes, const DataChange& c, const DataFate& fate)
{
    if (c.IsSize) {
        if (fate.SizeKept)
            bytes.resize(size_t(c.Offset), '\0');
        return;
    }
    const size_t end = size_t(c.Offset) + c.Data.size();
    // The file grows only when the size survives; otherwise sectors that arrived past the old end
    // are clipped away below.
    if (fate.SizeKept && bytes.size() < end)
        bytes.resize(end, '\0');
    size_t sector = 0;
    ForEachSector(c, [&](size_t from, size_t to) {
        // AllData stands for every sector; otherwise each sector's flag is read in order, and a
        // missing flag counts as not arrived.
        const bool arrived = fate.AllData || (sector < fate.Sectors.size() && fate.Sectors[sector]);
        ++sector;
        to = std::min(to, bytes.size());
        if (arrived && from < to)
            std::copy_n(c.Data.data() + (from - size_t(c.Offset)), to - from, bytes.begin() + ptrdiff_t(from));
    });
}

// Kinds missing from this table are treated by WalkTo as data records on a path; copy, shortcut
// and create all produce a new file identity.
std::optional<NameKind> NameKindOf(const AnsiString& kind)
{
    static const std::map<AnsiString, NameKind> kinds = {
        {"create", NameKind::Create}, {"shortcut", NameKind::Create}, {"copy", NameKind::Create},
        {"delete", NameKind::Delete}, {"rename", NameKind::Rename},   {"rename-through", NameKind::Rename},
        {"mkdir", NameKind::Mkdir},
        {"rmdir", NameKind::Rmdir},   {"link", NameKind::Link},
    };
    auto it = kinds.find(kind);
    return it == kinds.end() ? std::nullopt : std::optional<NameKind>(it->second);
}

PowerLoss LossAt(size_t point, NamesKept names)
{
    PowerLoss loss;
    loss.Point = point;
    loss.Names = names;
    return loss;
}

} // namespace

AnsiString VolumeOf(const AnsiString& path)
{
    // A drive path yields "C:"; a UNC path such as "\\srv\data\x" yields "\\SRV\DATA". Every other
    // path yields an empty volume.
    if (path.size() >= 2 && path[1] == ':')
        return AnsiUpperCase(path.substr(0, 2));
    if (path.compare(0, 2, "\\\\") == 0) {
        const size_t server = path.find('\\', 2);
        const size_t share = server == AnsiString::npos ? server : path.find('\\', server + 1);
        return AnsiUpperCase(path.substr(0, share));
    }
    return {};
}

AnsiString Text(const NamesKept& names)
{
    AnsiString text;
    for (const auto& [volume, kept] : names)
        text += (text.empty() ? "" : ", ") + volume + " " + UIntToStr(uint32_t(kept));
    return text.empty() ? AnsiString("none") : text;
}

std::vector<JournalRecord> ReadDiskJournal(const AnsiString& file)
{
    const AnsiString text = FileExists(file) ? ReadBytes(file) : AnsiString();
    std::vector<JournalRecord> records;
    size_t pos = 0;
    // Each record is a line of five tab-separated fields (kind, path, other, offset, byte count),
    // then that many data bytes and one separator byte.
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        // A journal cut short ends the read at its last complete record, whether the line, the
        // field count or the data is short.
        if (end == AnsiString::npos)
            break;
        std::vector<AnsiString> fields;
        for (size_t at = pos;;) {
            const size_t tab = text.find('\t', at);
            if (tab == AnsiString::npos || tab > end) {
                fields.push_back(text.substr(at, end - at));
                break;
            }
            fields.push_back(text.substr(at, tab - at));
            at = tab + 1;
        }
        if (fields.size() != 5)
            break;
        const size_t count = size_t(std::stoull(fields[4]));
        if (end + 1 + count + 1 > text.size())
            break;
        // A change Windows refused never happened.
        if (fields[0] == "refused" && !records.empty())
            records.pop_back();
        else
            records.push_back({fields[0], fields[1], fields[2], std::stoll(fields[3]), text.substr(end + 1, count)});
        pos = end + 1 + count + 1;
    }
    return records;
}

void AddTree(DiskImage& image, const AnsiString& root, const FileTree& tree)
{
    const AnsiString folder = WithoutBackslash(root);
    image.Folders.insert(folder);
    for (const auto& [name, bytes] : tree) {
        // A trailing backslash marks a folder; every folder between the root and the entry is
        // added too, so parents always exist.
        const bool isFolder = !name.empty() && name.back() == '\\';
        const AnsiString full = root + WithoutBackslash(name);
        if (isFolder)
            image.Folders.insert(full);
        else
            image.Files[full] = bytes;
        for (AnsiString up = ExtractFileDir(full); up.size() > folder.size(); up = ExtractFileDir(up))
            image.Folders.insert(up);
    }
}

std::optional<FileTree> TreeAt(const DiskImage& image, const AnsiString& root)
{
    const AnsiString rootKey = Key(root);
    bool found = false;
    // Gives no tree when the root folder is not in the image at all, which is different from an
    // empty tree.
    for (const AnsiString& f : image.Folders)
        found = found || Key(f) == rootKey;
    if (!found)
        return std::nullopt;
    FileTree tree;
    // Only folders that hold nothing appear in the tree as "name\" entries, the same form AddTree
    // accepts.
    std::set<AnsiString> full; // keys of folders that hold something
    for (const auto& [name, bytes] : image.Files) {
        const AnsiString key = Key(name);
        if (!IsBelow(key, rootKey))
            continue;
        tree[name.substr(rootKey.size() + 1)] = bytes;
        for (AnsiString up = ExtractFileDir(key); up.size() > rootKey.size(); up = ExtractFileDir(up))
            full.insert(up);
    }
    for (const AnsiString& f : image.Folders) {
        const AnsiString key = Key(f);
        if (IsBelow(key, rootKey))
            for (AnsiString up = ExtractFileDir(key); up.size() > rootKey.size(); up = ExtractFileDir(up))
                full.insert(up);
    }
    for (const AnsiString& f : image.Folders) {
        const AnsiString key = Key(f);
        if (IsBelow(key, rootKey) && !full.count(key))
            tree[f.substr(rootKey.size() + 1) + "\\"] = "";
    }
    return tree;
}

// The journal up to a point: the changes of names in order, the data
// changes of each file, and what the flushes made sure of.
struct PowerLossModel::Walk {
    Names Start;
    std::vector<NameChange> NameChanges;
    // Name changes that must survive because a rename-through on that volume had already returned.
    NamesKept Least;                           // per volume: up to its last rename-through that returned
    NamesKept Most;                            // per volume: all its changes
    std::vector<std::vector<DataChange>> Data; // per file
    // Changes before this index were flushed and survive every loss; later ones depend on the
    // PowerLoss.
    std::vector<size_t> Durable;               // per file: data changes on the disk
};

PowerLossModel::PowerLossModel(std::vector<JournalRecord> journal, const DiskImage& before,
                               std::map<AnsiString, AnsiString> shortcuts)
    : journal_(std::move(journal)), before_(before)
{
    // Shortcut contents are looked up by Key, so the journal's spelling of the path does not
    // matter.
    for (auto& [path, bytes] : shortcuts)
        shortcuts_[Key(path)] = bytes;
}

// The walk is rebuilt from the journal on each call; nothing is cached between calls.
PowerLossModel::Walk PowerLossModel::WalkTo(size_t point) const
{
    Walk w;
    auto newFile = [&](std::vector<DataChange> data, size_t durable) {
        w.Data.push_back(std::move(data));
        w.Durable.push_back(durable);
        return w.Data.size() - 1;
    };
    for (const AnsiString& folder : before_.Folders)
        w.Start.AddFolderAndParents(folder);
    for (const auto& [path, bytes] : before_.Files) {
        // Every file on the starting image is a single write of its whole contents, already
        // durable.
        w.Start.Files[Key(path)] = {path, newFile({{false, 0, bytes}}, 1)};
        w.Start.AddFolderAndParents(ExtractFileDir(path));
    }
    Names live = w.Start;
    // Point counts records, so WalkTo(0) is the starting image and a point past the end covers the
    // whole journal.
    for (size_t i = 0; i < point && i < journal_.size(); ++i) {
        const JournalRecord& r = journal_[i];
        if (r.Kind == "mark")
            continue;
        if (std::optional<NameKind> kind = NameKindOf(r.Kind)) {
            NameChange c{*kind, r.Path, r.Other, 0, i};
            if (*kind == NameKind::Create) {
                std::vector<DataChange> data;
                // The copy takes every change to the source so far, flushed or not; a missing
                // source skips the record, which then takes no ordinal.
                if (r.Kind == "copy") { // a copy made by the system: from Path to Other
                    const Entry* from = live.Find(r.Path);
                    if (!from)
                        continue;
                    AnsiString bytes;
                    for (const DataChange& d : w.Data[from->File])
                        ApplyData(bytes, d, d.Data.size());
                    data.push_back({false, 0, bytes, i});
                    c.Path = r.Other;
                } else if (r.Kind == "shortcut") {
                    auto it = shortcuts_.find(Key(r.Path));
                    if (it != shortcuts_.end())
                        data.push_back({false, 0, it->second, i});
                }
                // New files start with nothing durable, copied or shortcut contents included,
                // until a flush of their own.
                c.NewFile = newFile(std::move(data), 0);
            }
            c.Volume = VolumeOf(c.Path);
            if (*kind == NameKind::Rename && VolumeOf(c.Other) != c.Volume)
                throw std::runtime_error("a rename across volumes: " + c.Path + " -> " + c.Other);
            // Ordinals count per volume, so a loss can keep a different prefix of name changes on
            // each volume.
            c.Ordinal = w.Most[c.Volume]++;
            w.NameChanges.push_back(c);
            // Data records that follow resolve their path against these live names, which is how a
            // write reaches the file its name means at that moment.
            live.Apply(c);
            // Returned once the journal holds a later record.
            if (r.Kind == "rename-through" && i + 1 < point)
                w.Least[c.Volume] = c.Ordinal + 1;
            continue;
        }
        const Entry* entry = live.Find(r.Path);
        // Data records on a path with no live file are dropped.
        if (!entry)
            continue;
        const size_t file = entry->File;
        if (r.Kind == "write")
            w.Data[file].push_back({false, r.Offset, r.Data, i});
        else if (r.Kind == "size")
            w.Data[file].push_back({true, r.Offset, {}, i});
        else if (r.Kind == "flush")
            w.Durable[file] = w.Data[file].size();
    }
    return w;
}

std::vector<size_t> PowerLossModel::FlushPoints() const
{
    std::vector<size_t> points;
    for (size_t i = 0; i < journal_.size(); ++i)
        if (journal_[i].Kind == "flush")
            points.push_back(i);
    return points;
}

std::vector<size_t> PowerLossModel::WaitPoints() const
{
    std::vector<size_t> points;
    for (size_t i = 0; i < journal_.size(); ++i)
        if (journal_[i].Kind == "flush" || journal_[i].Kind == "rename-through")
            points.push_back(i);
    return points;
}

// The point right after a mark, so the marked state includes every record before it.
std::vector<size_t> PowerLossModel::MarkPoints() const
{
    std::vector<size_t> points;
    for (size_t i = 0; i < journal_.size(); ++i)
        if (journal_[i].Kind == "mark")
            points.push_back(i + 1);
    return points;
}

std::pair<NamesKept, NamesKept> PowerLossModel::NameRange(size_t point) const
{
    const Walk w = WalkTo(point);
    return {w.Least, w.Most};
}

// No data fates are set, so only durable data survives; keepNames picks the most names rather than
// the least.
PowerLoss PowerLossModel::Harshest(size_t point, bool keepNames) const
{
    const auto [least, most] = NameRange(point);
    return LossAt(point, keepNames ? most : least);
}

PowerLoss PowerLossModel::Scattered(size_t point, bool keepNames) const
{
    const Walk w = WalkTo(point);
    PowerLoss loss = LossAt(point, keepNames ? w.Most : w.Least);
    for (size_t file = 0; file < w.Data.size(); ++file) {
        std::vector<DataFate> fates;
        for (size_t i = w.Durable[file]; i < w.Data[file].size(); ++i) {
            const DataChange& c = w.Data[file][i];
            DataFate fate{true, false, {}};
            // Only odd-numbered sectors arrive: a 1024-byte write at 0 with 512-byte sectors loses
            // bytes 0-511 and keeps 512-1023, and every size survives.
            ForEachSector(c, [&](size_t from, size_t) { fate.Sectors.push_back(from / size_t(SectorSize) % 2 == 1); });
            fates.push_back(fate);
        }
        if (!fates.empty())
            loss.Fates[file] = fates;
    }
    return loss;
}

PowerLoss PowerLossModel::HarshestKeeping(size_t record) const
{
    // The weakest loss at which this one record's effect survives: the least names plus the
    // record's own name change.
    const Walk w = WalkTo(record + 1);
    PowerLoss loss = LossAt(record + 1, w.Least);
    for (const NameChange& c : w.NameChanges)
        if (c.Record == record)
            loss.Names[c.Volume] = std::max(KeptOn(loss.Names, c.Volume), c.Ordinal + 1);
    for (size_t file = 0; file < w.Data.size(); ++file)
        for (size_t i = w.Durable[file]; i < w.Data[file].size(); ++i) {
            if (w.Data[file][i].Record != record)
                continue;
            // Earlier unflushed changes to the file get the default fate, and the record's own
            // change survives whole.
            std::vector<DataFate> fates(i - w.Durable[file] + 1);
            fates.back() = DataFate::Whole();
            loss.Fates[file] = fates;
            // The least names of its volume under which the file goes by
            // the name it was written through.
            const AnsiString& path = journal_[record].Path;
            const AnsiString volume = VolumeOf(path);
            // Starts from the names the loss already keeps, then adds later name changes of the
            // same volume one at a time until the written path again means this file.
            Names names = w.Start;
            for (const NameChange& c : w.NameChanges)
                if (c.Ordinal < KeptOn(loss.Names, c.Volume))
                    names.Apply(c);
            for (const NameChange& c : w.NameChanges) {
                const Entry* e = names.Find(path);
                if (e && e->File == file)
                    break;
                if (c.Volume != volume || c.Ordinal < KeptOn(loss.Names, volume))
                    continue;
                names.Apply(c);
                loss.Names[volume] = c.Ordinal + 1;
            }
        }
    return loss;
}

PowerLoss PowerLossModel::HarshestTearing(size_t record) const
{
    PowerLoss loss = HarshestKeeping(record);
    for (auto& [file, fates] : loss.Fates) {
        DataFate torn{true, false, {}};
        ForEachSector({false, journal_[record].Offset, journal_[record].Data, record},
                      [&](size_t, size_t) { torn.Sectors.push_back(true); });
        // Every sector but the last arrives, so a three-sector write keeps the first two.
        torn.Sectors.back() = false;
        fates.back() = torn;
    }
    return loss;
}

PowerLoss PowerLossModel::Intact(size_t point) const
{
    const Walk w = WalkTo(point);
    PowerLoss loss = LossAt(point, w.Most);
    // Every unflushed change survives and every name change is kept: the gentlest loss at this
    // point.
    for (size_t file = 0; file < w.Data.size(); ++file)
        loss.Kept[file] = w.Data[file].size() - w.Durable[file];
    return loss;
}

PowerLoss PowerLossModel::Random(size_t point, std::mt19937& random) const
{
    const Walk w = WalkTo(point);
    NamesKept names;
    for (const auto& [volume, most] : w.Most)
        names[volume] = std::uniform_int_distribution<size_t>(KeptOn(w.Least, volume), most)(random);
    PowerLoss loss = LossAt(point, names);
    auto chance = [&](unsigned in) { return random() % in == 0; };
    for (size_t file = 0; file < w.Data.size(); ++file) {
        const size_t open = w.Data[file].size() - w.Durable[file];
        if (open == 0)
            continue;
        // Cases 0 and 1 each come up a quarter of the time; the default case covers the other
        // half.
        switch (random() % 4) {
        case 0: { // a prefix, the next one perhaps cut at a byte
            const size_t kept = std::uniform_int_distribution<size_t>(0, open)(random);
            loss.Kept[file] = kept;
            // The change right after the kept prefix, clamped to the last change when the whole
            // prefix is kept.
            const DataChange& next = w.Data[file][std::min(w.Durable[file] + kept, w.Data[file].size() - 1)];
            // At most one file is torn per loss, and a tear leaves 1 to size-1 bytes of a write
            // that is two or more bytes long.
            if (kept < open && !loss.TornFile && !next.IsSize && next.Data.size() > 1 && chance(2)) {
                loss.TornFile = file;
                loss.TornBytes = std::uniform_int_distribution<size_t>(1, next.Data.size() - 1)(random);
            }
            break;
        }
        case 1: // the sizes without their data
            loss.Fates[file] = std::vector<DataFate>(open, DataFate{true, false, {}});
            break;
        // Each change draws the default fate, survives whole, or keeps a random size and random
        // sectors.
        default: { // any of them, whole or torn to any of their sectors
            std::vector<DataFate>& fates = loss.Fates[file];
            for (size_t i = w.Durable[file]; i < w.Data[file].size(); ++i) {
                DataFate fate;
                switch (random() % 3) {
                case 0: break;
                case 1: fate = DataFate::Whole(); break;
                default:
                    fate.SizeKept = chance(2);
                    for (size_t s = SectorCount(w.Data[file][i]); s > 0; --s)
                        fate.Sectors.push_back(chance(2));
                    break;
                }
                fates.push_back(fate);
            }
            break;
        }
        }
    }
    return loss;
}

// Gives one loss per unflushed change, in which only that change takes the default fate;
// everything else, names included, survives whole.
std::vector<PowerLoss> PowerLossModel::EachLostAlone(size_t point) const
{
    const Walk w = WalkTo(point);
    PowerLoss kept = LossAt(point, w.Most);
    for (size_t file = 0; file < w.Data.size(); ++file)
        if (w.Data[file].size() > w.Durable[file])
            kept.Fates[file] = std::vector<DataFate>(w.Data[file].size() - w.Durable[file], DataFate::Whole());
    std::vector<PowerLoss> losses;
    for (const auto& [file, fates] : kept.Fates)
        for (size_t i = 0; i < fates.size(); ++i) {
            PowerLoss loss = kept;
            loss.Fates[file][i] = DataFate{};
            losses.push_back(std::move(loss));
        }
    return losses;
}

// The loss's point must match a walk; name changes are replayed from the start names, each kept
// only when its ordinal is below its volume's count.
DiskImage PowerLossModel::After(const PowerLoss& loss) const
{
    const Walk w = WalkTo(loss.Point);
    Names names = w.Start;
    for (const NameChange& c : w.NameChanges)
        if (c.Ordinal < KeptOn(loss.Names, c.Volume))
            names.Apply(c);
    DiskImage image;
    for (const auto& [key, name] : names.Folders)
        image.Folders.insert(name);
    // Each name of a file gets the same bytes, since data belongs to the file identity and not to
    // a name.
    for (const auto& [key, entry] : names.Files) {
        const std::vector<DataChange>& data = w.Data[entry.File];
        const size_t durable = w.Durable[entry.File];
        AnsiString bytes;
        for (size_t i = 0; i < durable; ++i)
            ApplyData(bytes, data[i], data[i].Data.size());
        // Fates win over Kept for a file; changes past the end of the fates list are dropped.
        if (auto fates = loss.Fates.find(entry.File); fates != loss.Fates.end()) {
            for (size_t i = durable; i < data.size() && i - durable < fates->second.size(); ++i)
                ApplyFate(bytes, data[i], fates->second[i - durable]);
        } else {
            auto kept = loss.Kept.find(entry.File);
            // Without fates, a prefix of Kept changes survives whole and an absent entry keeps
            // none, e.g. Durable 2, Kept 1 of 4 changes applies the first three.
            const size_t upTo = std::min(data.size(), durable + (kept == loss.Kept.end() ? 0 : kept->second));
            for (size_t i = durable; i < upTo; ++i)
                ApplyData(bytes, data[i], data[i].Data.size());
            // The torn file also keeps the first TornBytes bytes of the change after its prefix.
            if (loss.TornFile == entry.File && upTo < data.size())
                ApplyData(bytes, data[upTo], std::min(loss.TornBytes, data[upTo].Data.size()));
        }
        image.Files[entry.Name] = bytes;
    }
    return image;
}
