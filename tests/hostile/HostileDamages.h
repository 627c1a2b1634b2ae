#pragma once
// The package that the hostile tests damage containers for, its sound
// container, and the tables of damages with the line each must make a run
// write: cuts at the structure boundaries, fields at 0, at their largest
// value and one past the file, unsafe and repeated names, unknown kinds and
// huge counts, corrupt zlib streams, broken differences, and random
// mutations. The engine's own tests run them in-process against a
// synthetic image; the program's tests run them through the real program,
// in a supplement and in an update.
#include "ContainerWriter.h"
#include "DbFileWriter.h"
#include "DiffWriter.h"
#include "PackageWriter.h"
#include "TempFolder.h"
#include "rtl/FileUtils.h"
#include "rtl/LittleEndian.h"
#include "rtl/StrUtils.h"
#include "updater/engine/PeFormat.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>
#include <windows.h>

namespace hostile {

inline const AnsiString LibOld = AnsiString(3000, 'l') + "старая библиотека";
inline const AnsiString LibNew = "новая " + LibOld.substr(100, 2000) + "библиотека";

inline AnsiString Db(const AnsiString& version, uint32_t files = 3)
{
    DbFile d;
    d.Version = version;
    d.FileCount = files;
    return d.Bytes();
}

// A file of the package whose name is not a short one: the file system
// gives it a short alias as well.
inline const AnsiString LongNamed = "DOC\\installed variant.txt";

// The installed package: "5-3.10.3" is the version a supplement of the
// sound container changes in place, "5-3.10.2" one that it updates.
inline PackageWriter Package(const AnsiString& version = "5-3.10.3")
{
    PackageWriter p;
    p.Version = version;
    p.Files = {
        {"DOC\\a.txt", "a-old"},
        {"BIN\\lib.dll", LibOld},
        {"DB\\base.qir", Db("3.10.1")},
        {"DOC\\var.txt", "вариант установки"},
        {LongNamed, "файл с длинным именем"},
    };
    return p;
}

inline ContainerItem Patch(uint8_t kind, const AnsiString& name, const AnsiString& from, const AnsiString& to)
{
    return DiffItem(kind, name, from, MakeDiff(from, to).Bytes(), to);
}

// Items in this order; a damage names them by index.
enum { ItPlaceholder, ItWhole, ItBinDiff, ItDbDiff, ItNewFolder, ItVariant1, ItVariant2, ItemCount };

inline AnsiString SyntheticImage() { return BuildPeImage(SimplePe({0x200, 0x100})); }

// The sound container of the package behind image: a change of every
// acting kind, the first whole file before the differences so a later
// failure has something to undo. Source and target equal to the installed
// version make it a supplement; a later target makes it an update.
inline ContainerWriter Sound(const AnsiString& image = SyntheticImage(), const AnsiString& source = "3.10.3",
                             const AnsiString& target = "3.10.3")
{
    ContainerWriter c;
    c.Image = image;
    c.SourceVersion = source;
    c.TargetVersion = target;
    c.Builds = {Package().Build, 1};
    c.Items = {
        PlaceholderItem(),
        WholeFileItem("DOC\\a.txt", "a-new"),
        Patch(ikBinDiff, "BIN\\lib.dll", LibOld, LibNew),
        // The database's header is rewritten to the source version before the patch.
        Patch(ikDbDiff, "DB\\base.qir", Db(source), Db("3.10.4", 4)),
        WholeFileItem("NEW\\SUB\\n.dat", "новый файл"),
        VariantItem("DOC\\var.txt", "первый вариант", 1),
        VariantItem("DOC\\var.txt", "второй вариант", 2),
    };
    return c;
}

inline uint32_t SizeOf(const ContainerWriter& w) { return uint32_t(w.Bytes().size()); }

// ---- what a run must show --------------------------------------------------

using Damage = std::function<void(ContainerWriter&)>;

// Outcomes of a run that succeeds: the package as the sound container
// leaves it, or with its configuration alone changed.
inline const AnsiString AsSound = "<as sound>";
inline const AnsiString OnlyCfg = "<only the configuration>";
// Failures found before the package's configuration is read, so told in
// the user's language: the file's own sum, and an image with nothing behind.
inline const AnsiString SelfCheckFailed = "<self-check failed>";
inline const AnsiString NoContainer = "<no container>";

struct Case {
    AnsiString name;
    Damage damage;
    // The line that says why the run failed: "{C}" the container's file
    // name, "{T}" the folder the entries are applied in, "{I}" the
    // installed version; or one of the outcomes above.
    AnsiString line;
};

inline bool Succeeds(const Case& c) { return c.line == AsSound || c.line == OnlyCfg; }

inline const AnsiString Damaged = "...Файл \"{C}\" поврежден либо заблокирован сторонним ПО";
inline const AnsiString Empty = "...Файл \"{C}\" не содержит информации или блокируется сторонним ПО";
inline const AnsiString WrongSum =
    "...Контрольная сумма файла неверна. Файл изменен сторонним ПО (вирус/антивирус/иное).";
inline const AnsiString Unpacking = "...Ошибка распаковки. Не удается извлечь файл.";
inline const AnsiString PatchRefused = "...Файл \"{T}BIN\\lib.dll$D$\" поврежден либо заблокирован сторонним ПО";
inline const AnsiString NotForThisEdition = "...Обновление не предназначено для данной редакции QIR-5 {I}";

// What fills a line template in.
struct LineWords {
    AnsiString container; // the container's file name
    AnsiString target;    // the folder the entries are applied in
    AnsiString installed; // the installed version, as the log names it
    bool ukrainianStart = false; // the user's language is not Russian
};

inline AnsiString Fill(const AnsiString& line, const LineWords& w)
{
    AnsiString text = line;
    if (line == SelfCheckFailed)
        text = w.ukrainianStart ? "...Файл \"{C}\" пошкоджено або заблоковано стороннім ПЗ" : Damaged;
    else if (line == NoContainer)
        text = w.ukrainianStart ? "...Файл \"{C}\" не містить інформації або блокується стороннім ПЗ" : Empty;
    text = StringReplaceAll(text, "{C}", w.container);
    text = StringReplaceAll(text, "{T}", w.target);
    return StringReplaceAll(text, "{I}", w.installed);
}

// ---- the tables --------------------------------------------------------------

// The places where one structure of the container ends and the next
// begins, as file sizes to cut the container to.
inline std::vector<std::pair<AnsiString, uint32_t>> StructureBoundaries(const ContainerWriter& sound)
{
    ContainerLayout l;
    sound.Bytes(&l);
    std::vector<std::pair<AnsiString, uint32_t>> bounds = {{"inside the image", 0x300},
                                                           {"container start", l.ContainerStart}};
    for (size_t i = 0; i < sound.Items.size(); ++i) {
        const uint32_t at = l.ItemPos[i];
        const AnsiString item = "item " + UIntToStr(uint32_t(i));
        bounds.push_back({item + " kind", at + 1});
        if (sound.Items[i].Kind == ikPlaceholder)
            continue;
        const uint32_t n = uint32_t(sound.Items[i].Name.size());
        bounds.push_back({item + " name length", at + 3});
        bounds.push_back({item + " name", at + 3 + n});
        bounds.push_back({item + " word", at + 7 + n});
        bounds.push_back({item + " half payload", at + 7 + n + uint32_t(sound.Items[i].Payload.size()) / 2});
    }
    bounds.push_back({"entry table", l.EntryTablePos});
    for (uint32_t i = 1; i < sound.Items.size(); ++i)
        bounds.push_back({"entry " + UIntToStr(i), l.EntryTablePos + 48 * i});
    const uint32_t sv = l.EntryCountPos + 12, tv = sv + uint32_t(sound.SourceVersion.size()) + 2;
    const uint32_t builds = tv + uint32_t(sound.TargetVersion.size()) + 2;
    for (auto [what, at] : std::vector<std::pair<const char*, uint32_t>>{
             {"entry count", l.EntryCountPos}, {"backup space", l.EntryCountPos + 4},
             {"growth space", l.EntryCountPos + 8}, {"source version", sv}, {"its length", sv + 5},
             {"target version", tv}, {"its length ", tv + 5}, {"builds", builds}, {"build 1", builds + 4},
             {"build count", builds + 8}, {"file length", builds + 10}, {"file sum", builds + 14}})
        bounds.push_back({what, at});
    return bounds;
}

// The container cut at each boundary as it comes: the file's own sum
// refuses it.
inline std::vector<Case> CutCases(const ContainerWriter& sound)
{
    const size_t size = sound.Bytes().size();
    std::vector<Case> cases;
    for (const auto& [what, at] : StructureBoundaries(sound)) {
        const size_t cut = size - at;
        cases.push_back({"cut at " + what, [cut](ContainerWriter& w) { w.Truncate = cut; }, SelfCheckFailed});
    }
    return cases;
}

// The container cut at a boundary with FileLength and FileSum made to fit
// the shorter file: the reader or an item must refuse it.
inline std::vector<Case> RightSumCutCases(const ContainerWriter& sound)
{
    ContainerLayout l;
    sound.Bytes(&l);
    std::vector<Case> cases;
    auto cut = [&](const AnsiString& what, uint32_t at, const AnsiString& line) {
        cases.push_back({"cut at " + what + " with a right sum",
                         [at](ContainerWriter& w) { w.EditBody = [at](AnsiString& b) { b.resize(at); }; }, line});
    };
    cut("container start", l.ContainerStart, Damaged);
    cut("the first whole file's payload", l.ItemPos[ItWhole] + 20, Damaged);
    cut("entry table", l.EntryTablePos, Damaged);
    cut("the third entry", l.EntryTablePos + 48 * 3, Damaged);
    cut("entry count", l.EntryCountPos, Damaged);
    cut("growth space", l.EntryCountPos + 8, Damaged);
    cut("source version", l.EntryCountPos + 12, Damaged);
    return cases;
}

inline void PutLe(AnsiString& bytes, size_t at, uint32_t value, int size) { SetLeField(&bytes.at(at), value, size); }

// Where the fields that the container's start comes from lie in an image.
struct PeFieldsAt {
    size_t LfaNew = PeFormat::DosLfaNew;
    size_t SectionCount = 0;
    size_t FirstRaw = 0;   // the first section's PointerToRawData
    size_t SecondSize = 0; // the second section's SizeOfRawData
};

inline PeFieldsAt PeFieldsOf(const AnsiString& image)
{
    using namespace PeFormat;
    auto le = [&](size_t at, int size) { return uint32_t(LeField(&image.at(at), size)); };
    PeFieldsAt f;
    const size_t pe = le(DosLfaNew, 4);
    const size_t table = pe + PeOptionalHeader + le(pe + PeSizeOfOptionalHeader, 2);
    f.SectionCount = pe + PeNumberOfSections;
    f.FirstRaw = table + SecPointerToRawData;
    f.SecondSize = table + SectionHeaderSize + SecSizeOfRawData;
    return f;
}

// A field that a length, count, size or sum comes from, and the lines for
// it at 0, at its largest value and one past the end of the file (a 16-bit
// field behind a program larger than its reach: one past the container's
// own bytes, so reaching in front of the container's start).
struct Field {
    AnsiString name;
    bool u16;
    std::function<void(ContainerWriter&, uint32_t)> set;
    std::vector<AnsiString> lines;
};

// Each field at its three values.
inline std::vector<Case> FieldCases(const std::vector<Field>& fields, const ContainerWriter& sound)
{
    const uint32_t past = SizeOf(sound) + 1;
    // Cut to 16 bits, one past the file would be a length that depends on
    // the program's size.
    const uint32_t pastBody = SizeOf(sound) - uint32_t(sound.Image.size()) + 1;
    const uint32_t past16 = past <= 0xFFFFu ? past : std::min(pastBody, 0xFFFFu);
    std::vector<Case> cases;
    for (const Field& f : fields) {
        const uint32_t values[] = {0u, f.u16 ? 0xFFFFu : 0xFFFFFFFFu, f.u16 ? past16 : past};
        for (size_t k = 0; k < 3; ++k) {
            auto set = f.set;
            const uint32_t v = values[k];
            cases.push_back({f.name + " = " + UIntToStr(v), [set, v](ContainerWriter& w) { set(w, v); },
                             f.lines.at(k)});
        }
    }
    return cases;
}

// The trailer's fields.
inline std::vector<Field> TrailerFields()
{
    const AnsiString D = Damaged, S = AsSound, C = SelfCheckFailed;
    return {
        // No entries: an update that changes the configuration alone.
        {"EntryCount", false, [](ContainerWriter& w, uint32_t v) { w.EntryCount = v; }, {OnlyCfg, D, D}},
        // Free-space figures: a supplement needs no room beside the package,
        // an update's is far below what the disk has.
        {"BackupSpace", false, [](ContainerWriter& w, uint32_t v) { w.BackupSpace = v; }, {S, S, S}},
        {"GrowthSpace", false, [](ContainerWriter& w, uint32_t v) { w.GrowthSpace = v; }, {S, S, S}},
        {"SourceLength", true, [](ContainerWriter& w, uint32_t v) { w.SourceLength = uint16_t(v); },
         {NotForThisEdition, D, D}},
        {"TargetLength", true, [](ContainerWriter& w, uint32_t v) { w.TargetLength = uint16_t(v); }, {D, D, D}},
        {"BuildCount", true, [](ContainerWriter& w, uint32_t v) { w.BuildCount = uint16_t(v); },
         {"...Недопустимый номер редакции в обновлении: \"\"", D, D}},
        {"FileLength", false, [](ContainerWriter& w, uint32_t v) { w.FileLength = v; }, {C, C, C}},
        {"FileSum", false, [](ContainerWriter& w, uint32_t v) { w.FileSum = v; }, {C, C, C}},
    };
}

// The entry and header fields of the first whole file and of the binary
// difference.
inline std::vector<Field> ItemFields()
{
    auto plain = [](int i, uint32_t ContainerItem::*f) {
        return [=](ContainerWriter& w, uint32_t v) { w.Items[i].*f = v; };
    };
    const AnsiString D = Damaged, W = WrongSum, S = AsSound;
    std::vector<Field> fields;
    for (int i : {int(ItWhole), int(ItBinDiff)}) {
        const bool whole = i == ItWhole;
        const AnsiString at = whole ? " of a whole file" : " of a difference";
        auto add = [&](const char* name, bool u16, std::function<void(ContainerWriter&, uint32_t)> set,
                       std::vector<AnsiString> lines) {
            fields.push_back({name + at, u16, std::move(set), std::move(lines)});
        };
        // A whole file is proved by its Dst fields alone.
        const std::vector<AnsiString> proved = whole ? std::vector<AnsiString>{S, S, S} : std::vector<AnsiString>{W, W, W};
        add("SrcSize", false, plain(i, &ContainerItem::SrcSize), proved);
        add("SrcSum", false, plain(i, &ContainerItem::SrcSum), proved);
        add("DiffSize", false, plain(i, &ContainerItem::DiffSize),
            whole ? proved : std::vector<AnsiString>{"...Произошел программный сбой (исключение) \"Сжатые данные "
                                                     "длиннее ожидаемого\"", W, W});
        add("DiffSum", false, plain(i, &ContainerItem::DiffSum), proved);
        add("DstSize", false, plain(i, &ContainerItem::DstSize),
            whole ? std::vector<AnsiString>{Unpacking, W, W} : std::vector<AnsiString>{W, W, W});
        add("DstSum", false, plain(i, &ContainerItem::DstSum), {W, W, W});
        add("StoredSize", false, [i](ContainerWriter& w, uint32_t v) { w.Items[i].StoredSize = v; }, {D, D, D});
        add("StoredSum", false, [i](ContainerWriter& w, uint32_t v) { w.Items[i].StoredSum = v; }, {S, S, S});
        add("ItemWord", false, [i](ContainerWriter& w, uint32_t v) { w.Items[i].ItemWord = v; }, {S, S, S});
        // 0: the name is empty and the item word is read from the name.
        add("NameLength", true, [i](ContainerWriter& w, uint32_t v) { w.Items[i].NameLength = uint16_t(v); },
            {"...Недопустимое имя файла в обновлении: \"\"", D, D});
    }
    return fields;
}

// The short alias that the file system gives a file of this name (the
// only one in its folder), relative as the name is.
inline AnsiString ShortAlias(const AnsiString& name)
{
    TempFolder t;
    ForceDirectories(ExtractFileDir(t / name));
    WriteBytes(t / name, "");
    wchar_t shortPath[MAX_PATH] = {};
    GetShortPathNameW(ToWide(t / name).c_str(), shortPath, MAX_PATH);
    wchar_t shortRoot[MAX_PATH] = {};
    GetShortPathNameW(ToWide(t.Path()).c_str(), shortRoot, MAX_PATH);
    return ToAnsi(shortPath).substr(ToAnsi(shortRoot).size());
}

// Names that would reach outside the package folder, a device or the
// run's backup folder, and two items of one file: the index refuses them
// before anything is changed.
inline std::vector<Case> UnsafeNameCases()
{
    std::vector<Case> cases;
    for (const char* name : {"..", "..\\outside.txt", "DOC\\..\\..\\outside.txt", "C:\\outside.txt",
                             "\\outside.txt", "\\\\server\\share\\x", "C:outside.txt", "CON", "DOC\\nul.txt",
                             "COM1", "LPT9.dat", "DOC\\a.txt:stream", "DOC/a.txt", "DOC\\a.txt.", "DOC\\",
                             "DOC\\\\a.txt", "DOC\\a*.txt", "DOC\\a\x01.txt", "",
                             // Over the copies that a replay puts back.
                             "~BACKUP.~UP\\DOC\\a.txt", "~backup.~up\\x.dat"}) {
        const AnsiString n = name;
        cases.push_back({"name \"" + n + "\"", [n](ContainerWriter& w) { w.Items[ItNewFolder].Name = n; },
                         "...Недопустимое имя файла в обновлении: \"" + n + "\""});
    }
    cases.push_back({"the same file twice", [](ContainerWriter& w) { w.Items[ItNewFolder].Name = "DOC\\a.txt"; },
                     "...Файл повторяется в обновлении: \"DOC\\a.txt\""});
    cases.push_back({"the same file in another case",
                     [](ContainerWriter& w) { w.Items[ItNewFolder].Name = "doc\\A.TXT"; },
                     "...Файл повторяется в обновлении: \"doc\\A.TXT\""});
    cases.push_back({"a difference and a whole file of one name",
                     [](ContainerWriter& w) { w.Items[ItWhole].Name = "BIN\\lib.dll"; },
                     "...Файл повторяется в обновлении: \"BIN\\lib.dll\""});
    cases.push_back({"the same file twice in other letters",
                     [](ContainerWriter& w) {
                         w.Items[ItWhole].Name = "DOC\\Файл.txt";
                         w.Items[ItNewFolder].Name = "doc\\фАЙЛ.TXT";
                     },
                     "...Файл повторяется в обновлении: \"doc\\фАЙЛ.TXT\""});
    // The short alias of a package file names that file a second time.
    cases.push_back({"a file and its short alias",
                     [](ContainerWriter& w) {
                         w.Items[ItVariant1] = VariantItem(ShortAlias(LongNamed), "первый вариант", 1);
                         w.Items[ItVariant2] = VariantItem(LongNamed, "второй вариант", 1);
                         w.Items[ItVariant2].Payload[4] ^= 0x55;
                     },
                     "...Недопустимое имя файла в обновлении: \"" + ShortAlias(LongNamed) + "\""});
    // Both would be applied; the second one's stream fails here, after the
    // first was unpacked, and the replay must still put the file back.
    cases.push_back({"two variants of one number",
                     [](ContainerWriter& w) {
                         w.Items[ItVariant2] = VariantItem("DOC\\var.txt", "второй вариант", 1);
                         w.Items[ItVariant2].Payload[4] ^= 0x55;
                     },
                     "...Файл повторяется в обновлении: \"DOC\\var.txt\""});
    return cases;
}

inline std::vector<Case> KindAndCountCases()
{
    std::vector<Case> cases;
    for (int kind : {8, 9, 0x80, 0xFF})
        cases.push_back({"kind " + IntToStr(kind),
                         [kind](ContainerWriter& w) { w.Items[ItNewFolder].Kind = uint8_t(kind); },
                         "Unknown datatype!!!, \"NEW\\SUB\\n.dat\""});
    cases.push_back({"kind 7 in the place of a named item",
                     [](ContainerWriter& w) {
                         ContainerLayout l;
                         w.Bytes(&l);
                         const uint32_t at = l.ItemPos[ItWhole];
                         w.EditBody = [at](AnsiString& b) { b[at] = char(ikPlaceholder); };
                     },
                     Damaged});
    cases.push_back({"entry count one short", [](ContainerWriter& w) { w.EntryCount = ItemCount - 1; }, Damaged});
    cases.push_back({"entry count one too many", [](ContainerWriter& w) { w.EntryCount = ItemCount + 1; }, Damaged});
    cases.push_back({"entry count that wraps 48 * N in 32 bits",
                     [](ContainerWriter& w) { w.EntryCount = 0x05555556u; }, Damaged});
    // The whole file, or as far back as the count's 16 bits reach.
    cases.push_back({"build count that reaches back past the container's start",
                     [](ContainerWriter& w) {
                         w.BuildCount = uint16_t(std::min<uint32_t>(SizeOf(w) / 4, 0xFFFF));
                     },
                     Damaged});
    return cases;
}

// Texts of the container with characters that would break a log line: a
// NUL ends the shown line short of its protocol copy, a line break splits
// the protocol's line. The text is refused and shown with a "?" for each.
inline std::vector<Case> BrokenTextCases()
{
    const AnsiString bad("\r\n\0", 3);
    return {
        {"a source version with a line break and a NUL",
         [bad](ContainerWriter& w) { w.SourceVersion = "3.1" + bad + "0.2"; }, NotForThisEdition},
        {"a target version with a line break and a NUL",
         [bad](ContainerWriter& w) { w.TargetVersion = "3.1" + bad + "0.3"; },
         "...Недопустимый номер редакции в обновлении: \"3.1???0.3\""},
        {"a name with a line break and a NUL",
         [bad](ContainerWriter& w) { w.Items[ItNewFolder].Name = "NEW" + bad + "n.dat"; },
         "...Недопустимое имя файла в обновлении: \"NEW???n.dat\""},
    };
}

// No shown line holds a character that ends or splits it.
inline bool EveryLineWhole(const std::vector<AnsiString>& lines, AnsiString* broken = nullptr)
{
    for (const AnsiString& l : lines)
        if (l.find_first_of(AnsiString("\r\n\0", 3)) != AnsiString::npos) {
            if (broken)
                *broken = l;
            return false;
        }
    return true;
}

// Payloads that are not the zlib stream of their entry.
inline std::vector<Case> CorruptStreamCases()
{
    auto payload = [](int item, std::function<void(AnsiString&)> f) {
        return [item, f](ContainerWriter& w) { f(w.Items[item].Payload); };
    };
    return {
        {"header byte changed", payload(ItNewFolder, [](AnsiString& p) { p[0] = 0x79; }), Unpacking},
        {"deflate data changed", payload(ItNewFolder, [](AnsiString& p) { p[4] ^= 0x55; }), Unpacking},
        {"adler sum changed", payload(ItNewFolder, [](AnsiString& p) { p.back() ^= 1; }), Unpacking},
        {"stream cut short", payload(ItNewFolder, [](AnsiString& p) { p.resize(p.size() / 2); }), Unpacking},
        {"empty payload", payload(ItNewFolder, [](AnsiString& p) { p.clear(); }), Unpacking},
        {"raw deflate without the zlib header", payload(ItNewFolder, [](AnsiString& p) { p = p.substr(2); }),
         Unpacking},
        {"the stream of other bytes", payload(ItNewFolder, [](AnsiString& p) { p = Deflate("другие байты"); }),
         Unpacking},
        {"a stream that inflates to far more",
         payload(ItNewFolder, [](AnsiString& p) { p = Deflate(AnsiString(8 << 20, 'z')); }), Unpacking},
        {"a difference's stream corrupt", payload(ItBinDiff, [](AnsiString& p) { p[5] ^= 0x55; }),
         "...Произошел программный сбой (исключение) \"Сжатые данные повреждены (zlib: incorrect data check)\""},
    };
}

// Differences that break each rule of the format, their sums right: the
// patch refuses them, the saved source stays for the replay.
inline std::vector<Case> BrokenDiffCases()
{
    const DiffFile good = MakeDiff(LibOld, LibNew);
    struct Broken {
        const char* name;
        std::function<void(DiffFile&)> f;
    } broken[] = {
        {"shorter than its header", [](DiffFile& d) { d.Truncate = d.Bytes().size() - 17; }},
        {"block count past the end of the file", [](DiffFile& d) { d.BlockCount = 1000; }},
        {"block count that wraps in 32 bits", [](DiffFile& d) { d.BlockCount = 0x15555556u; }},
        {"block count of all ones", [](DiffFile& d) { d.BlockCount = 0xFFFFFFFFu; }},
        {"copy past the end of the source", [](DiffFile& d) { d.Blocks.back().CopyLength = 5000; }},
        {"source position below zero", [](DiffFile& d) { d.Blocks[0].Displacement = -1; }},
        {"displacement of the most negative value", [](DiffFile& d) { d.Blocks[0].Displacement = INT32_MIN; }},
        {"displacement of the largest value", [](DiffFile& d) { d.Blocks[0].Displacement = INT32_MAX; }},
        {"literal length past the end of the file", [](DiffFile& d) { d.Blocks[0].LiteralLength = 0xFFFFFFF0u; }},
        {"literal area cut short", [](DiffFile& d) { d.Truncate = 1; }},
        {"literal area too long", [](DiffFile& d) { d.Extra = "!"; }},
        {"blocks longer than the result", [](DiffFile& d) { d.ResultSize = 10; }},
        {"result longer than blocks and tail", [](DiffFile& d) { d.ResultSize = uint32_t(LibNew.size() + 1); }},
        {"result of all ones", [](DiffFile& d) { d.ResultSize = 0xFFFFFFFFu; }},
    };
    std::vector<Case> cases;
    for (const Broken& b : broken) {
        DiffFile d = good;
        b.f(d);
        const AnsiString bytes = d.Bytes();
        cases.push_back({b.name,
                         [bytes](ContainerWriter& w) {
                             w.Items[ItBinDiff] = DiffItem(ikBinDiff, "BIN\\lib.dll", LibOld, bytes, LibNew);
                         },
                         PatchRefused});
    }
    return cases;
}

// The cases of a table whose names are listed, in the table's order.
inline std::vector<Case> Pick(const std::vector<Case>& cases, const std::vector<AnsiString>& names)
{
    std::vector<Case> picked;
    for (const Case& c : cases)
        if (std::find(names.begin(), names.end(), c.name) != names.end())
            picked.push_back(c);
    return picked;
}

// ---- random mutations ------------------------------------------------------

// One change of the bytes at a place drawn from rng: a bit, a byte, a
// length-like value, a range removed, doubled or inserted. Nothing before
// lowest changes (the real program's own code stays as it was built).
inline void Mutate(AnsiString& b, std::mt19937& rng, const ContainerLayout& l, size_t lowest = 0)
{
    auto below = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    // Half of the changes fall on the entry table and trailer, which steer
    // everything else, most others on the items; few on the image.
    const uint32_t pick = rng() % 8;
    const size_t from = std::min<size_t>(std::max<size_t>(lowest, pick < 4   ? l.EntryTablePos
                                                                   : pick < 7 ? l.ContainerStart
                                                                              : 0),
                                         b.size());
    const size_t at = from + below(b.size() - from);
    if (b.empty() || at >= b.size())
        return;
    switch (rng() % 6) {
    case 0:
        b[at] = char(b[at] ^ (1 << (rng() % 8)));
        break;
    case 1:
        b[at] = char(rng());
        break;
    case 2: {
        const uint32_t values[] = {0, 1, 0xFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, uint32_t(b.size()),
                                   uint32_t(b.size() + 1), uint32_t(rng())};
        const uint32_t v = values[rng() % std::size(values)];
        const int width = (rng() & 1) ? 4 : 2;
        // A field at the very end is cut there.
        b.replace(at, std::min<size_t>(width, b.size() - at), LeBytes(v, width), 0, b.size() - at);
        break;
    }
    case 3:
        b.erase(at, 1 + below(16));
        break;
    case 4:
        b.insert(at, b.substr(at, 1 + below(16)));
        break;
    default:
        for (size_t n = 1 + below(8); n > 0; --n)
            b.insert(b.begin() + ptrdiff_t(at), char(rng()));
        break;
    }
}

// The container's bytes after 1 to 3 mutations drawn from seed: nine in
// ten keep the file's own sum right (the damage reaches the index and the
// items), the rest change the finished file.
inline AnsiString Mutated(const ContainerWriter& sound, uint32_t seed, size_t lowest = 0)
{
    ContainerLayout l;
    sound.Bytes(&l);
    std::mt19937 one(seed);
    ContainerWriter w = sound;
    const bool keepSum = one() % 10 != 0;
    const int changes = 1 + int(one() % 3);
    if (keepSum) {
        w.EditBody = [&](AnsiString& b) {
            for (int k = 0; k < changes; ++k)
                Mutate(b, one, l, lowest);
        };
        return w.Bytes();
    }
    AnsiString bytes = w.Bytes();
    for (int k = 0; k < changes; ++k)
        Mutate(bytes, one, l, lowest);
    return bytes;
}

// A failure says why: a detail line, or an item of unknown kind (the
// program's lines carry their step numbers in front).
inline bool HasReason(const std::vector<AnsiString>& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const AnsiString& l) {
        return l.rfind("...", 0) == 0 || l.find("Unknown datatype!!!") != AnsiString::npos;
    });
}

// How many random mutations a loop runs: QIR_MUTATIONS, or its own count.
inline int MutationCount(int fallback)
{
    const char* n = std::getenv("QIR_MUTATIONS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : fallback;
}

} // namespace hostile
