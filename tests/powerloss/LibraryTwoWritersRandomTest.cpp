// Two shared writers (access 2) on one composite file, each on a failing
// disk of its own (its writes, flushes and cuts refused one at a time, a
// flush and the cut after it together, or all from one on, as a drive that
// is gone), in seeded random sequences of their calls: in one process, and
// with writer B in a second one (SecondWriter.h).
//
// The model holds the records of each logical file: a call's answer says
// what it did, so a call that returned or raised MsgChangeStands is made,
// and one that raised any other error is not. After every step the writer's
// object reads what the model holds, and the file is copied and the copy
// opened (which carries out a block at its end as the next opening would);
// after the sequence the file itself is opened. Each time:
// - every call made is on the disk, once (no two records are alike), and
//   no other;
// - every logical file reads to its end record, with the Len its chain has;
// - no two chains share a record.
// And no object, the other writer's too, ever reads a record that the file
// does not hold at the end but for one a later call made took away.
//
// The writers keep to the format's rule (LibraryTwoWritersTest.cpp): once
// the other writer has done anything to the file, a writer re-reads the
// header before a call of its own, or only closes.
//
// QIR_TWOWRITERS_RANDOM sets the sequences of each form; QIR_TWOWRITERS_SEED
// plays that one seed alone, in each form.
#include "LibraryCalls.h"
#include "SecondWriter.h"
#include "WriterSteps.h"

#include "../support/RecordFileReader.h"
#include "../support/RecordFileWriter.h"
#include "datafiles/Dwfile.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using Files = std::vector<Records>; // per logical file its records

// The logical files after a call that changes them, as WriterSteps makes it.
Files After(Files files, const AnsiString& call)
{
    const std::vector<AnsiString> w = StepWords(call);
    Records& r = files.at(size_t(StrToIntDef(w.at(1), -1)));
    const AnsiString& verb = w[0];
    if (verb == "append") {
        r.push_back(w.at(2));
    } else if (verb == "commit") {
        r.assign(w.begin() + 2, w.end());
    } else if (verb == "move" && r.size() >= 2) {
        std::rotate(r.begin(), r.begin() + 1, r.end());
    } else if (verb == "chain" && r.size() >= 3) {
        std::rotate(r.begin(), r.begin() + 2, r.end());
    } else if (verb == "group") {
        r.insert(r.begin(), w.begin() + 2, w.begin() + 5);
    } else if (verb == "delete") {
        const size_t k = size_t(StrToIntDef(w.at(2), 0));
        if (k < r.size())
            r.erase(r.begin() + ptrdiff_t(k));
    }
    return files;
}

// Each logical file's records on a line, a long one by its length.
AnsiString Shown(const Files& files)
{
    AnsiString text;
    for (size_t n = 0; n < files.size(); ++n) {
        text += "  [" + IntToStr(int64_t(n)) + "]";
        for (const AnsiString& r : files[n]) {
            const AnsiString size = IntToStr(int64_t(r.size()));
            text += r.size() <= 32 ? " " + r : " (" + size + " bytes)";
        }
        text += "\n";
    }
    return text;
}

// The file as an opening reads it, and what in it breaks the format.
struct Seen {
    Files Read;
    AnsiString Broken; // a Len its chain does not have, a record in two chains, an error
};

Seen Open(const AnsiString& name)
{
    Seen seen;
    try {
        WFile file(name);
        std::map<uint32_t, uint32_t> chainOf; // each record's address: the logical file reaching it
        for (uint32_t n = 0; n < file.FileCount; ++n) {
            const AnsiString at = "[" + IntToStr(int64_t(n)) + "] ";
            auto reached = [&](uint32_t adr) {
                const auto [known, added] = chainOf.emplace(adr, n);
                if (!added)
                    seen.Broken += at + "reaches the record at " + IntToStr(int64_t(adr)) + " of [" +
                                   IntToStr(int64_t(known->second)) + "]\n";
            };
            const unsigned long len = file.WOpen_file(n);
            Records records;
            WRec rec;
            while (file.WRead(&rec)) {
                records.push_back(RecData(rec));
                reached(file.Adr);
            }
            reached(file.Adr); // its end record
            const uint32_t bytes = RecordFileWriter::ChainLen(records);
            if (bytes != len)
                seen.Broken += at + "Len " + IntToStr(int64_t(len)) + ", its chain " + IntToStr(int64_t(bytes)) +
                               " bytes\n";
            seen.Read.push_back(records);
        }
        file.WClose();
    } catch (const Exception& e) {
        seen.Broken += "unreadable: " + IntToStr(e.HelpContext) + " " + e.Message + "\n";
    }
    return seen;
}

