#include "updater/engine/uContainer.h"

#include "updater/engine/PeFormat.h"

#include "messages/Utslang.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "updater/engine/RunLog.h"
#include "updater/engine/Uroutines.h"
#include "updater/engine/uEdition.h"
#include "updater/engine/uExecutor.h"
#include "updater/engine/uRecovery.h"
#include "updater/engine/uShortAlias.h"
#include "updater/uTexts.h"

#include <exception>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include <windows.h>

namespace {

using namespace PeFormat;

// A header that a linker writes for an image section; object-file leftovers
// (relocations, line numbers) or empty characteristics end the image.
bool IsOrdinarySection(const unsigned char* h)
{
    return LeU32(h + SecPointerToRelocations) == 0 && LeU32(h + SecPointerToLinenumbers) == 0 &&
           LeU16(h + SecNumberOfRelocations) == 0 && LeU16(h + SecNumberOfLinenumbers) == 0 &&
           LeU32(h + SecCharacteristics) != 0;
}

uint64_t ImageEnd(TFileStream& stream)
{
    unsigned char dos[DosHeaderSize];
    stream.SetPosition(0);
    stream.ReadBuffer(dos, sizeof dos); // raises when short: no image, result 0
    uint64_t lfaNew = LeU32(dos + DosLfaNew);

    unsigned char pe[PeHeadersSize];
    stream.SetPosition(int64_t(lfaNew));
    stream.ReadBuffer(pe, sizeof pe);
    uint32_t sections = LeU16(pe + PeNumberOfSections);
    uint64_t tablePos = lfaNew + PeOptionalHeader + LeU16(pe + PeSizeOfOptionalHeader);

    uint64_t firstRaw = 0;
    uint64_t total = 0;
    unsigned char h[SectionHeaderSize];
    stream.SetPosition(int64_t(tablePos));
    for (uint32_t i = 0; i < sections; ++i) {
        stream.ReadBuffer(h, sizeof h);
        if (firstRaw == 0)
            firstRaw = LeU32(h + SecPointerToRawData);
        // The headers behind the first odd one are never read.
        if (!IsOrdinarySection(h))
            break;
        total += LeU32(h + SecSizeOfRawData);
    }
    return firstRaw + total;
}

} // namespace

uint32_t FindContainerStart(TFileStream& stream, uint32_t& fileSize)
{
    uint64_t result = 0;
    try {
        int64_t size = stream.Size();
        fileSize = uint32_t(size);
        if (size >= 4)
            result = ImageEnd(stream);
    } catch (const std::exception&) {
        result = 0;
    }
    try {
        stream.SetPosition(0);
    } catch (const std::exception&) {
    }
    // A start that does not fit the trailer's 32-bit positions is no start.
    return result > UINT32_MAX ? 0 : uint32_t(result);
}

namespace {

const char* const KindNames[] = {"BINDIFF", "DB_DIFF", "PE_D1FF", "PE_D2FF", "DIFFCNV", "ADDREPL", "ADDREPM", ""};
const char* const UnknownKindName = "Unknown datatype!!!";

// Names that Windows takes as devices whatever folder or extension they have.
const char* const DeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};

bool IsDeviceName(std::string_view part)
{
    AnsiString base = AnsiUpperCase(TrimRight(part.substr(0, part.find('.'))));
    for (const char* d : DeviceNames)
        if (base == d)
            return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '0' && base[3] <= '9';
}

// A text of the container as a log line shows it: a NUL would end the
// shown line short of its copy in the protocol, a line break would split
// the protocol's line in two.
AnsiString Shown(const AnsiString& text)
{
    AnsiString shown = text;
    for (char& c : shown)
        if (c == '\0' || c == '\r' || c == '\n')
            c = '?';
    return shown;
}

// The texts of the reader's own refusals.
AnsiString BadVersionText(const AnsiString& version) { return FormatText1(1222, Shown(version)); }
AnsiString BadNameText(const AnsiString& name) { return FormatText1(1224, Shown(name)); }
AnsiString DuplicateNameText(const AnsiString& name) { return FormatText1(1226, Shown(name)); }

// Reads of the container that refuse any range outside [lo, hi): a length or
// count from the file never moves a read, a seek or an allocation outside it.
class RangeReader {
public:
    RangeReader(TFileStream& stream, int64_t lo, int64_t hi) : s_(stream), lo_(lo), hi_(hi) {}

    bool Inside(int64_t pos, int64_t count) const { return pos >= lo_ && count >= 0 && pos + count <= hi_; }

