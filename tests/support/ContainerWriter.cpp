/*
 * Produces the updater's test inputs. BuildPeImage lays out a small PE file, SimplePe fills its
 * section list, and the item helpers deflate payloads and fill in sizes and sums.
 * ContainerWriter::Bytes appends to Image each item's record, then the 48-byte entry table, then
 * the trailer, and last FileLength and FileSum, noting positions in a ContainerLayout. Unset
 * overrides are computed from the data; EditBody runs before the length and sum are taken,
 * Truncate after.
 */
#include "ContainerWriter.h"

#include "updater/engine/PeFormat.h"

#include "TempFolder.h"
#include "rtl/LittleEndian.h"
#include "updater/engine/Usum32.h"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

namespace {

using namespace PeFormat;

// Writes value little-endian at a position, growing the bytes as needed.
void Put(AnsiString& b, uint64_t at, uint64_t value, int width)
{
    // Writing past the end zero-fills the gap, so fields never written read as zero.
    if (b.size() < at + width)
        b.resize(at + width, '\0');
    SetLeField(b.data() + at, value, width);
}

uint32_t Sum(const AnsiString& b) { return Sum32Bytes(b.data(), b.size()); }


// entry
constexpr int EntrySize = 48;
// Offsets inside one entry; bytes 8 to 15 and 24 to 31 are never written and stay zero.
constexpr int EntSrcSize = 0;
constexpr int EntSrcSum = 4;
constexpr int EntDiffSize = 16;
constexpr int EntDiffSum = 20;
constexpr int EntDstSize = 32;
constexpr int EntDstSum = 36;
constexpr int EntStoredSize = 40;
constexpr int EntStoredSum = 44;

// The maker's ItemWord: the item's own position plus this.
constexpr uint32_t ItemWordBias = 45968;

} // namespace

