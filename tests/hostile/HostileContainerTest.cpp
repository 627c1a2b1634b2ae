// Whole runs over damaged and hostile containers: a table of damages made
// with the test writer and a bounded random-mutation loop. Every run either
// fails with a line that says why, leaving the package as the next start
// puts it back byte for byte, or (for bytes nothing reads) succeeds exactly
// as the sound container does; nothing is ever written beside the package,
// nothing crashes, nothing hangs.
//
// QIR_MUTATIONS=n runs n random mutations instead of 200; QIR_HOSTILE_TRACE=1
// prints each table case's outcome and last lines.
#include "ContainerWriter.h"
#include "DbFileWriter.h"
#include "DiffWriter.h"
#include "FileTree.h"
#include "LogCapture.h"
#include "PackageWriter.h"
#include "TempFolder.h"
#include "WindowDriver.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "updater/uExecutor.h"
#include "updater/uMain.h"
#include "updater/uPrepare.h"
#include "updater/uRecovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace {

const AnsiString LibOld = AnsiString(3000, 'l') + "старая библиотека";
const AnsiString LibNew = "новая " + LibOld.substr(100, 2000) + "библиотека";
const AnsiString RecoveryName = "qir_3.10.3.txt";
const AnsiString Failed = "Ошибка";

AnsiString Db(const char* version, uint32_t files = 3)
{
    DbFile d;
    d.Version = version;
    d.FileCount = files;
    return d.Bytes();
}

PackageWriter Package()
{
    PackageWriter p;
    p.Version = "5-3.10.3"; // a supplement: the package itself is changed
    p.Files = {
        {"DOC\\a.txt", "a-old"},
        {"BIN\\lib.dll", LibOld},
        {"DB\\base.qir", Db("3.10.1")},
        {"DOC\\var.txt", "вариант установки"},
    };
    return p;
}

ContainerItem Patch(uint8_t kind, const AnsiString& name, const AnsiString& from, const AnsiString& to)
{
    return DiffItem(kind, name, from, MakeDiff(from, to).Bytes(), to);
}

// Items in this order; a damage names them by index.
enum { ItPlaceholder, ItWhole, ItBinDiff, ItDbDiff, ItNewFolder, ItVariant1, ItVariant2, ItemCount };

// The sound container of the package: a change of every acting kind, the
// first whole file before the differences so a later failure has
// something to undo.
ContainerWriter Sound()
{
    ContainerWriter c;
    c.Image = BuildPeImage(SimplePe({0x200, 0x100}));
    c.SourceVersion = "3.10.3";
    c.TargetVersion = "3.10.3";
    c.Builds = {Package().Build, 1};
    c.Items = {
        PlaceholderItem(),
        WholeFileItem("DOC\\a.txt", "a-new"),
        Patch(ikBinDiff, "BIN\\lib.dll", LibOld, LibNew),
        Patch(ikDbDiff, "DB\\base.qir", Db("3.10.3"), Db("3.10.4", 4)),
        WholeFileItem("NEW\\SUB\\n.dat", "новый файл"),
        VariantItem("DOC\\var.txt", "первый вариант", 1),
        VariantItem("DOC\\var.txt", "второй вариант", 2),
    };
    return c;
}

// Ends the test program when a run does not come back in time: a hang
// shows as the case's name, not as a suite timeout.
class Watchdog {
public:
    Watchdog(AnsiString what, int seconds) : what_(std::move(what))
    {
        thread_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                std::fprintf(stderr, "HANG: the run did not end: %s\n", what_.c_str());
                std::fflush(stderr);
                std::_Exit(3);
            }
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    AnsiString what_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};

struct RunResult {
    bool Ok = false;
    bool Cancelled = false;
    AnsiString Escaped; // the message of an exception that left the run
    std::vector<AnsiString> Lines;
    int UnexpectedDialogs = 0;
    AnsiString RecoveryFile; // as the run named it
};

// A package folder "pkg\" with the container inside it, under a root that
// holds nothing else: the root's snapshot shows every write of a run.
struct Rig {
    TempFolder root;
    AnsiString pkg = root / "pkg\\";
    AnsiString bak = pkg + BackupFolderName;
    // Test programs run side by side, and the updater's mutex is named
    // after the container: each program has a name of its own.
    AnsiString name = "upd" + UIntToStr(GetCurrentProcessId()) + ".exe";
    LogCapture& log;
    FileTree before;