    bool Read(int64_t pos, void* buffer, size_t count)
    {
        if (!Inside(pos, int64_t(count)))
            return false;
        s_.SetPosition(pos);
        return s_.Read(buffer, count) == count;
    }
    bool U16(int64_t pos, uint32_t& value)
    {
        unsigned char b[2];
        if (!Read(pos, b, 2))
            return false;
        value = LeU16(b);
        return true;
    }
    bool U32(int64_t pos, uint32_t& value)
    {
        unsigned char b[4];
        if (!Read(pos, b, 4))
            return false;
        value = LeU32(b);
        return true;
    }
    bool Text(int64_t pos, uint32_t length, AnsiString& text)
    {
        AnsiString t(length, '\0');
        if (length > 0 && !Read(pos, t.data(), length))
            return false;
        text = std::move(t);
        return true;
    }

private:
    TFileStream& s_;
    int64_t lo_;
    int64_t hi_;
};

void ReadEntry(const unsigned char* b, ContainerEntry& e)
{
    using namespace EntryLayout;
    e.SrcSize = LeU32(b + SrcSize);
    e.SrcSum = LeU32(b + SrcSum);
    e.Zero8[0] = LeU32(b + Zero8);
    e.Zero8[1] = LeU32(b + Zero8 + 4);
    e.DiffSize = LeU32(b + DiffSize);
    e.DiffSum = LeU32(b + DiffSum);
    e.Zero24[0] = LeU32(b + Zero24);
    e.Zero24[1] = LeU32(b + Zero24 + 4);
    e.DstSize = LeU32(b + DstSize);
    e.DstSum = LeU32(b + DstSum);
    e.StoredSize = LeU32(b + StoredSize);
    e.StoredSum = LeU32(b + StoredSum);
}

// A field that points outside the container is damage, and says so with
// the container's name; a trailer that cannot be read leaves the failure
// line to the caller.
enum class IndexEnd { Read, Failed, Damaged, DamagedTrailer };

// The index is read from the trailer backwards, one phase after another;
// each phase returns IndexEnd::Read to go on.
class IndexReader {
public:
    IndexReader(UpdateJob& job, uint32_t containerStart, uint32_t fileSize)
        : job_(job), start_(containerStart), size_(fileSize), r_(*job.ContainerStream, containerStart, fileSize)
    {
    }

    IndexEnd BuildTable();
    IndexEnd Versions();
    IndexEnd Entries();
    IndexEnd ItemNames();
    // False when an item is of an unknown kind or its name was refused.
    bool AllKnown() const { return allKnown_; }

private:
    // The checks of one item's name, as it is listed.
    bool NameRejected(const ContainerEntry& e, const AnsiString& upper, uint8_t kind, ShortAliasCheck& aliases);

    UpdateJob& job_;
    const int64_t start_;
    const int64_t size_;
    RangeReader r_;
    int64_t buildsPos_ = 0;  // the build table, in front of its count
    int64_t versionsPos_ = 0; // the first byte of the version texts
    int64_t tablePos_ = 0;   // the entry table, behind the items
    std::map<AnsiString, uint8_t> seen_; // upper-cased name -> kind of its first item
    std::set<std::pair<AnsiString, uint32_t>> variants_; // upper-cased name and variant number
    bool allKnown_ = true;
};

IndexEnd IndexReader::BuildTable()
{
    using namespace TrailerLayout;
    uint32_t g = 0;
    const int64_t gPos = size_ - BuildCountBack;
    if (!r_.U16(gPos, g))
        return IndexEnd::DamagedTrailer;
    buildsPos_ = gPos - int64_t(BuildSize) * g;
    std::vector<unsigned char> builds(size_t(BuildSize) * g);
    if (!r_.Inside(buildsPos_, int64_t(builds.size())))
        return IndexEnd::DamagedTrailer;
    if (g > 0 && !r_.Read(buildsPos_, builds.data(), builds.size()))
        return IndexEnd::DamagedTrailer;
    job_.BuildCount = uint16_t(g);
    job_.Builds.resize(g);
    for (uint32_t i = 0; i < g; ++i)
        job_.Builds[i] = LeU32(&builds[size_t(BuildSize) * i]);
    return IndexEnd::Read;
}

