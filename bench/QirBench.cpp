// The updater's speed, measured on one machine in one run:
// qir_bench <size in MB> <work folder>. It builds a large sample package
// (one big database with a difference, many whole-file items, many files
// the run leaves alone) and an update program for it, then times the
// updater's own routines against the plain work they cannot beat, and two
// whole runs of the real program (a supplement and an update) against the
// lower bound of reading every input and writing every output once. The
// figures are printed as a table.
//
// The work folder should be below C:\: the update's destination dialog
// starts at the root of the package's drive and the run goes into a new
// folder there, C:\QIR5_3110.
#include "ContainerWriter.h"
#include "DbFileWriter.h"
#include "DiffWriter.h"
#include "LogCapture.h"
#include "PackageWriter.h"
#include "ProcessDriver.h"
#include "TempFolder.h"
#include "WindowDriver.h"
#include "datafiles/Dutilfile.h"
#include "datafiles/Dwfile.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "ui/Application.h"
#include "updater/engine/Uroutines.h"
#include "updater/engine/Usum32.h"
#include "updater/engine/uBackup.h"
#include "updater/engine/uPatch.h"
#include "updater/engine/uUnpack.h"
#include "updater/logwindow/uMain.h"
#include "updater/logwindow/uMsgForm.h"
#include "updater/uTexts.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>
#include <zlib.h>

namespace {

constexpr size_t IoChunk = 1 << 20;
const char* const SourceVersion = "3.10.2";
const char* const UpdateVersion = "3.11.0";
const char* const UpdateFolder = "C:\\QIR5_3110\\";
const char* const DbName = "DB\\MAIN.QDB";
constexpr uint32_t InstalledBuild = 1700000000;

double SecondsNow()
{
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(freq.QuadPart);
}

// The shortest of a few tries: the page cache and the machine's other work
// only ever make a try slower.
double Best(int tries, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < tries; ++i) {
        double t0 = SecondsNow();
        work();
        best = std::min(best, SecondsNow() - t0);
    }
    return best;
}

// The same, with the outputs of the previous try removed first (not timed):
// writing over existing files costs more than writing new ones.
double Best(int tries, const std::function<void()>& prepare, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < tries; ++i) {
        prepare();
        double t0 = SecondsNow();
        work();
        best = std::min(best, SecondsNow() - t0);
    }
    return best;
}

[[noreturn]] void Die(const AnsiString& what)
{
    fprintf(stderr, "qir_bench: %s\n", what.c_str());
    fflush(stderr);
    ExitProcess(1);
}

// ---- plain work, the baselines ---------------------------------------------