struct Step {
    bool ByA;
    AnsiString Call;
    AnsiString Answer;
    int Failed = 0;         // the writer's changes that failed in it
    bool LeftBlock = false; // it raised, and its whole block ends the file
};

// The sequence a seed gives: each writer opens, calls, re-reads, arms its
// faults and closes at random, re-reading before a call where the rule
// wants it; and both close at the end.
std::vector<Step> Sequence(unsigned seed)
{
    std::mt19937 random(seed);
    auto below = [&random](unsigned n) { return unsigned(random() % n); };
    struct Writer {
        bool open = false;
        bool stale = false; // the other did something to the file since it read the header
    };
    Writer writers[2];
    std::vector<Step> steps;
    auto add = [&](bool byA, const AnsiString& call) {
        steps.push_back({byA, call, "", 0, false});
        Writer& me = writers[byA ? 0 : 1];
        const AnsiString verb = StepWords(call).at(0);
        if (verb == "open" || verb == "reread")
            me.stale = false;
        me.open = verb == "close" ? false : verb == "open" ? true : me.open;
        if (verb != "faults")
            writers[byA ? 1 : 0].stale = true;
    };
    int made = 0;
    auto record = [&](bool byA) {
        // Some longer, so that Len tells lengths apart.
        const AnsiString name = AnsiString(byA ? "a" : "b") + IntToStr(++made);
        const unsigned dots = below(4) ? 0 : 1 + below(24);
        return name + AnsiString(dots, '.');
    };
    auto change = [&](bool byA) {
        if (writers[byA ? 0 : 1].stale)
            add(byA, "reread");
        const AnsiString n = IntToStr(1 + below(5));
        auto records = [&](unsigned count) {
            AnsiString text;
            while (count-- > 0) {
                const AnsiString r = record(byA);
                text += " " + r;
            }
            return text;
        };
        switch (below(8)) {
        case 0:
        case 1:
            add(byA, "append " + n + records(1));
            break;
        case 2:
            add(byA, "commit " + n + records(1 + below(3)));
            break;
        case 3:
            add(byA, "move " + n);
            break;
        case 4:
            add(byA, "chain " + n);
            break;
        case 5:
            add(byA, "group " + n + records(3));
            break;
        default:
            add(byA, "delete " + n + " " + IntToStr(below(3)));
        }
    };
    // Faults that meet the writer's next calls.
    auto arm = [&](bool byA, unsigned within) {
        const AnsiString at = "faults " + IntToStr(1 + below(within));
        switch (below(10)) {
        case 0:
            add(byA, "faults 0");
            break;
        case 1:
            add(byA, at + " lasting");
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            add(byA, at + " cut");
            break;
        default:
            add(byA, at);
        }
    };
    const size_t length = 12 + below(24);
    while (steps.size() < length) {
        const bool byA = below(2) == 0;
        if (!writers[byA ? 0 : 1].open) {
            add(byA, "open");
            continue;
        }
        const unsigned r = below(100);
        if (r < 12 && writers[byA ? 1 : 0].open) {
            // A call whose flush and the cut after it fail (its whole block
            // stays at the end), the other writer's re-reading, which may
            // take the block and fail in its writes, and the first writer's
            // next step. The flush is the call's third change (an append:
            // its record, the block, the flush) or its second.
            const AnsiString n = IntToStr(1 + below(5));
            static const char* const calls[] = {"append ", "delete ", "move ", "chain "};
            const unsigned kind = below(4);
            const AnsiString call = calls[kind] + n + (kind == 0 ? " " + record(byA) : kind == 1 ? " 0" : "");
            const unsigned flush = kind == 0 ? 3 : 2;
            add(byA, "faults " + IntToStr(below(2) ? flush : 1 + below(5)) + " cut");
            if (writers[byA ? 0 : 1].stale)
                add(byA, "reread");
            add(byA, call);
            add(!byA, "faults " + IntToStr(1 + below(3)));
            add(!byA, "reread");
            add(byA, "reread");
        } else if (r < 30) {
            arm(byA, 10);
        } else if (r < 40) {
            add(byA, "reread");
        } else if (r < 45) {
            add(byA, "close");
        } else {
            change(byA);
        }
    }
    const bool aFirst = below(2) == 0;
    for (bool byA : {aFirst, !aFirst})
        if (writers[byA ? 0 : 1].open)
            add(byA, "close");
    return steps;
}

// What one sequence did.
struct Played {
    std::vector<Step> Steps;
    size_t Made = 0;    // steps made: a failed check ends the sequence
    AnsiString Failure; // empty: every check held
    int Returned = 0, Raised = 0, Stood = 0, Faults = 0; // Stood: raised, the change standing