// Each text before its length word.
IndexEnd IndexReader::Versions()
{
    using namespace TrailerLayout;
    uint32_t l1 = 0, l2 = 0;
    const int64_t l1Pos = buildsPos_ - LengthSize;
    if (!r_.U16(l1Pos, l1) || !r_.Text(l1Pos - l1, l1, job_.TargetVersion))
        return IndexEnd::DamagedTrailer;
    const int64_t l2Pos = l1Pos - l1 - LengthSize;
    if (!r_.U16(l2Pos, l2) || !r_.Text(l2Pos - l2, l2, job_.SourceVersion))
        return IndexEnd::DamagedTrailer;
    versionsPos_ = l2Pos - l2;
    if (!IsSafeTargetVersion(job_.TargetVersion)) {
        RunLog().AddLogLine(BadVersionText(job_.TargetVersion), lfError);
        return IndexEnd::Failed;
    }

    RunLog().AddLogLine(FormatText1(1122, Shown(job_.SourceVersion)), lfInfo);
    for (uint32_t b : job_.Builds)
        if (b >= 256)
            RunLog().AddLogLine(FormatText1(1124, UIntToStr(b)), lfPlain);
    RunLog().AddLogLine(FormatText2(1126, job_.InstalledEdition, UIntToStr(job_.InstalledBuild)), lfInfo);

    return CompareEditions(job_) ? IndexEnd::Read : IndexEnd::Failed;
}

// The counts, then the entry table in front of them.
IndexEnd IndexReader::Entries()
{
    using namespace TrailerLayout;
    const int64_t countsPos = versionsPos_ - CountsSize;
    unsigned char counts[CountsSize];
    if (!r_.Read(countsPos, counts, CountsSize))
        return IndexEnd::Damaged;
    const uint32_t n = LeU32(counts + EntryCount);
    job_.BackupSpace = LeU32(counts + BackupSpace);
    job_.GrowthSpace = LeU32(counts + GrowthSpace);
    // Every entry needs its 48 bytes and an item of at least 7 in front.
    tablePos_ = countsPos - int64_t(EntryLayout::Size) * n;
    if (int64_t(EntryLayout::Size + ItemLayout::HeaderExtra) * n > countsPos - start_)
        return IndexEnd::Damaged;

    job_.EntryList.clear();
    job_.EntryList.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        unsigned char b[EntryLayout::Size];
        job_.EntryList.emplace_back();
        if (!r_.Read(tablePos_ + int64_t(EntryLayout::Size) * i, b, sizeof b))
            return IndexEnd::Damaged;
        ReadEntry(b, job_.EntryList.back());
    }
    return IndexEnd::Read;
}

bool IndexReader::NameRejected(const ContainerEntry& e, const AnsiString& upper, uint8_t kind,
                               ShortAliasCheck& aliases)
{
    auto [first, added] = seen_.emplace(upper, kind);
    bool repeated = !added && !(kind == ikAddRepm && first->second == ikAddRepm);
    // The variants of a file each have their own number: with two of one
    // number the second's backup finds the file gone and records it as new,
    // and a replay deletes what the first's put back.
    if (kind == ikAddRepm && !variants_.emplace(upper, e.DiffSum).second)
        repeated = true;
    // The container is read up to the last item, and a replay could not put
    // it back while it runs: no item replaces it.
    const bool container = SameText(job_.ProductDir + e.Name, job_.ContainerPath);
    if (!IsSafeItemName(e.Name) || aliases.IsShortAlias(e.Name) || container) {
        RunLog().AddLogLine(BadNameText(e.Name), lfError);
        return true;
    }
    if (repeated) {
        RunLog().AddLogLine(DuplicateNameText(e.Name), lfError);
        return true;
    }
    return false;
}