HANDLE OpenRead(const AnsiString& name)
{
    HANDLE h = CreateFileW(ToWide(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        Die("cannot open " + name);
    return h;
}

HANDLE OpenWrite(const AnsiString& name)
{
    HANDLE h = CreateFileW(ToWide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        Die("cannot create " + name);
    return h;
}

std::vector<char>& IoBuffer()
{
    static std::vector<char> buffer(IoChunk, 'x');
    return buffer;
}

uint64_t PlainRead(const AnsiString& name)
{
    HANDLE h = OpenRead(name);
    uint64_t total = 0;
    DWORD got = 0;
    while (ReadFile(h, IoBuffer().data(), DWORD(IoChunk), &got, nullptr) && got > 0)
        total += got;
    CloseHandle(h);
    return total;
}

void PlainWrite(const AnsiString& name, uint64_t size)
{
    HANDLE h = OpenWrite(name);
    for (uint64_t left = size; left > 0;) {
        DWORD n = DWORD(std::min<uint64_t>(left, IoChunk)), put = 0;
        if (!WriteFile(h, IoBuffer().data(), n, &put, nullptr) || put != n)
            Die("cannot write " + name);
        left -= n;
    }
    CloseHandle(h);
}

void PlainCopy(const AnsiString& from, const AnsiString& to)
{
    HANDLE in = OpenRead(from);
    HANDLE out = OpenWrite(to);
    DWORD got = 0, put = 0;
    while (ReadFile(in, IoBuffer().data(), DWORD(IoChunk), &got, nullptr) && got > 0)
        if (!WriteFile(out, IoBuffer().data(), got, &put, nullptr) || put != got)
            Die("cannot write " + to);
    CloseHandle(in);
    CloseHandle(out);
}

// A copy that is on the disk when it returns, as a backup must be.
void PlainCopyDurable(const AnsiString& from, const AnsiString& to)
{
    PlainCopy(from, to);
    HANDLE h = CreateFileW(ToWide(to).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE || !FlushFileBuffers(h))
        Die("cannot flush " + to);
    CloseHandle(h);
}

// The buffers of one thread's plain inflating. A thread that inflates owns
// its pair: with this tool chain a thread's end frees its thread-local
// objects before their destructors run, so a thread-local vector's
// destructor can free the buffer another thread has just been given.
struct PlainInflateBuffers {
    std::vector<unsigned char> In = std::vector<unsigned char>(IoChunk);
    std::vector<unsigned char> Out = std::vector<unsigned char>(IoChunk);
};

// The main thread's pair.
PlainInflateBuffers& MainInflateBuffers()
{
    static PlainInflateBuffers buffers;
    return buffers;
}

// Inflates one payload of the container into a file, the plain zlib way.
void PlainInflate(HANDLE container, uint64_t position, uint64_t stored, const AnsiString& to,
                  PlainInflateBuffers& buffers = MainInflateBuffers())
{
    std::vector<unsigned char>& in = buffers.In;
    std::vector<unsigned char>& out = buffers.Out;
    LARGE_INTEGER pos;
    pos.QuadPart = LONGLONG(position);
    SetFilePointerEx(container, pos, nullptr, FILE_BEGIN);
    HANDLE file = OpenWrite(to);
    z_stream z{};
    inflateInit(&z);
    int rc = Z_OK;
    uint64_t left = stored;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0) {
            DWORD got = 0;
            ReadFile(container, in.data(), DWORD(std::min<uint64_t>(left, in.size())), &got, nullptr);
            if (got == 0)
                Die("payload cut short");
            left -= got;
            z.next_in = in.data();
            z.avail_in = got;
        }
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            Die("payload corrupt");
        DWORD n = DWORD(out.size() - z.avail_out), put = 0;
        if (n && (!WriteFile(file, out.data(), n, &put, nullptr) || put != n))
            Die("cannot write " + to);
    }
    inflateEnd(&z);
    CloseHandle(file);
}

// ---- the sample --------------------------------------------------------------

// Deterministic bytes that compress about as well as a package's data files.
class Filler {
public:
    explicit Filler(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    AnsiString Bytes(size_t size)
    {
        static const char* const words[] = {"норма ", "ресурс ", "работа ", "материал ", "машина ", "цена ",
                                            "расход ", "объем ", "труд ", "смета "};
        AnsiString out;
        out.reserve(size + 32);
        while (out.size() < size) {
            uint64_t r = Next();
            out += words[r % 10];
            char digits[24];
            snprintf(digits, sizeof digits, "%u;", unsigned(r >> 40) % 100000u);
            out += digits;
            if ((r >> 20) % 8 == 0)
                out += "\r\n";
        }
        out.resize(size);
        return out;
    }

private:
    uint64_t s_;
};

AnsiString DeflateFast(const AnsiString& bytes)
{
    uLongf size = compressBound(uLong(bytes.size()));
    AnsiString out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  uLong(bytes.size()), 6) != Z_OK)
        Die("compress2 failed");
    out.resize(size);
    return out;
}

struct FileInfo {
    AnsiString Name; // relative to the package folder
    uint64_t Size = 0;
};

struct Sample {
    AnsiString Work;      // ends with "\"
    AnsiString Scratch;   // the baselines' and the routines' output
    AnsiString SupPkg;    // package for the supplement
    AnsiString UpdPkg;    // package for the update
    std::vector<FileInfo> Kept;  // package files no entry touches (cfg and program included)
    std::vector<FileInfo> Whole; // whole-file items: name, new size
    std::vector<uint32_t> PayloadPos, PayloadSize;
    uint64_t OldDbSize = 0, NewDbSize = 0;
    AnsiString DiffFileName; // the raw difference, for the patch figure
    AnsiString SupContainer, UpdContainer;
};

void WriteBoth(const Sample& s, const AnsiString& name, const AnsiString& bytes)
{
    for (const AnsiString& pkg : {s.SupPkg, s.UpdPkg}) {
        ForceDirectories(ExtractFileDir(pkg + name));
        WriteBytes(pkg + name, bytes);
    }
}