    // The log window is made once for many rigs: making one costs more than
    // a short run.
    Rig(const AnsiString& container, LogCapture& sharedLog) : log(sharedLog)
    {
        Package().Write(pkg);
        WriteBytes(pkg + name, container);
        before = ReadFileTree(root.Path());
        PrepareSystem().Wait = [](DWORD) {};
    }
    ~Rig()
    {
        RestorePrepareSystemCalls();
        RecoveryFileName = "qir_0.0.0.txt";
        ProtocolFileName = "Протокол_qir_0.0.0.txt";
    }

    // One start of the updater on the container; answers are given to the
    // dialogs in order, any further one is closed with Escape.
    RunResult Run(const AnsiString& what, std::vector<AnsiString> answers = {})
    {
        log.Clear();
        RunResult r;
        DialogAnswerer dialogs;
        for (const AnsiString& a : answers)
            dialogs.ThenClick(a);
        UpdateJob job;
        InitUpdateJob(job);
        {
            Watchdog watchdog(what, 60);
            try {
                r.Ok = RunUpdate(job, pkg + name);
            } catch (const std::exception& e) {
                r.Escaped = e.what();
            }
        }
        r.Cancelled = job.RunCancelled;
        job.RecoveryStream.reset();
        FreeUpdateJob(job);
        CloseRunMutex(UpdateMutex);
        CloseRunMutex(ProductMutex);
        r.Lines = log.Lines();
        r.UnexpectedDialogs = dialogs.Unexpected;
        r.RecoveryFile = RecoveryFileName;
        return r;
    }

    FileTree Now() const { return ReadFileTree(root.Path()); }
};

AnsiString Dump(const std::vector<AnsiString>& lines)
{
    AnsiString s;
    for (const AnsiString& l : lines)
        s += "  | " + l + "\n";
    return s;
}

// A package after a successful run, without what differs from one
// container or folder to another: the recovery file (the main window
// deletes it after a success), the container, and the configuration,
// which holds the folder's path.
FileTree Comparable(FileTree tree, const Rig& rig)
{
    for (const AnsiString& name : {RecoveryName, rig.name, AnsiString("CFG\\cfg.qir")})
        tree.erase("pkg\\" + name);
    return tree;
}

// The package a sound run leaves (its recovery file aside, which the main
// window deletes after a success).
const FileTree& SoundResult()
{
    static const FileTree tree = [] {
        LogCapture log;
        Rig rig(Sound().Bytes(), log);
        RunResult r = rig.Run("the sound container");
        EXPECT_TRUE(r.Ok) << Dump(r.Lines);
        return Comparable(rig.Now(), rig);
    }();
    return tree;
}

// A failed run leaves either nothing changed, or the package with its
// backup folder and recovery file; then the next start, answered No at its
// question, puts back every byte.
::testing::AssertionResult FailedAndRestored(Rig& rig, const RunResult& r, const AnsiString& what)
{
    if (!r.Escaped.empty())
        return ::testing::AssertionFailure() << "an exception left the run: " << r.Escaped << "\n" << Dump(r.Lines);
    if (r.Ok || r.Cancelled)
        return ::testing::AssertionFailure() << "the run did not fail\n" << Dump(r.Lines);
    if (r.Lines.empty() || r.Lines.back() != Failed)
        return ::testing::AssertionFailure() << "the log does not end in the failure line\n" << Dump(r.Lines);
    FileTree after = rig.Now();
    if (after == rig.before)
        return ::testing::AssertionSuccess();
    for (const auto& [path, bytes] : after)
        if (path.rfind("pkg\\", 0) != 0)
            return ::testing::AssertionFailure() << "written beside the package: " << path;
    for (const auto& [path, bytes] : rig.before)
        if (path.rfind("pkg\\", 0) != 0 && after.count(path) == 0)
            return ::testing::AssertionFailure() << "removed beside the package: " << path;
    if (!DirectoryExists(rig.bak) || !FileExists(r.RecoveryFile))
        return ::testing::AssertionFailure() << "the package was changed without a backup and recovery file\n"
                                             << Dump(r.Lines);
    RunResult next = rig.Run(what + " (next start)", {"Нет"});
    if (!next.Ok || !next.Cancelled || next.UnexpectedDialogs != 0)
        return ::testing::AssertionFailure() << "the next start did not recover and stop\n" << Dump(next.Lines);
    if (rig.Now() != rig.before)
        return ::testing::AssertionFailure() << "the next start did not put the package back\n" << Dump(next.Lines);
    return ::testing::AssertionSuccess();
}