AnsiString BuildPeImage(const PeImage& pe)
{
    const uint32_t optSize = pe.Pe64 ? 240 : 224;
    const uint64_t table = uint64_t(pe.LfaNew) + PeOptionalHeader + optSize;
    const uint64_t headersEnd = table + SectionHeaderSize * pe.Sections.size();
    // Rounded up to the 0x200 file alignment: an end at 0x1F8 gives 0x200, one at 0x201 gives
    // 0x400.
    const uint32_t sizeOfHeaders = uint32_t((headersEnd + 0x1FF) & ~uint64_t(0x1FF));

    // A 64-byte DOS header holding only "MZ" and e_lfanew; the Puts below grow the string to
    // wherever LfaNew places the PE header.
    AnsiString b(64, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put(b, DosLfaNew, pe.LfaNew, 4);

    const uint64_t h = pe.LfaNew;
    Put(b, h, 0x00004550, 4); // "PE\0\0"
    Put(b, h + PeMachine, pe.Pe64 ? 0x8664 : 0x14C, 2);
    // SectionCount lets the header claim another number of sections than the table holds.
    Put(b, h + PeNumberOfSections, pe.SectionCount.value_or(uint16_t(pe.Sections.size())), 2);
    Put(b, h + PeTimeDateStamp, pe.TimeDateStamp, 4);
    Put(b, h + PeSizeOfOptionalHeader, optSize, 2);
    Put(b, h + PeCharacteristics, pe.Pe64 ? 0x0022 : 0x0102, 2); // executable image

    const uint64_t o = h + PeOptionalHeader;
    Put(b, o + OptMagic, pe.Pe64 ? 0x20B : 0x10B, 2);
    Put(b, o + OptEntryPoint, 0x1000, 4);
    if (pe.Pe64)
        Put(b, o + OptImageBase64, 0x140000000ull, 8);
    else
        Put(b, o + OptImageBase32, 0x400000, 4);
    Put(b, o + OptSectionAlignment, 0x1000, 4);
    Put(b, o + OptFileAlignment, 0x200, 4);
    // One 0x1000 page for the headers and one per section, matching the virtual addresses given
    // below.
    Put(b, o + OptSizeOfImage, 0x1000 * (pe.Sections.size() + 1), 4);
    Put(b, o + OptSizeOfHeaders, sizeOfHeaders, 4);
    Put(b, o + OptSubsystem, 2, 2); // GUI
    Put(b, o + (pe.Pe64 ? OptRvaCount64 : OptRvaCount32), 16, 4);
    Put(b, o + optSize - 1, 0, 1); // the whole optional header is present

    for (size_t i = 0; i < pe.Sections.size(); ++i) {
        const PeSection& s = pe.Sections[i];
        const uint64_t at = table + SectionHeaderSize * i;
        // Writing the last byte first sizes the string for the whole section header before its
        // fields are set.
        Put(b, at + SectionHeaderSize - 1, 0, 1);
        // Names longer than 8 bytes are cut; shorter ones keep the zero padding.
        for (size_t k = 0; k < 8 && k < s.Name.size(); ++k)
            b[at + k] = s.Name[k];
        Put(b, at + SecVirtualSize, s.RawSize, 4);
        Put(b, at + SecVirtualAddress, 0x1000 * (i + 1), 4);
        Put(b, at + SecSizeOfRawData, s.RawSize, 4);
        Put(b, at + SecPointerToRawData, s.RawOffset, 4);
        Put(b, at + SecPointerToRelocations, s.Relocations, 4);
        Put(b, at + SecPointerToLinenumbers, s.Linenumbers, 4);
        Put(b, at + SecNumberOfRelocations, s.RelocationCount, 2);
        Put(b, at + SecNumberOfLinenumbers, s.LinenumberCount, 2);
        Put(b, at + SecCharacteristics, s.Characteristics, 4);
    }
    // An image without raw data still reaches SizeOfHeaders.
    if (b.size() < sizeOfHeaders)
        b.resize(sizeOfHeaders, '\0');
    // Raw data: a pattern that differs per section, so a wrong end shows.
    for (size_t i = 0; i < pe.Sections.size(); ++i) {
        const PeSection& s = pe.Sections[i];
        // Empty sections add no bytes, so their RawOffset of 0 leaves the headers untouched.
        if (s.RawSize == 0)
            continue;
        uint64_t end = uint64_t(s.RawOffset) + s.RawSize;
        if (b.size() < end)
            b.resize(end, '\0');
        // E.g. section 0 at 0x400 (1024 % 5 = 4) starts 0x94, 0x90, 0x91; section 1 shifts every
        // byte by 7.
        for (uint64_t p = s.RawOffset; p < end; ++p)
            b[p] = char(0x90 + i * 7 + p % 5);
    }
    return b;
}

PeImage SimplePe(std::initializer_list<uint32_t> rawSizes, bool pe64)
{
    PeImage pe;
    pe.Pe64 = pe64;
    // A size of 0 gets offset 0 and does not move the next section: {0x200, 0, 0x100} gives 0x400,
    // 0 and 0x600.
    uint32_t at = 0x400;
    for (uint32_t size : rawSizes) {
        PeSection s;
        s.RawOffset = size ? at : 0;
        s.RawSize = size;
        pe.Sections.push_back(s);
        at += size;
    }
    return pe;
}

AnsiString Deflate(const AnsiString& bytes)
{
    // compressBound is zlib's worst case for this input, so compress2 has room; it sets size to
    // what it wrote, and the string is cut to that.
    uLongf size = compressBound(uLong(bytes.size()));
    AnsiString out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  uLong(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

AnsiString Inflate(const AnsiString& stream, size_t size)
{
    AnsiString out(size, '\0');
    uLongf n = uLongf(size);
    // uncompress fails when the stream inflates to more than size bytes; the n check catches one
    // that gives fewer.
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(stream.data()),
                   uLong(stream.size())) != Z_OK ||
        n != size)
        throw std::runtime_error("not a zlib stream of that size");
    return out;
}

ContainerItem WholeFileItem(const AnsiString& name, const AnsiString& content)
{
    ContainerItem it;
    it.Kind = ikAddRepl;
    it.Name = name;
    it.Payload = Deflate(content);
    // Old and new file are the same bytes, so Src and Dst match and the Diff fields stay 0.
    it.SrcSize = it.DstSize = uint32_t(content.size());
    it.SrcSum = it.DstSum = Sum(content);
    return it;
}

ContainerItem VariantItem(const AnsiString& name, const AnsiString& content, uint32_t variant)
{
    ContainerItem it = WholeFileItem(name, content);
    it.Kind = ikAddRepm;
    // DiffSum carries the variant number instead of a sum.
    it.DiffSum = variant;
    return it;
}

ContainerEntry EntryOf(const ContainerItem& item, uint32_t pos)
{
    ContainerEntry e;
    e.ItemKind = item.Kind;
    e.Name = item.Name;
    e.SrcSize = item.SrcSize;
    e.SrcSum = item.SrcSum;
    e.DiffSize = item.DiffSize;
    e.DiffSum = item.DiffSum;
    e.DstSize = item.DstSize;
    e.DstSum = item.DstSum;
    // pos is taken as given; to match a written file it must be the ItemPos that Bytes reported.
    e.ItemPos = pos;
    return e;
}

ContainerItem DiffItem(uint8_t kind, const AnsiString& name, const AnsiString& oldFile, const AnsiString& diff,
                       const AnsiString& newFile)
{
    ContainerItem it;
    it.Kind = kind;
    it.Name = name;
    // The payload is the deflated difference, while DiffSize and DiffSum describe it uncompressed.
    it.Payload = Deflate(diff);
    it.SrcSize = uint32_t(oldFile.size());
    it.SrcSum = Sum(oldFile);
    it.DiffSize = uint32_t(diff.size());
    it.DiffSum = Sum(diff);
    it.DstSize = uint32_t(newFile.size());
    it.DstSum = Sum(newFile);
    return it;
}

ContainerItem PlaceholderItem()
{
    ContainerItem it;
    it.Kind = ikPlaceholder;
    return it;
}

AnsiString ContainerWriter::Bytes(ContainerLayout* layout) const
{
    ContainerLayout l;
    AnsiString b = Image;
    // Positions count from the start of the file, image included.
    l.ContainerStart = uint32_t(b.size());

    AnsiString entries;
    uint32_t srcTotal = 0, dstTotal = 0, dstMax = 0, diffMax = 0;
    for (const ContainerItem& it : Items) {
        const uint32_t pos = uint32_t(b.size());
        l.ItemPos.push_back(pos);
        // The kind byte belongs to the record, so StoredSize and StoredSum cover it: a 5-byte name
        // and 20-byte payload give 1 + 2 + 5 + 4 + 20 = 32.
        AnsiString item = LeBytes(it.Kind, 1);
        if (it.Kind == ikPlaceholder)
            item += it.Filler;
        else
            item += LeBytes(it.NameLength.value_or(uint16_t(it.Name.size())), 2) + it.Name +
                    LeBytes(it.ItemWord.value_or(pos + ItemWordBias), 4) + it.Payload;
        b += item;

        const bool placeholder = it.Kind == ikPlaceholder;
        AnsiString e(EntrySize, '\0');
        Put(e, EntSrcSize, it.SrcSize, 4);
        Put(e, EntSrcSum, it.SrcSum, 4);
        Put(e, EntDiffSize, it.DiffSize, 4);
        Put(e, EntDiffSum, it.DiffSum, 4);
        Put(e, EntDstSize, it.DstSize, 4);
        Put(e, EntDstSum, it.DstSum, 4);
        Put(e, EntStoredSize, it.StoredSize.value_or(placeholder ? 0 : uint32_t(item.size())), 4);
        Put(e, EntStoredSum, it.StoredSum.value_or(placeholder ? 0 : Sum(item)), 4);
        entries += e;

        // The totals are uint32_t, so GrowthSpace wraps when the files shrink: 10 − 12 gives
        // 0xFFFFFFFE.
        srcTotal += it.SrcSize;
        dstTotal += it.DstSize;
        dstMax = std::max(dstMax, it.DstSize);
        diffMax = std::max(diffMax, it.DiffSize);
    }
    l.EntryTablePos = uint32_t(b.size());
    b += entries;

    l.EntryCountPos = uint32_t(b.size());
    b += LeBytes(EntryCount.value_or(uint32_t(Items.size())), 4);
    // By default the backup space is all source sizes plus the largest new file and the largest
    // difference.
    b += LeBytes(BackupSpace.value_or(srcTotal + dstMax + diffMax), 4);
    b += LeBytes(GrowthSpace.value_or(dstTotal - srcTotal), 4);
    // Each length word follows its text.
    b += SourceVersion + LeBytes(SourceLength.value_or(uint16_t(SourceVersion.size())), 2);
    b += TargetVersion + LeBytes(TargetLength.value_or(uint16_t(TargetVersion.size())), 2);
    for (uint32_t v : Builds)
        b += LeBytes(v, 4);
    b += LeBytes(BuildCount.value_or(uint16_t(Builds.size())), 2);

    if (EditBody)
        EditBody(b);
    // size is the finished file's length and joins the sum as one word after the body's own sum,
    // whose last 0 to 3 bytes count singly.
    const uint32_t size = uint32_t(b.size() + TrailerSize);
    const uint32_t sum = Sum(b) + size;
    b += LeBytes(FileLength.value_or(size), 4);
    b += LeBytes(FileSum.value_or(sum), 4);
    // A Truncate larger than the file leaves it empty.
    b.resize(b.size() - std::min(Truncate, b.size()));

    // Taken after the cut, so it is the length actually written.
    l.FileSize = uint32_t(b.size());
    if (layout)
        *layout = l;
    return b;
}

void ContainerWriter::Write(const AnsiString& fileName, ContainerLayout* layout) const
{
    AnsiString b = Bytes(layout);
    WriteBytes(fileName, b);
}