// The database and its new version: the new one is the old one with a
// known list of edits, so the difference is written from the edits at once.
DiffFile DatabaseEdits(uint64_t oldSize, AnsiString& oldDb, AnsiString& newDb, Filler& fill)
{
    DbFile header;
    header.Version = SourceVersion;
    const size_t headerSize = header.Bytes().size();
    header.FileLen = uint32_t(oldSize);
    oldDb = header.Bytes() + fill.Bytes(size_t(oldSize) - headerSize);

    const uint32_t span = 256 << 10, replaced = 512, inserted = 600;
    const AnsiString appended = fill.Bytes(size_t(oldSize / 200));
    uint64_t newSize = oldSize + appended.size();
    for (uint64_t at = span; at + replaced < oldSize; at += span + replaced)
        newSize += inserted - replaced;
    header.FileLen = uint32_t(newSize);

    DiffFile diff;
    diff.SourceSize = uint32_t(oldSize);
    uint64_t at = headerSize;
    diff.Blocks.emplace_back(header.Bytes(), int32_t(headerSize), span - uint32_t(headerSize));
    at = span;
    while (at + replaced < oldSize) {
        uint32_t copy = uint32_t(std::min<uint64_t>(span, oldSize - at - replaced));
        diff.Blocks.emplace_back(fill.Bytes(inserted), int32_t(replaced), copy);
        at += replaced + copy;
    }
    diff.Tail = appended;
    newDb = ApplyDiffInMemory(oldDb, diff);
    if (newDb.size() != newSize)
        Die("database edits do not add up");
    return diff;
}

Sample MakeSample(uint64_t sizeMb, const AnsiString& work)
{
    Sample s;
    s.Work = work;
    s.Scratch = work + "scratch\\";
    s.SupPkg = work + "sup\\QIR5\\";
    s.UpdPkg = work + "upd\\QIR5\\";
    ForceDirectories(s.Scratch);
    Filler fill(sizeMb);

    const uint64_t total = sizeMb << 20;
    const uint64_t dbSize = std::max<uint64_t>(total * 2 / 5, 1 << 20);
    const int files = int(std::max<uint64_t>(sizeMb / 2, 6));
    const uint64_t perFile = std::max<uint64_t>(total * 3 / 10 / uint64_t(files), 4096);

    PackageWriter installed;
    installed.Version = AnsiString("5-") + SourceVersion;
    installed.Build = InstalledBuild;
    installed.Write(s.SupPkg);
    installed.Write(s.UpdPkg);
    s.Kept = {{"CFG\\cfg.qir", uint64_t(FileSizeOf(s.SupPkg + "CFG\\cfg.qir"))},
              {"EXE\\qir.exe", uint64_t(FileSizeOf(s.SupPkg + "EXE\\qir.exe"))}};

    std::vector<ContainerItem> items;
    {
        AnsiString oldDb, newDb;
        DiffFile diff = DatabaseEdits(dbSize, oldDb, newDb, fill);
        AnsiString diffBytes = diff.Bytes();
        s.DiffFileName = s.Scratch + "main.diff";
        WriteBytes(s.DiffFileName, diffBytes);
        WriteBoth(s, DbName, oldDb);
        s.OldDbSize = oldDb.size();
        s.NewDbSize = newDb.size();
        ContainerItem db = DiffItem(ikDbDiff, DbName, oldDb, "", newDb);
        db.Payload = DeflateFast(diffBytes);
        db.DiffSize = uint32_t(diffBytes.size());
        db.DiffSum = Sum32Bytes(diffBytes.data(), diffBytes.size());
        items.push_back(std::move(db));
    }
    for (int i = 0; i < files; ++i) {
        // Sizes from a quarter to twice the mean, so small and large files mix.
        const uint64_t size = perFile / 4 + fill.Next() % (perFile * 7 / 4);
        char name[64];
        snprintf(name, sizeof name, "DATA\\D%02d\\ITEM%04d.DAT", i % 16, i);
        WriteBoth(s, name, fill.Bytes(size_t(size / 2)));  // the version being replaced
        AnsiString content = fill.Bytes(size_t(size));
        ContainerItem it;
        it.Kind = ikAddRepl;
        it.Name = name;
        it.Payload = DeflateFast(content);
        it.SrcSize = it.DstSize = uint32_t(content.size());
        it.SrcSum = it.DstSum = Sum32Bytes(content.data(), content.size());
        items.push_back(std::move(it));
        s.Whole.push_back({name, size});

        snprintf(name, sizeof name, "DOC\\K%02d\\FILE%04d.TXT", i % 16, i);
        const uint64_t keptSize = perFile / 4 + fill.Next() % (perFile * 7 / 4);
        WriteBoth(s, name, fill.Bytes(size_t(keptSize)));
        s.Kept.push_back({name, keptSize});
    }

    ContainerWriter container;
    container.Image = ReadBytes(BuiltProgramFile());
    if (container.Image.empty())
        Die("cannot read " + BuiltProgramFile());
    container.SourceVersion = SourceVersion;
    container.Builds = {InstalledBuild, 1};
    container.Items = std::move(items);
    ContainerLayout layout;
    s.SupContainer = s.SupPkg + "qir_update_" + SourceVersion + ".exe";
    s.UpdContainer = s.UpdPkg + "qir_update_" + UpdateVersion + ".exe";
    container.TargetVersion = SourceVersion;
    container.Write(s.SupContainer, &layout);
    container.TargetVersion = UpdateVersion;
    container.Write(s.UpdContainer);
    // The payload positions of the supplement's container (the two differ
    // only in the trailer's version text).
    for (size_t i = 1; i < container.Items.size(); ++i) {
        const ContainerItem& it = container.Items[i];
        s.PayloadPos.push_back(layout.ItemPos[i] + uint32_t(it.Name.size()) + ItemLayout::HeaderExtra);
        s.PayloadSize.push_back(uint32_t(it.Payload.size()));
    }
    return s;
}