// The items' headers, from the container's start up to the entry table.
IndexEnd IndexReader::ItemNames()
{
    const uint32_t n = uint32_t(job_.EntryList.size());
    RangeReader items(*job_.ContainerStream, start_, tablePos_);
    job_.ItemWords.assign(n, 0);
    RunLog().AddLogLine(FormatText1(1128, job_.ModeName), lfInfo);
    ShortAliasCheck aliases(job_.ProductDir);
    bool rejected = false;
    int64_t pos = start_;
    for (uint32_t i = 0; i < n; ++i) {
        ContainerEntry& e = job_.EntryList[i];
        e.ItemPos = uint32_t(pos);
        unsigned char kind = 0;
        if (!items.Read(pos, &kind, 1))
            return IndexEnd::Damaged;
        e.ItemKind = kind;
        if (kind == ikPlaceholder) {
            e.StoredSize = ItemLayout::PlaceholderSize - 1;
            if (!items.Inside(pos, ItemLayout::PlaceholderSize))
                return IndexEnd::Damaged;
            pos += ItemLayout::PlaceholderSize;
            continue;
        }
        uint32_t l = 0;
        if (!items.U16(pos + ItemLayout::NameLength, l) || !items.Text(pos + ItemLayout::Name, l, e.Name) ||
            !items.U32(pos + ItemLayout::Name + l, job_.ItemWords[i]))
            return IndexEnd::Damaged;
        const AnsiString upper = AnsiUpperCase(e.Name);
        job_.ItemNames->AddObject(upper, kind);

        const bool known = kind < ikPlaceholder;
        if (!known)
            allKnown_ = false;
        RunLog().AddLogLine(AnsiString(known ? KindNames[kind] : UnknownKindName) + ", \"" + Shown(e.Name) + "\"",
                            lfStep);
        if (known && NameRejected(e, upper, kind, aliases))
            rejected = true;

        // The payload is skipped; it must end before the entry table.
        if (e.StoredSize < l + ItemLayout::HeaderExtra || !items.Inside(pos, e.StoredSize))
            return IndexEnd::Damaged;
        pos += e.StoredSize;
    }
    if (rejected) {
        allKnown_ = false;
        RunLog().AddLogLine(LoadLangStr(1006), lfFail);
    }
    return IndexEnd::Read;
}

IndexEnd ReadIndex(UpdateJob& job, uint32_t containerStart, uint32_t fileSize, bool& allKnown)
{
    IndexReader index(job, containerStart, fileSize);
    for (auto phase : {&IndexReader::BuildTable, &IndexReader::Versions, &IndexReader::Entries,
                       &IndexReader::ItemNames}) {
        const IndexEnd end = (index.*phase)();
        allKnown = allKnown && index.AllKnown();
        if (end != IndexEnd::Read)
            return end;
    }
    SetRunFileNames(job.ProductDir, job.TargetVersion);
    return IndexEnd::Read;
}

} // namespace

bool ReadContainerIndex(UpdateJob& job, uint32_t containerStart, uint32_t fileSize)
{
    LogLevelScope level;
    job.ItemNames = std::make_unique<TStringList>();
    RunLog().AddLogLine(LoadLangStr(1120), lfStep);
    bool allKnown = true;
    IndexEnd end;
    try {
        end = ReadIndex(job, containerStart, fileSize, allKnown);
    } catch (const std::exception& ex) {
        RunLog().AddLogLine(FormatText1(1040, ex.what()), lfError);
        end = IndexEnd::Failed;
    }
    if (end == IndexEnd::Damaged || end == IndexEnd::DamagedTrailer)
        RunLog().AddLogLine(FormatText1(1036, ExtractFileName(job.ContainerStream->FileName())), lfError);
    if (end == IndexEnd::Failed || end == IndexEnd::Damaged)
        RunLog().AddLogLine(LoadLangStr(1006), lfFail);
    return end == IndexEnd::Read && allKnown;
}

bool IsSafeTargetVersion(const AnsiString& version)
{
    if (version.empty() || version.size() > 7)
        return false;
    for (char c : version)
        if (c != '.' && (c < '0' || c > '9'))
            return false;
    return true;
}

bool IsSafeItemName(const AnsiString& name)
{
    if (name.empty() || name.back() == '\\')
        return false;
    for (char ch : name) {
        unsigned char c = (unsigned char)ch;
        if (c < 0x20 || c == 0x7F)
            return false;
        switch (c) {
        case ':': case '/': case '<': case '>': case '"': case '|': case '?': case '*':
            return false;
        }
    }
    // Every part between backslashes: a leading "\" gives an empty first part.
    size_t from = 0;
    while (true) {
        size_t to = name.find('\\', from);
        std::string_view part = std::string_view(name).substr(from, to == AnsiString::npos ? AnsiString::npos : to - from);
        // Windows drops a closing point or blank: "qir.exe." would be "qir.exe".
        if (part.empty() || part == "." || part == ".." || part.back() == '.' || part.back() == ' ' ||
            IsDeviceName(part))
            return false;
        // The backup folder holds what a failed run puts back: an item there
        // would overwrite a copy before the replay reads it.
        if (from == 0 && SameText(part, WithoutTrailingBackslash(BackupFolderName)))
            return false;
        if (to == AnsiString::npos)
            return true;
        from = to + 1;
    }
}

void SetRunFileNames(const AnsiString& productDir, const AnsiString& targetVersion)
{
    RecoveryFileName = productDir + "qir_" + targetVersion + ".txt";
    ProtocolFileName = productDir + "Протокол_" + "qir_" + targetVersion + ".txt";
}
