// Two shared writers (access 2) on one composite file, each on a failing
// disk of its own (its writes, flushes and cuts refused one at a time, a
// flush and the cut after it together, or all from one on, as a drive that
// is gone), in seeded random sequences of their calls: in one process, and
// with writer B in a second one (SecondWriter.h).
//
// The model holds the records of each logical file. A call that raised may
// still be made while its whole block lies at the file's end, when an
// opening or another object's re-reading carries it out (the README's
// allowance), so the model holds every state still possible, and what the
// disk shows once no block ends it says which one it is. After every step
// the file is copied and the copy opened, which carries out a block at its
// end as the next opening would; after the sequence the file itself is
// opened. Each time:
// - every call that returned is on the disk, once (no two records are alike);
// - a call that raised is not, but for the allowance;
// - every logical file reads to its end record, with the Len its chain has;
// - no two chains share a record.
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

// The states of the file the answers so far allow. A call that raised and
// left its whole block at the file's end is pending while the block lies
// there: an opening, or another object's re-reading, may carry it out (the
// object that made the call cuts it instead). What the disk shows, once no
// block ends it, says which state it is.
class Possible {
public:
    explicit Possible(Files start) : states_{{std::move(start), false}} {}

    // A call that returned: made in every state.
    void Made(const AnsiString& call)
    {
        for (State& s : states_)
            s.first = After(std::move(s.first), call);
        Unique();
    }
    // A call of writer w that raised and left this block at the end.
    void Left(const AnsiString& call, const AnsiString& block, int w)
    {
        pending_ = Pending{call, block, w, true};
        for (State& s : states_)
            s.second = true;
        Unique();
    }
    // Before writer w opens the file (opens) or re-reads its header.
    void Reading(int w, bool opens)
    {
        if (!pending_ || (!opens && w == pending_->writer && pending_->objectOpen))
            return;
        const size_t count = states_.size();
        for (size_t i = 0; i < count; ++i)
            if (states_[i].second)
                states_.push_back({After(states_[i].first, pending_->call), false});
        Unique();
    }
    void Closed(int w)
    {
        if (pending_ && pending_->writer == w)
            pending_->objectOpen = false;
    }
    // The block that ends the file now (empty: none). A pending call whose
    // block went is never made.
    void Ends(const AnsiString& block)
    {
        if (!pending_ || pending_->block == block)
            return;
        pending_.reset();
        for (State& s : states_)
            s.second = false;
        Unique();
    }
    // Whether an opening now may read seen: it carries out the block at
    // the end, if it takes it.
    bool Allows(const Files& seen) const
    {
        for (const State& s : states_)
            if (s.first == seen || (s.second && After(s.first, pending_->call) == seen))
                return true;
        return false;
    }
    // No block ends the file: what it reads is the state.
    void Narrow(const Files& seen) { states_ = {{seen, false}}; }

    AnsiString Shown() const
    {
        AnsiString text;
        for (size_t i = 0; i < states_.size(); ++i) {
            text += (i ? "or\n" : "") + ::Shown(states_[i].first);
            if (states_[i].second)
                text += "or, with \"" + pending_->call + "\" carried out\n" +
                        ::Shown(After(states_[i].first, pending_->call));
        }
        return text;
    }

private:
    using State = std::pair<Files, bool>; // the files, and whether the pending call may still be made
    struct Pending {
        AnsiString call;
        AnsiString block;
        int writer;
        bool objectOpen; // the object that made the call is open
    };

    void Unique()
    {
        std::sort(states_.begin(), states_.end());
        states_.erase(std::unique(states_.begin(), states_.end()), states_.end());
    }