uint64_t PackageBytes(const Sample& s)
{
    uint64_t n = s.OldDbSize + uint64_t(FileSizeOf(s.SupContainer));
    for (const FileInfo& f : s.Kept)
        n += f.Size;
    for (const FileInfo& f : s.Whole)
        n += f.Size / 2;
    return n;
}

// ---- the table --------------------------------------------------------------

struct Row {
    AnsiString What, Updater, Baseline, Ratio, Target;
};
std::vector<Row> Table;

AnsiString Fmt(const char* format, double value)
{
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}
AnsiString Secs(double t) { return Fmt("%.3f s", t); }
AnsiString Rate(uint64_t bytes, double t) { return Fmt("%.0f MB/s", double(bytes) / 1048576.0 / t); }

void PrintTable()
{
    std::vector<size_t> w(5, 0);
    std::vector<Row> all = {{"measure", "updater", "baseline", "ratio", "target"}};
    all.insert(all.end(), Table.begin(), Table.end());
    for (const Row& r : all) {
        const AnsiString* cells[] = {&r.What, &r.Updater, &r.Baseline, &r.Ratio, &r.Target};
        for (size_t i = 0; i < 5; ++i)
            w[i] = std::max(w[i], cells[i]->size());
    }
    for (size_t n = 0; n < all.size(); ++n) {
        const Row& r = all[n];
        const AnsiString* cells[] = {&r.What, &r.Updater, &r.Baseline, &r.Ratio, &r.Target};
        AnsiString line = "|";
        for (size_t i = 0; i < 5; ++i)
            line += " " + *cells[i] + AnsiString(w[i] - cells[i]->size(), ' ') + " |";
        printf("%s\n", line.c_str());
        if (n == 0) {
            line = "|";
            for (size_t i = 0; i < 5; ++i)
                line += AnsiString(w[i] + 2, '-') + "|";
            printf("%s\n", line.c_str());
        }
    }
    fflush(stdout);
}

// ---- the routines against the plain work ------------------------------------

void MeasureSum32(const Sample& s, int tries)
{
    const AnsiString file = s.SupPkg + DbName;
    const double plain = Best(tries, [&] { PlainRead(file); });
    uint32_t sum = 0, size = 0;
    const double summed = Best(tries, [&] {
        if (!Sum32File(file, sum, size))
            Die("Sum32File failed");
    });
    Table.push_back({"sum32 of the database / plain read (speed)", Rate(s.OldDbSize, summed),
                     Rate(s.OldDbSize, plain), Fmt("%.2f", plain / summed), ">= 0.80"});
}