// A run over bytes that nothing reads: the same package as the sound one.
::testing::AssertionResult SucceededAsSound(Rig& rig, const RunResult& r)
{
    if (!r.Ok || r.Cancelled || !r.Escaped.empty())
        return ::testing::AssertionFailure() << "the run did not succeed " << r.Escaped << "\n" << Dump(r.Lines);
    if (Comparable(rig.Now(), rig) != SoundResult())
        return ::testing::AssertionFailure() << "the package differs from the sound run's\n" << Dump(r.Lines);
    return ::testing::AssertionSuccess();
}

bool HasLine(const std::vector<AnsiString>& lines, const AnsiString& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// ---- the table of damages ------------------------------------------------

using Damage = std::function<void(ContainerWriter&)>;

// Outcomes of a run that succeeds: the package as the sound container
// leaves it, or with its configuration alone changed.
const AnsiString AsSound = "<as sound>";
const AnsiString OnlyCfg = "<only the configuration>";

struct Case {
    AnsiString name;
    Damage damage;
    // The line that says why the run failed ("{C}" the container's name,
    // "{P}" the package folder), or AsSound, or OnlyCfg.
    AnsiString line;
};

AnsiString Fill(const AnsiString& text, const Rig& rig)
{
    return StringReplaceAll(StringReplaceAll(text, "{C}", rig.name), "{P}", rig.pkg);
}

void RunTable(const std::vector<Case>& cases)
{
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerWriter w = Sound();
        c.damage(w);
        Rig rig(w.Bytes(), log);
        RunResult r = rig.Run(c.name);
        if (std::getenv("QIR_HOSTILE_TRACE")) {
            std::printf("CASE %s ok=%d\n", c.name.c_str(), int(r.Ok));
            for (size_t i = r.Lines.size() > 4 ? r.Lines.size() - 4 : 0; i < r.Lines.size(); ++i)
                std::printf("    %s\n", r.Lines[i].c_str());
        }
        EXPECT_EQ(r.UnexpectedDialogs, 0);
        if (c.line == AsSound) {
            EXPECT_TRUE(SucceededAsSound(rig, r));
            continue;
        }
        if (c.line == OnlyCfg) {
            EXPECT_TRUE(r.Ok && !r.Cancelled) << Dump(r.Lines);
            FileTree after = rig.Now(), before = rig.before;
            after.erase("pkg\\" + RecoveryName);
            after.erase("pkg\\CFG\\cfg.qir");
            before.erase("pkg\\CFG\\cfg.qir");
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_TRUE(HasLine(r.Lines, Fill(c.line, rig))) << "wanted: " << Fill(c.line, rig) << "\n" << Dump(r.Lines);
        EXPECT_TRUE(FailedAndRestored(rig, r, c.name));
    }
}

const AnsiString Damaged = "...Файл \"{C}\" поврежден либо заблокирован сторонним ПО";
const AnsiString Empty = "...Файл \"{C}\" не содержит информации или блокируется сторонним ПО";
const AnsiString WrongSum = "...Контрольная сумма файла неверна. Файл изменен сторонним ПО (вирус/антивирус/иное).";
const AnsiString PatchRefused = "...Файл \"{P}BIN\\lib.dll$D$\" поврежден либо заблокирован сторонним ПО";
const AnsiString NotForThisEdition = "...Обновление не предназначено для данной редакции QIR-5 3.10.3";

uint32_t SoundSize() { return uint32_t(Sound().Bytes().size()); }

TEST(HostileContainer, TheSoundContainerUpdatesThePackage)
{
    const FileTree& t = SoundResult();
    EXPECT_EQ(t.at("pkg\\DOC\\a.txt"), "a-new");
    EXPECT_EQ(t.at("pkg\\BIN\\lib.dll"), LibNew);
    EXPECT_EQ(t.at("pkg\\DB\\base.qir"), Db("3.10.4", 4));
    EXPECT_EQ(t.at("pkg\\NEW\\SUB\\n.dat"), "новый файл");
    EXPECT_EQ(t.at("pkg\\DOC\\var.txt"), "первый вариант");
    EXPECT_EQ(t.count("pkg\\~BACKUP.~UP\\"), 0u);
}

// The container cut at each place where one structure ends and the next
// begins: as it comes (the file's own sum refuses it) and with a sum made
// to match the shorter file (the index or an item must refuse it).
TEST(HostileContainer, ACutAtEveryStructureBoundaryFailsCleanly)
{
    ContainerLayout l;
    const ContainerWriter sound = Sound();
    const AnsiString bytes = sound.Bytes(&l);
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

    std::vector<Case> cases;
    for (const auto& [what, at] : bounds) {
        const size_t cut = bytes.size() - at;
        cases.push_back({"cut at " + what, [cut](ContainerWriter& w) { w.Truncate = cut; }, Damaged});
    }
    RunTable(cases);
}

// Fields of the sound image (SimplePe, a 32-bit optional header of 224
// bytes at e_lfanew 0x80 + 24): where the container's start comes from.
constexpr size_t PeLfaNewAt = 60;
constexpr size_t PeSectionCountAt = 0x80 + 6;
constexpr size_t PeSectionTableAt = 0x80 + 24 + 224;
constexpr size_t PeFirstRawAt = PeSectionTableAt + 20;
constexpr size_t PeSecondSizeAt = PeSectionTableAt + 40 + 16;

void PutLe(AnsiString& bytes, size_t at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// Each field that a length, count, size or sum comes from, set to 0, to
// its largest value and to one past the end of the file.
struct Field {
    const char* name;
    bool u16;
    std::function<void(ContainerWriter&, uint32_t)> set;
    // The line for 0, for the maximum and for one past the file.
    std::vector<AnsiString> lines = {};
};

std::vector<Field> Fields()
{
    auto plain = [](int i, uint32_t ContainerItem::*f) {
        return [=](ContainerWriter& w, uint32_t v) { w.Items[i].*f = v; };
    };
    const AnsiString D = Damaged, E = Empty, W = WrongSum, S = AsSound;
    std::vector<Field> fields = {
        // No entries: an update that changes the configuration alone.
        {"EntryCount", false, [](ContainerWriter& w, uint32_t v) { w.EntryCount = v; }, {OnlyCfg, D, D}},
        // Free-space figures: a supplement needs no room beside the package.
        {"BackupSpace", false, [](ContainerWriter& w, uint32_t v) { w.BackupSpace = v; }, {S, S, S}},
        {"GrowthSpace", false, [](ContainerWriter& w, uint32_t v) { w.GrowthSpace = v; }, {S, S, S}},
        {"SourceLength", true, [](ContainerWriter& w, uint32_t v) { w.SourceLength = uint16_t(v); },
         {NotForThisEdition, D, D}},
        {"TargetLength", true, [](ContainerWriter& w, uint32_t v) { w.TargetLength = uint16_t(v); }, {D, D, D}},
        {"BuildCount", true, [](ContainerWriter& w, uint32_t v) { w.BuildCount = uint16_t(v); },
         {"...Недопустимый номер редакции в обновлении: \"\"", D, D}},
        {"FileLength", false, [](ContainerWriter& w, uint32_t v) { w.FileLength = v; }, {D, D, D}},
        {"FileSum", false, [](ContainerWriter& w, uint32_t v) { w.FileSum = v; }, {D, D, D}},
        {"e_lfanew", false, [](ContainerWriter& w, uint32_t v) { PutLe(w.Image, PeLfaNewAt, v, 4); }, {E, E, E}},
        // Headers behind the real ones are empty: they end the image.
        {"NumberOfSections", true, [](ContainerWriter& w, uint32_t v) { PutLe(w.Image, PeSectionCountAt, v, 2); },
         {E, S, S}},
        // 0: the second section's offset is taken, a start inside the items.
        {"PointerToRawData", false, [](ContainerWriter& w, uint32_t v) { PutLe(w.Image, PeFirstRawAt, v, 4); },
         {D, E, E}},
        {"SizeOfRawData", false, [](ContainerWriter& w, uint32_t v) { PutLe(w.Image, PeSecondSizeAt, v, 4); },
         {D, E, E}},
    };
    for (int i : {int(ItWhole), int(ItBinDiff)}) {
        const bool whole = i == ItWhole;
        const AnsiString at = whole ? " of a whole file" : " of a difference";
        auto add = [&](const char* name, bool u16, std::function<void(ContainerWriter&, uint32_t)> set,
                       std::vector<AnsiString> lines) {
            static std::vector<AnsiString> names; // the table keeps char pointers
            names.reserve(64);
            names.push_back(name + at);
            fields.push_back({names.back().c_str(), u16, std::move(set), std::move(lines)});
        };
        // A whole file is proved by its Dst fields alone.
        const std::vector<AnsiString> proved = whole ? std::vector<AnsiString>{S, S, S} : std::vector<AnsiString>{W, W, W};
        add("SrcSize", false, plain(i, &ContainerItem::SrcSize), proved);
        add("SrcSum", false, plain(i, &ContainerItem::SrcSum), proved);
        add("DiffSize", false, plain(i, &ContainerItem::DiffSize),
            whole ? proved : std::vector<AnsiString>{"...Произошел программный сбой (исключение) \"zlib: the stream "
                                                     "holds more data than expected\"", W, W});
        add("DiffSum", false, plain(i, &ContainerItem::DiffSum), proved);
        add("DstSize", false, plain(i, &ContainerItem::DstSize),
            whole ? std::vector<AnsiString>{"...Ошибка распаковки. Не удается извлечь файл.", W, W}
                  : std::vector<AnsiString>{W, W, W});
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

TEST(HostileContainer, EveryFieldAtZeroItsMaximumAndPastTheFile)
{
    const uint32_t past = SoundSize() + 1;
    std::vector<Case> cases;
    for (const Field& f : Fields()) {
        EXPECT_EQ(f.lines.size(), 3u) << f.name;
        for (uint32_t v : {0u, f.u16 ? 0xFFFFu : 0xFFFFFFFFu, past}) {
            auto set = f.set;
            const size_t k = cases.size() % 3;
            cases.push_back({AnsiString(f.name) + " = " + UIntToStr(v), [set, v](ContainerWriter& w) { set(w, v); },
                             f.lines.at(k)});
        }
    }
    RunTable(cases);
}

// The container cut at each boundary as above, with FileLength and FileSum
// made to fit the shorter file: the reader or an item must refuse it.
TEST(HostileContainer, ACutWithARightSumIsRefusedByTheIndexOrTheItem)
{
    ContainerLayout l;
    const ContainerWriter sound = Sound();
    sound.Bytes(&l);
    std::vector<Case> cases;
    auto cut = [&](const AnsiString& what, uint32_t at, const AnsiString& line) {
        cases.push_back({"cut at " + what, [at](ContainerWriter& w) { w.EditBody = [at](AnsiString& b) { b.resize(at); }; },
                         line});
    };
    cut("container start", l.ContainerStart, Damaged);
    cut("the first whole file's payload", l.ItemPos[ItWhole] + 20, Damaged);
    cut("entry table", l.EntryTablePos, Damaged);
    cut("the third entry", l.EntryTablePos + 48 * 3, Damaged);
    cut("entry count", l.EntryCountPos, Damaged);
    cut("growth space", l.EntryCountPos + 8, Damaged);
    cut("source version", l.EntryCountPos + 12, Damaged);
    RunTable(cases);
}

// Names that would reach outside the package folder or a device, and two
// items of one file: the index refuses them before anything is changed.
TEST(HostileContainer, UnsafeAndRepeatedNamesAreRefusedBeforeAnyChange)
{
    std::vector<Case> cases;
    for (const char* name : {"..", "..\\outside.txt", "DOC\\..\\..\\outside.txt", "C:\\outside.txt",
                             "\\outside.txt", "\\\\server\\share\\x", "C:outside.txt", "CON", "DOC\\nul.txt",
                             "COM1", "LPT9.dat", "DOC\\a.txt:stream", "DOC/a.txt", "DOC\\a.txt.", "DOC\\",
                             "DOC\\\\a.txt", "DOC\\a*.txt", "DOC\\a\x01.txt", ""}) {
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
    RunTable(cases);
}

TEST(HostileContainer, UnknownKindsAndHugeCountsFailBeforeAnyChange)
{
    std::vector<Case> cases;
    for (int kind : {8, 9, 0x80, 0xFF})
        cases.push_back({"kind " + IntToStr(kind), [kind](ContainerWriter& w) { w.Items[ItNewFolder].Kind = uint8_t(kind); },
                         "Unknown datatype!!!, \"NEW\\SUB\\n.dat\""});
    cases.push_back({"kind 7 in the place of a named item",
                     [](ContainerWriter& w) { w.EditBody = [](AnsiString& b) {
                         ContainerLayout l;
                         Sound().Bytes(&l);
                         b[l.ItemPos[ItWhole]] = char(ikPlaceholder);
                     }; },
                     Damaged});
    cases.push_back({"entry count one short", [](ContainerWriter& w) { w.EntryCount = ItemCount - 1; }, Damaged});
    cases.push_back({"entry count one too many", [](ContainerWriter& w) { w.EntryCount = ItemCount + 1; }, Damaged});
    cases.push_back({"entry count that wraps 48 * N in 32 bits",
                     [](ContainerWriter& w) { w.EntryCount = 0x05555556u; }, Damaged});
    cases.push_back({"build count that covers the whole file",
                     [](ContainerWriter& w) { w.BuildCount = uint16_t(SoundSize() / 4); }, Damaged});
    RunTable(cases);
}

// Payloads that are not the zlib stream of their entry.
TEST(HostileContainer, ACorruptZlibStreamFailsItsItemAndIsUndone)
{
    const AnsiString unpack = "...Ошибка распаковки. Не удается извлечь файл.";
    auto payload = [](int item, std::function<void(AnsiString&)> f) {
        return [item, f](ContainerWriter& w) { f(w.Items[item].Payload); };
    };
    std::vector<Case> cases = {
        {"header byte changed", payload(ItNewFolder, [](AnsiString& p) { p[0] = 0x79; }), unpack},
        {"deflate data changed", payload(ItNewFolder, [](AnsiString& p) { p[4] ^= 0x55; }), unpack},
        {"adler sum changed", payload(ItNewFolder, [](AnsiString& p) { p.back() ^= 1; }), unpack},
        {"stream cut short", payload(ItNewFolder, [](AnsiString& p) { p.resize(p.size() / 2); }), unpack},
        {"empty payload", payload(ItNewFolder, [](AnsiString& p) { p.clear(); }), unpack},
        {"raw deflate without the zlib header", payload(ItNewFolder, [](AnsiString& p) { p = p.substr(2); }), unpack},
        {"the stream of other bytes", payload(ItNewFolder, [](AnsiString& p) { p = Deflate("другие байты"); }), unpack},
        {"a stream that inflates to far more",
         payload(ItNewFolder, [](AnsiString& p) { p = Deflate(AnsiString(8 << 20, 'z')); }), unpack},
        {"a difference's stream corrupt", payload(ItBinDiff, [](AnsiString& p) { p[5] ^= 0x55; }),
         "...Произошел программный сбой (исключение) \"zlib: incorrect data check\""},
    };
    RunTable(cases);
}

// Differences that break each rule of the format, their sums right: the
// patch refuses them, the saved source stays for the replay.
TEST(HostileContainer, EveryBrokenInvariantOfADifferenceFailsThePatch)
{
    const DiffFile good = MakeDiff(LibOld, LibNew);
    ASSERT_GE(good.Blocks.size(), 1u);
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
        cases.push_back({b.name, [bytes](ContainerWriter& w) {
                             w.Items[ItBinDiff] = DiffItem(ikBinDiff, "BIN\\lib.dll", LibOld, bytes, LibNew);
                         },
                         PatchRefused});
    }
    RunTable(cases);
}

// ---- random mutations ------------------------------------------------------

// One change of the bytes at a place drawn from rng: a bit, a byte, a
// length-like value, a range removed, doubled or inserted.
void Mutate(AnsiString& b, std::mt19937& rng, const ContainerLayout& l)
{
    auto below = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    // Half of the changes fall on the entry table and trailer, which steer
    // everything else, most others on the items; few on the image.
    const uint32_t pick = rng() % 8;
    const size_t from = std::min<size_t>(pick < 4 ? l.EntryTablePos : pick < 7 ? l.ContainerStart : 0, b.size());
    const size_t at = from + below(b.size() - from);
    if (b.empty())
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
        for (int i = 0; i < width && at + i < b.size(); ++i)
            b[at + i] = char(v >> (8 * i));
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

// A failure says why: a detail line, or an item of unknown kind.
bool HasReason(const std::vector<AnsiString>& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const AnsiString& l) {
        return l.rfind("...", 0) == 0 || l.rfind("Unknown datatype!!!", 0) == 0;
    });
}

// After a success that the changed bytes allowed: no backup folder, no work
// file, nothing beside the package.
::testing::AssertionResult CleanSuccess(Rig& rig, const RunResult& r)
{
    FileTree after = rig.Now();
    for (const auto& [path, bytes] : after) {
        if (path.rfind("pkg\\", 0) != 0 && rig.before.count(path) == 0)
            return ::testing::AssertionFailure() << "written beside the package: " << path;
        if (path.rfind("pkg\\~BACKUP.~UP\\", 0) == 0 || path.find("$S$") != AnsiString::npos ||
            path.find("$D$") != AnsiString::npos)
            return ::testing::AssertionFailure() << "left behind: " << path << "\n" << Dump(r.Lines);
    }
    return ::testing::AssertionSuccess();
}

int MutationCount()
{
    const char* n = std::getenv("QIR_MUTATIONS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 200;
}

TEST(HostileContainer, RandomMutationsFailCleanlyOrSucceedCleanly)
{
    ContainerLayout l;
    const ContainerWriter sound = Sound();
    sound.Bytes(&l);
    std::mt19937 rng(20240611);
    int failed = 0, succeeded = 0, cancelled = 0;
    LogCapture log;
    const int count = MutationCount();
    for (int i = 0; i < count; ++i) {
        const uint32_t seed = rng();
        std::mt19937 one(seed);
        ContainerWriter w = sound;
        const bool keepSum = one() % 10 != 0; // a tenth meet the file's own sum
        AnsiString bytes;
        const int changes = 1 + int(one() % 3);
        if (keepSum) {
            w.EditBody = [&](AnsiString& b) {
                for (int k = 0; k < changes; ++k)
                    Mutate(b, one, l);
            };
            bytes = w.Bytes();
        } else {
            bytes = w.Bytes();
            for (int k = 0; k < changes; ++k)
                Mutate(bytes, one, l);
        }
        const AnsiString what = "mutation " + IntToStr(i) + " (seed " + UIntToStr(seed) + ")";
        SCOPED_TRACE(what);
        Rig rig(bytes, log);
        RunResult r = rig.Run(what);
        ASSERT_TRUE(r.Escaped.empty()) << r.Escaped << "\n" << Dump(r.Lines);
        if (r.Ok && r.Cancelled) {
            ++cancelled;
            EXPECT_EQ(rig.Now(), rig.before) << Dump(r.Lines);
        } else if (r.Ok) {
            ++succeeded;
            EXPECT_TRUE(CleanSuccess(rig, r));
        } else {
            ++failed;
            EXPECT_TRUE(HasReason(r.Lines)) << Dump(r.Lines);
            EXPECT_TRUE(FailedAndRestored(rig, r, what));
        }
        if (HasFailure())
            break; // one seed to look at is enough
    }
    std::printf("%d mutations: %d failed, %d succeeded, %d cancelled\n", count, failed, succeeded, cancelled);
}

} // namespace