    AnsiString Transcript() const
    {
        AnsiString text;
        for (size_t i = 0; i < Made; ++i) {
            const Step& s = Steps[i];
            text += IntToStr(int64_t(i + 1)) + (s.ByA ? " A " : " B ") + s.Call;
            if (!s.Answer.empty())
                text += ": " + s.Answer;
            if (s.Failed)
                text += " (" + IntToStr(s.Failed) + (s.Failed > 1 ? " changes" : " change") + " failed)";
            if (s.LeftBlock)
                text += " (its block left at the end)";
            text += "\n";
        }
        return text;
    }
};

// What a writer's object reads, from its answer to "records"; nothing when
// it answered an error.
std::optional<Files> ObjectReads(const AnsiString& answer)
{
    Files files;
    std::istringstream in(answer);
    for (AnsiString line; std::getline(in, line);) {
        const std::vector<AnsiString> w = StepWords(line);
        if (w.empty() || w[0] != "[" + IntToStr(int64_t(files.size())) + "]")
            return std::nullopt;
        files.emplace_back(w.begin() + 1, w.end());
    }
    if (files.empty())
        return std::nullopt;
    return files;
}

// The changes of the writer's disk that failed since its faults were armed.
int FailedOf(const std::function<AnsiString(const AnsiString&)>& writer)
{
    const std::vector<AnsiString> counts = StepWords(writer("faulted"));
    return counts.size() == 2 ? StrToIntDef(counts[1], 0) : 0;
}

// The records objects read, and those the calls made took away, each with
// its logical file.
class ReadRecords {
public:
    void Read(const Files& files) { Add(read_, files); }
    void Made(const Files& before, const Files& after)
    {
        for (size_t n = 0; n < before.size(); ++n)
            for (const AnsiString& r : before[n])
                if (n >= after.size() || std::find(after[n].begin(), after[n].end(), r) == after[n].end())
                    removed_.insert({n, r});
    }
    // The records read that the file at the end does not hold and no call
    // took away.
    AnsiString Vanished(const Files& end) const
    {
        std::set<std::pair<size_t, AnsiString>> held;
        Add(held, end);
        AnsiString text;
        for (const auto& r : read_)
            if (!held.count(r) && !removed_.count(r))
                text += "  [" + IntToStr(int64_t(r.first)) + "] " + r.second + "\n";
        return text;
    }

private:
    static void Add(std::set<std::pair<size_t, AnsiString>>& to, const Files& files)
    {
        for (size_t n = 0; n < files.size(); ++n)
            for (const AnsiString& r : files[n])
                to.insert({n, r});
    }
    std::set<std::pair<size_t, AnsiString>> read_, removed_;
};

Played Play(unsigned seed, SecondWriter* elsewhere)
{
    Played p;
    p.Steps = Sequence(seed);
    TempFolder dir;
    LayComposite(dir);
    const AnsiString name = dir / DataFile, copy = dir / "seen.qir";
    WriterSteps a, b;
    std::function<AnsiString(const AnsiString&)> writers[2] = {
        [&a](const AnsiString& step) { return a.Do(step); },
        [&b, elsewhere](const AnsiString& step) { return elsewhere ? elsewhere->Do(step) : b.Do(step); }};
    if (elsewhere)
        elsewhere->Do("faults 0"); // B's disk from an earlier sequence works again
    Files expected = Open(name).Read;
    ReadRecords records;
    // What an opening read that the answers do not give; empty when none.
    auto wrong = [&expected](const Seen& seen) {
        return seen.Broken.empty() && seen.Read == expected ? AnsiString() : seen.Broken + Shown(seen.Read);
    };
    int failed[2] = {0, 0};
    bool open[2] = {false, false};
    for (size_t i = 0; i < p.Steps.size() && p.Failure.empty(); ++i) {
        Step& s = p.Steps[i];
        p.Made = i + 1;
        const AnsiString after = " after step " + IntToStr(int64_t(i + 1));
        const int w = s.ByA ? 0 : 1;
        const AnsiString call = s.Call == "open" ? "open " + name : s.Call;
        const AnsiString verb = StepWords(call).at(0);
        const AnsiString blockBefore = BlockAtTheEnd(name);
        s.Answer = writers[w](call);
        if (verb == "faults") {
            failed[w] = 0;
            if (!s.Answer.empty())
                p.Failure = "the writer took no faults\n";
            continue;
        }
        open[w] = verb != "close";
        const int failedNow = FailedOf(writers[w]);
        s.Failed = failedNow - failed[w];
        failed[w] = failedNow;
        p.Faults += s.Failed;
        const AnsiString block = BlockAtTheEnd(name);
        (s.Answer.empty() ? p.Returned : p.Raised)++;
        if (!s.Answer.empty() && !s.Failed)
            p.Failure = "a step that met no fault raised\n";
        if (ChangesTheFile(call)) {
            s.LeftBlock = !s.Answer.empty() && !block.empty() && block != blockBefore;
            p.Stood += !s.Answer.empty() && AnswerMadeTheCall(s.Answer);
            if (AnswerMadeTheCall(s.Answer)) {
                const Files before = expected;
                expected = After(expected, call);
                records.Made(before, expected);
            }
        }
        // The writer's object, but for a closed one, reads what the answers
        // give: it has re-read the header since the other's last step. The
        // other writer's may be behind, but what it reads counts too.
        for (int r : {w, 1 - w}) {
            if (!open[r])
                continue;
            const AnsiString answer = writers[r]("records");
            const std::optional<Files> reads = ObjectReads(answer);
            if (reads)
                records.Read(*reads);
            if (r == w && (!reads || *reads != expected))
                p.Failure += AnsiString("writer ") + (s.ByA ? "A" : "B") + "'s object" + after + " reads\n" +
                             (reads ? Shown(*reads) : answer + "\n");
        }
        // A copy opened now carries out the block at the end, if any.
        WriteBytes(copy, ReadBytes(name));
        const Seen seen = Open(copy);
        records.Read(seen.Read);
        if (const AnsiString text = wrong(seen); !text.empty())
            p.Failure += "a new opening" + after + " reads\n" + text;
        if (!p.Failure.empty())
            p.Failure += "where the answers give\n" + Shown(expected);
    }
    if (p.Failure.empty()) {
        const Seen end = Open(name);
        if (const AnsiString text = wrong(end); !text.empty())
            p.Failure = "the opening after the sequence reads\n" + text + "where the answers give\n" + Shown(expected);
        else if (const AnsiString vanished = records.Vanished(end.Read); !vanished.empty())
            p.Failure = "objects read records that the file does not hold at the end and no call took away:\n" +
                        vanished;
    }
    // A sequence broken off leaves no writer open on the folder.
    for (int w : {0, 1})
        writers[w]("close");
    return p;
}