void MeasureUnpack(const Sample& s, int tries)
{
    const AnsiString dir = s.Scratch + "unpack\\";
    const auto fresh = [&] {
        RemoveTree(dir);
        ForceDirectories(dir);
    };
    uint64_t bytes = 0;
    for (const FileInfo& f : s.Whole)
        bytes += f.Size;
    const double plain = Best(tries, fresh, [&] {
        HANDLE c = OpenRead(s.SupContainer);
        for (size_t i = 0; i < s.Whole.size(); ++i)
            PlainInflate(c, s.PayloadPos[i], s.PayloadSize[i], dir + UIntToStr(uint32_t(i)) + ".dat");
        CloseHandle(c);
    });
    UpdateJob job;
    InitUpdateJob(job);
    const double ours = Best(tries, fresh, [&] {
        job.ContainerStream = std::make_unique<TFileStream>(s.SupContainer, fmOpenRead | fmShareDenyWrite);
        for (size_t i = 0; i < s.Whole.size(); ++i)
            if (!InflateEntryToFile(job, dir + UIntToStr(uint32_t(i)) + ".dat", s.PayloadPos[i],
                                    uint32_t(s.Whole[i].Size)))
                Die("InflateEntryToFile failed");
        job.ContainerStream.reset();
    });
    // What inflating ahead on other threads could reach at best: plain zlib
    // on every core, each with its own share of the items.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double allCores = Best(tries, fresh, [&] {
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < cores; ++t)
            threads.emplace_back([&, t] {
                PlainInflateBuffers own;
                HANDLE c = OpenRead(s.SupContainer);
                for (size_t i = t; i < s.Whole.size(); i += cores)
                    PlainInflate(c, s.PayloadPos[i], s.PayloadSize[i], dir + UIntToStr(uint32_t(i)) + ".dat", own);
                CloseHandle(c);
            });
        for (std::thread& thread : threads)
            thread.join();
    });
    FreeUpdateJob(job);
    RemoveTree(dir);
    Table.push_back({"unpacking the items / plain zlib loop (speed)", Rate(bytes, ours), Rate(bytes, plain),
                     Fmt("%.2f", plain / ours), ">= 0.90"});
    Table.push_back({"the items inflated with plain zlib on all cores (" + UIntToStr(cores) + ")",
                     Rate(bytes, allCores), Rate(bytes, plain), Fmt("%.2f", plain / allCores), "-"});
}

void MeasurePatch(const Sample& s, int tries)
{
    const AnsiString source = s.SupPkg + DbName, result = s.Scratch + "main.new";
    const auto fresh = [&] { DeleteFile(result); };
    const double plain = Best(tries, fresh, [&] {
        PlainRead(source);
        PlainWrite(result, s.NewDbSize);
    });
    const double ours = Best(tries, fresh, [&] {
        if (!ApplyPatchFile(source, result, s.DiffFileName))
            Die("ApplyPatchFile failed");
    });
    if (uint64_t(FileSizeOf(result)) != s.NewDbSize)
        Die("the patched database has the wrong size");
    DeleteFile(result);
    Table.push_back({"patching the database / read source + write result", Secs(ours), Secs(plain),
                     Fmt("%.2fx", ours / plain), "-"});
}

void MeasureCopy(const Sample& s, int tries)
{
    // The files the update's copy takes: all but the whole-file items.
    std::vector<AnsiString> copied;
    for (const FileInfo& f : s.Kept)
        copied.push_back(f.Name);
    copied.push_back(DbName);
    const AnsiString plainDir = s.Scratch + "plain\\";
    const double plain = Best(tries, [&] { RemoveTree(plainDir); }, [&] {
        for (const AnsiString& name : copied) {
            ForceDirectories(ExtractFileDir(plainDir + name));
            PlainCopy(s.UpdPkg + name, plainDir + name);
        }
    });
    RemoveTree(plainDir);

    LogCapture log;
    const AnsiString dest = s.Scratch + "copy\\QIR5_3110\\";
    const double ours = Best(tries, [&] { RemoveTree(s.Scratch + "copy"); }, [&] {
        UpdateJob job;
        InitUpdateJob(job);
        job.ProductDir = s.UpdPkg;
        job.DestDir = dest;
        job.CfgPath = s.UpdPkg + "CFG\\cfg.qir";
        job.ContainerPath = s.UpdContainer;
        job.ItemNames = std::make_unique<TStringList>();
        ContainerEntry db;
        db.ItemKind = ikDbDiff;
        db.Name = DbName;
        job.EntryList.push_back(db);
        for (const FileInfo& f : s.Whole) {
            ContainerEntry e;
            e.ItemKind = ikAddRepl;
            e.Name = f.Name;
            job.EntryList.push_back(e);
        }
        for (const ContainerEntry& e : job.EntryList)
            job.ItemNames->AddObject(AnsiUpperCase(e.Name), e.ItemKind);
        RecoveryFileName = s.Scratch + "qir_copy.txt";
        FolderSize(s.UpdPkg, *job.FolderFiles);
        DialogAnswerer yes;
        yes.ThenClick("Да");
        if (!CopyProductFolder(job) || job.RunCancelled)
            Die("CopyProductFolder failed");
        job.RecoveryStream.reset();
        FreeUpdateJob(job);
    });
    RemoveTree(s.Scratch + "copy");
    DeleteFile(RecoveryFileName);
    // The question before the copy, answered at once, is left out.
    const double question = Best(tries, [&] {
        DialogAnswerer yes;
        yes.ThenClick("Да");
        AskYesNo(FormatText3(1168, dest, s.UpdPkg, dest));
    });
    Table.push_back({"package copy of an update / plain file-by-file copy", Secs(ours - question), Secs(plain),
                     Fmt("%.2fx", (ours - question) / plain), "-"});
}