    std::vector<State> states_;
    std::optional<Pending> pending_;
};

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
    int Returned = 0, Raised = 0, Faults = 0;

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
    Possible possible(Open(name).Read);
    // What an opening read that the answers do not allow; empty when none.
    auto refused = [&possible](const Seen& seen) {
        return seen.Broken.empty() && possible.Allows(seen.Read) ? AnsiString() : seen.Broken + Shown(seen.Read);
    };
    int failed[2] = {0, 0};
    for (size_t i = 0; i < p.Steps.size() && p.Failure.empty(); ++i) {
        Step& s = p.Steps[i];
        p.Made = i + 1;
        const AnsiString after = " after step " + IntToStr(int64_t(i + 1));
        const int w = s.ByA ? 0 : 1;
        const AnsiString call = s.Call == "open" ? "open " + name : s.Call;
        const AnsiString verb = StepWords(call).at(0);
        const AnsiString blockBefore = BlockAtTheEnd(name);
        if (verb == "open" || verb == "reread")
            possible.Reading(w, verb == "open");
        s.Answer = writers[w](call);
        if (verb == "faults") {
            failed[w] = 0;
            if (!s.Answer.empty())
                p.Failure = "the writer took no faults\n";
            continue;
        }
        const int failedNow = FailedOf(writers[w]);
        s.Failed = failedNow - failed[w];
        failed[w] = failedNow;
        p.Faults += s.Failed;
        const AnsiString block = BlockAtTheEnd(name);
        (s.Answer.empty() ? p.Returned : p.Raised)++;
        if (!s.Answer.empty() && !s.Failed)
            p.Failure = "a step that met no fault raised\n";
        if (ChangesTheFile(call)) {
            if (s.Answer.empty()) {
                possible.Made(call);
            } else if (!block.empty() && block != blockBefore) {
                s.LeftBlock = true;
                possible.Left(call, block, w);
            }
        }
        if (verb == "close")
            possible.Closed(w);
        possible.Ends(block);
        // The writer's object, but for a closed one, reads a state the
        // answers allow: it has re-read the header since the other's last step.
        if (verb != "close") {
            const AnsiString answer = writers[w]("records");
            const std::optional<Files> reads = ObjectReads(answer);
            if (!reads || !possible.Allows(*reads))
                p.Failure += AnsiString("writer ") + (s.ByA ? "A" : "B") + "'s object" + after + " reads\n" +
                             (reads ? Shown(*reads) : answer + "\n");
        }
        // A copy opened now carries out the block at the end, if any; with
        // none there, what it reads is what every later opening finds.
        WriteBytes(copy, ReadBytes(name));
        const Seen seen = Open(copy);
        const AnsiString wrong = refused(seen);
        if (!wrong.empty())
            p.Failure += "a new opening" + after + " reads\n" + wrong;
        if (!p.Failure.empty())
            p.Failure += "where the answers allow\n" + possible.Shown();
        else if (block.empty())
            possible.Narrow(seen.Read);
    }
    if (p.Failure.empty()) {
        const AnsiString wrong = refused(Open(name));
        if (!wrong.empty())
            p.Failure = "the opening after the sequence reads\n" + wrong + "where the answers allow\n" +
                        possible.Shown();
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

TEST_P(LibraryTwoWritersRandom, CallsThatReturnedStandOnceCallsThatRaisedOnlyAsAllowedAndEveryChainReadsWhole)
{
    const Where& where = GetParam();
    SecondWriter* elsewhere = where.BElsewhere ? &Elsewhere() : nullptr;
    std::vector<unsigned> seeds;
    if (const char* one = std::getenv("QIR_TWOWRITERS_SEED"))
        seeds.push_back(unsigned(StrToIntDef(one, 0)));
    else
        for (int i = 0; i < Sequences(where.Sequences); ++i)
            seeds.push_back(where.FirstSeed + unsigned(i));
    int returned = 0, raised = 0, faults = 0;
    AnsiString failing;
    for (unsigned seed : seeds) {
        const Played p = Play(seed, elsewhere);
        returned += p.Returned;
        raised += p.Raised;
        faults += p.Faults;
        if (p.Failure.empty())
            continue;
        failing += " " + IntToStr(int64_t(seed));
        ADD_FAILURE() << "seed " << seed << " (" << where.What << "), QIR_TWOWRITERS_SEED=" << seed
                      << " plays it again:\n"
                      << p.Transcript() << p.Failure;
    }
    std::cout << where.What << ": " << seeds.size() << " sequences, " << returned << " calls returned, " << raised
              << " raised, " << faults << " changes failed" << (failing.empty() ? "" : "; failing seeds:")
              << failing << "\n";
    testing::Test::RecordProperty("sequences", int(seeds.size()));
    testing::Test::RecordProperty("returned", returned);
    testing::Test::RecordProperty("raised", raised);
    testing::Test::RecordProperty("faults", faults);
}

INSTANTIATE_TEST_SUITE_P(Random, LibraryTwoWritersRandom, testing::ValuesIn(Forms),
                         [](const testing::TestParamInfo<Where>& info) { return TestNameOf(info.param.What); });