// QIR_TWOWRITERS_RANDOM, or the default.
int Sequences(int fallback)
{
    const char* count = std::getenv("QIR_TWOWRITERS_RANDOM");
    return count ? int(StrToIntDef(count, fallback)) : fallback;
}

struct Where {
    const char* What;
    bool BElsewhere;
    unsigned FirstSeed;
    int Sequences;
};

void PrintTo(const Where& where, std::ostream* os) { *os << where.What; }

const Where Forms[] = {
    {"one process", false, 1, 200},
    {"two processes", true, 1000001, 100},
};

class LibraryTwoWritersRandom : public SecondWriterSuite<Where> {};

} // namespace

TEST_P(LibraryTwoWritersRandom, EachCallStandsOnceExactlyWhenItsAnswerSaysSoNoRecordReadVanishesAndEveryChainReadsWhole)
{
    const Where& where = GetParam();
    SecondWriter* elsewhere = where.BElsewhere ? &Elsewhere() : nullptr;
    std::vector<unsigned> seeds;
    if (const char* one = std::getenv("QIR_TWOWRITERS_SEED"))
        seeds.push_back(unsigned(StrToIntDef(one, 0)));
    else
        for (int i = 0; i < Sequences(where.Sequences); ++i)
            seeds.push_back(where.FirstSeed + unsigned(i));
    int returned = 0, raised = 0, stood = 0, faults = 0;
    AnsiString failing;
    for (unsigned seed : seeds) {
        const Played p = Play(seed, elsewhere);
        returned += p.Returned;
        raised += p.Raised;
        stood += p.Stood;
        faults += p.Faults;
        if (p.Failure.empty())
            continue;
        failing += " " + IntToStr(int64_t(seed));
        ADD_FAILURE() << "seed " << seed << " (" << where.What << "), QIR_TWOWRITERS_SEED=" << seed
                      << " plays it again:\n"
                      << p.Transcript() << p.Failure;
    }
    std::cout << where.What << ": " << seeds.size() << " sequences, " << returned << " calls returned, " << raised
              << " raised (" << stood << " with the change standing), " << faults << " changes failed"
              << (failing.empty() ? "" : "; failing seeds:") << failing << "\n";
    testing::Test::RecordProperty("sequences", int(seeds.size()));
    testing::Test::RecordProperty("returned", returned);
    testing::Test::RecordProperty("raised", raised);
    testing::Test::RecordProperty("stood", stood);
    testing::Test::RecordProperty("faults", faults);
}

INSTANTIATE_TEST_SUITE_P(Random, LibraryTwoWritersRandom, testing::ValuesIn(Forms),
                         [](const testing::TestParamInfo<Where>& info) { return TestNameOf(info.param.What); });