// ---- the library's record files ----------------------------------------------

// A commit of a rewritten logical file of five records, and an edit (a
// record replaced) of a small logical file, each on a file opened for it:
// the cost of making them safe against a power loss shows per call.
void MeasureRecordFile(const AnsiString& work, int tries)
{
    const AnsiString name = work + "records.qir";
    const int calls = 50;
    DeleteFile(name);
    creat_bf(name, 4, "5-3.10.3");
    WRec rec;
    auto fill = [&](const char* text) {
        rec.kind = 0;
        rec.len = uint16_t(strlen(text));
        memcpy(rec.data, text, rec.len);
    };
    const double commit = Best(tries, [&] {
        for (int i = 0; i < calls; ++i) {
            WFile f(name);
            f.WCreat_file(1);
            for (const char* text : {"one", "two", "three", "four", "five"}) {
                fill(text);
                f.WWrite(&rec);
            }
            f.WClose_file(1, true);
            f.WClose();
        }
    });
    const double edit = Best(tries, [&] {
        for (int i = 0; i < calls; ++i) {
            WFile f(name);
            unsigned long start = 0;
            f.WOpen_file(1, start);
            fill(i % 2 ? "two" : "TWO, longer");
            f.WEditFile(we_Replace, 1, start, f.ReadNextAdr(start), &rec);
            f.WClose();
        }
    });
    DeleteFile(name);
    Table.push_back({"record file: a commit of 5 records, opened and closed", Fmt("%.2f ms", commit * 1000 / calls),
                     "-", "-", "-"});
    Table.push_back({"record file: a record replaced, opened and closed", Fmt("%.2f ms", edit * 1000 / calls), "-",
                     "-", "-"});
}

// ---- whole runs of the real program -----------------------------------------

std::vector<AnsiString> EditTexts(HWND button)
{
    std::vector<AnsiString> texts;
    for (HWND edit : ChildWindowsOfClass(GetAncestor(button, GA_ROOT), L"Edit"))
        texts.push_back(WindowTextOf(edit));
    return texts;
}

struct RunFigures {
    double Seconds = 0;
    uint64_t PeakWorkingSet = 0, PeakPagefile = 0;
};

constexpr int RunTimeoutMs = 60 * 60 * 1000;

RunFigures WholeRun(const AnsiString& program, const AnsiString& pkg, bool update)
{
    RunFigures f;
    const double t0 = SecondsNow();
    ProcessDriver run(program, "", pkg);
    if (!run.Started())
        Die("cannot start " + program);
    double waited = 0; // time the program stood at the destination dialog
    std::vector<AnsiString> links;
    if (update) {
        HWND next = nullptr;
        for (DWORD start = GetTickCount(); !(next = run.Button("Дальше")); Sleep(20))
            if (run.WaitForExit(0) != -1 || GetTickCount() - start > 120000)
                Die("the destination dialog did not come");
        const double shown = SecondsNow();
        links = EditTexts(next);
        PostMessageW(next, BM_CLICK, 0, 0);
        SeenDialog seen;
        if (!run.Answer("Запрос", "Да", &seen, 120000))
            Die("the question before the copy did not come");
        // The dialogs a person answers are left out of the time: the
        // destination and the question before the copy, which comes as soon
        // as the new folder is made.
        waited = SecondsNow() - shown;
    }
    SeenDialog last;
    HWND log = nullptr;
    for (DWORD start = GetTickCount(); !(log = run.LogWindow()); Sleep(10))
        if (GetTickCount() - start > 120000)
            Die("the log window did not come");
    DWORD pid = 0;
    GetWindowThreadProcessId(log, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    // The run is over when it asks whether to start the package.
    for (DWORD start = GetTickCount(); !run.Dialog("Запрос"); Sleep(10))
        if (run.WaitForEnd(nullptr, 0) || GetTickCount() - start > DWORD(RunTimeoutMs)) {
            for (const AnsiString& line : run.LogLines())
                fprintf(stderr, "  %s\n", line.c_str());
            Die(AnsiString("the ") + (update ? "update" : "supplement") + " did not succeed");
        }
    f.Seconds = SecondsNow() - t0 - waited;
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (process && GetProcessMemoryInfo(process, &pmc, sizeof pmc)) {
        f.PeakWorkingSet = pmc.PeakWorkingSetSize;
        f.PeakPagefile = pmc.PeakPagefileUsage;
    }
    if (process)
        CloseHandle(process);
    if (!run.Answer("Запрос", "Нет", &last, 10000) || !run.WaitForEnd(nullptr, 30000) || !run.Close(30000))
        Die("the program did not end");
    // The update's desktop shortcut is the only thing made outside the work folders.
    wchar_t desktop[MAX_PATH] = {};
    if (update && SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop)))
        for (const AnsiString& name : links)
            if (!name.empty())
                DeleteFile(ToAnsi(desktop) + "\\" + name + ".lnk");
    return f;
}

double LowerBoundSupplement(const Sample& s)
{
    const AnsiString dir = s.Scratch + "bound\\";
    ForceDirectories(dir);
    const double t = Best(1, [&] {
        PlainRead(s.SupContainer);
        PlainRead(s.UpdPkg + DbName);
        PlainWrite(dir + "main.qdb", s.NewDbSize);
        for (size_t i = 0; i < s.Whole.size(); ++i)
            PlainWrite(dir + UIntToStr(uint32_t(i)) + ".dat", s.Whole[i].Size);
    });
    RemoveTree(dir);
    return t;
}

// What every update writes the plain way: reads its container, copies the
// package's kept files to dir and writes the patched database there.
void PlainUpdateCopy(const Sample& s, const AnsiString& dir)
{
    PlainRead(s.UpdContainer);
    for (const FileInfo& f : s.Kept) {
        ForceDirectories(ExtractFileDir(dir + f.Name));
        PlainCopy(s.UpdPkg + f.Name, dir + f.Name);
    }
    PlainRead(s.UpdPkg + DbName);
    ForceDirectories(dir + "DB");
    PlainWrite(dir + DbName, s.NewDbSize);
}

double LowerBoundUpdate(const Sample& s)
{
    const AnsiString dir = s.Scratch + "bound\\";
    const double t = Best(1, [&] {
        PlainUpdateCopy(s, dir);
        for (const FileInfo& f : s.Whole) {
            ForceDirectories(ExtractFileDir(dir + f.Name));
            PlainWrite(dir + f.Name, f.Size);
        }
    });
    RemoveTree(dir);
    return t;
}

// The steps a careful update cannot leave out, done the plain way: read
// the program file (its self-check), make a durable backup of every file it
// replaces, patch, inflate, read every result again (its sum) and remove the
// backup. What a run takes beyond this is the updater's own.
double PlainStepsSupplement(const Sample& s)
{
    const AnsiString dir = s.Scratch + "steps\\", backup = dir + "backup\\";
    ForceDirectories(backup);
    const double t = Best(1, [&] {
        PlainRead(s.SupContainer);
        PlainCopyDurable(s.SupPkg + DbName, backup + "main.qdb");
        for (size_t i = 0; i < s.Whole.size(); ++i)
            PlainCopyDurable(s.SupPkg + s.Whole[i].Name, backup + UIntToStr(uint32_t(i)) + ".dat");
        PlainRead(s.SupPkg + DbName);
        PlainWrite(dir + "main.qdb", s.NewDbSize);
        HANDLE c = OpenRead(s.SupContainer);
        for (size_t i = 0; i < s.Whole.size(); ++i)
            PlainInflate(c, s.PayloadPos[i], s.PayloadSize[i], dir + UIntToStr(uint32_t(i)) + ".dat");
        CloseHandle(c);
        PlainRead(dir + "main.qdb");
        for (size_t i = 0; i < s.Whole.size(); ++i)
            PlainRead(dir + UIntToStr(uint32_t(i)) + ".dat");
        RemoveTree(backup);
    });
    RemoveTree(dir);
    return t;
}

// The same for an update: the package is copied to the new folder (nothing
// to back up), then patched and unpacked there.
double PlainStepsUpdate(const Sample& s)
{
    const AnsiString dir = s.Scratch + "steps\\";
    const double t = Best(1, [&] {
        PlainUpdateCopy(s, dir);
        HANDLE c = OpenRead(s.SupContainer); // the same payloads as the update's
        for (size_t i = 0; i < s.Whole.size(); ++i) {
            ForceDirectories(ExtractFileDir(dir + s.Whole[i].Name));
            PlainInflate(c, s.PayloadPos[i], s.PayloadSize[i], dir + s.Whole[i].Name);
        }
        CloseHandle(c);
        PlainRead(dir + DbName);
        for (const FileInfo& f : s.Whole)
            PlainRead(dir + f.Name);
    });
    RemoveTree(dir);
    return t;
}

// A run with nothing to do: the bare program file (no container) fails its
// self-check at once. The time from its start to its end button is what
// every run pays for the process and its window.
double StartCost(const Sample& s)
{
    const AnsiString bare = s.Scratch + "bare\\qir_update.exe";
    ForceDirectories(ExtractFileDir(bare));
    WriteBytes(bare, ReadBytes(BuiltProgramFile()));
    const double t = Best(2, [&] {
        ProcessDriver run(bare, "", ExtractFilePath(bare));
        if (!run.Started() || !run.WaitForEnd(nullptr, 60000))
            Die("the bare program did not end");
        run.Close(30000);
    });
    RemoveTree(s.Scratch + "bare");
    return t;
}

AnsiString Mb(uint64_t bytes) { return Fmt("%.1f MB", double(bytes) / 1048576.0); }

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: qir_bench <size in MB> <work folder>\n");
        return 2;
    }
    const uint64_t sizeMb = std::max<uint64_t>(_wtoi(argv[1]), 1);
    const AnsiString work = WithBackslash(ToAnsi(argv[2]));
    Application->Initialize();
    RemoveTree(work);
    RemoveTree(UpdateFolder);
    ForceDirectories(work);
    const int tries = sizeMb >= 64 ? 2 : 3;

    double t0 = SecondsNow();
    Sample s = MakeSample(sizeMb, work);
    printf("sample: %s in %zu files (database %s, %zu whole-file items), made in %.1f s\n",
           Mb(PackageBytes(s)).c_str(), s.Kept.size() + 2 * s.Whole.size() + 2, Mb(s.OldDbSize).c_str(),
           s.Whole.size(), SecondsNow() - t0);
    fflush(stdout);

    MeasureSum32(s, tries);
    MeasureUnpack(s, tries);
    MeasurePatch(s, tries);
    MeasureCopy(s, tries);
    MeasureRecordFile(work, tries);

    const double supBound = LowerBoundSupplement(s);
    const double supSteps = PlainStepsSupplement(s);
    RunFigures sup = WholeRun(s.SupContainer, s.SupPkg, false);
    Table.push_back({"whole supplement / read inputs + write outputs once", Secs(sup.Seconds), Secs(supBound),
                     Fmt("%.2fx", sup.Seconds / supBound), "<= 1.50x"});
    Table.push_back({"whole supplement / its steps done plainly", Secs(sup.Seconds), Secs(supSteps),
                     Fmt("%.2fx", sup.Seconds / supSteps), "-"});
    const double updBound = LowerBoundUpdate(s);
    const double updSteps = PlainStepsUpdate(s);
    RunFigures upd = WholeRun(s.UpdContainer, s.UpdPkg, true);
    Table.push_back({"whole update / read inputs + write outputs once", Secs(upd.Seconds), Secs(updBound),
                     Fmt("%.2fx", upd.Seconds / updBound), "<= 1.50x"});
    Table.push_back({"whole update / its steps done plainly", Secs(upd.Seconds), Secs(updSteps),
                     Fmt("%.2fx", upd.Seconds / updSteps), "-"});
    Table.push_back({"a run with nothing to do (start to end button)", Secs(StartCost(s)), "-", "-", "-"});
    Table.push_back({"peak working set, supplement / update", Mb(sup.PeakWorkingSet), Mb(upd.PeakWorkingSet), "-",
                     "bounded"});
    Table.push_back({"peak pagefile usage, supplement / update", Mb(sup.PeakPagefile), Mb(upd.PeakPagefile), "-",
                     "bounded"});
    PrintTable();

    RemoveTree(UpdateFolder);
    RemoveTree(work);
    return 0;
}
