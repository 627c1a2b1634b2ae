// The library's calls when Windows refuses a change to the disk: each call
// of the table (LibraryCalls.h) runs with its changes (a write, a flush, a
// cut, a new copy put in place) failing one at a time, as on a full disk, a
// removed drive or a dropped share. Where the calls work on an object, that
// object is read and then takes a second call of another kind (a commit, a
// group, an append; or the file a compaction once closed); then the files
// are opened anew. The disk holds exactly the calls that returned success:
// a call that raised reads as before it, to the object right after the
// failure and to everyone after the closing; each chain reads to its end
// record.
//
// A second proof leaves the file as a drive that went away in the middle of
// the calls leaves it (that change and every later one refused, so a change
// decided before the drive went may still be made by the next opening), and
// then opens it for reading with each change of the opening's own repair
// failing in turn: the reader gets the file as before the call or as the
// call leaves it, or an error, and the next opening finds it so.
#include "LibraryCalls.h"

#include "../support/RecordFileWriter.h"
#include "../support/WriteFaults.h"
#include "datafiles/Dutilfile.h"
#include "datafiles/Dwfile.h"
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Ends the calls after a given number of returns: the states between them.
struct Stopped {};

class Returns : public Marks {
public:
    explicit Returns(int stopAfter = -1) : stopAfter_(stopAfter) {}
    void Returned() override
    {
        if (++count == stopAfter_)
            throw Stopped{};
    }
    int count = 0;

private:
    int stopAfter_;
};

// A second call of another kind: on the object the calls leave, or on the
// closed file by name.
struct FollowUp {
    const char* What;
    std::function<void(WFile&)> OnObject;
    std::function<void(const TempFolder&)> OnClosed;
};

const FollowUp FollowUps[] = {
    {"a commit",
     [](WFile& f) {
         f.WCreat_file(3);
         f.WWrite(char(0), 2, "c1");
         f.WWrite(char(0), 3, "c22");
         f.WClose_file(3, true);
     },
     nullptr},
    {"a group",
     [](WFile& f) {
         WRec rec;
         const unsigned long first = f.LogTable[2].Start;
         f.WEditFile(we_GroupFirst, 2, EmptyAdr, first, Filled(rec, "g1"));
         f.WEditFile(we_GroupNext, 2, EmptyAdr, first, Filled(rec, "g2"));
         f.WEditFile(we_GroupLast, 2, EmptyAdr, first, Filled(rec, "g3"));
     },
     nullptr},
    {"an append",
     [](WFile& f) {
         WRec rec;
         f.WAppendRecToLogFile(4, Filled(rec, "appended"));
     },
     nullptr},
    {"a compaction", nullptr, [](const TempFolder& dir) { compress_bf(dir / DataFile, 0); }},
};

const AnsiString Refused = "refused\n";

AnsiString Closed(const std::function<void()>& close)
{
    try {
        close();
        return "";
    } catch (const Exception& e) {
        return e.Message;
    }
}

// A caller whose rewrite failed ends it without a commit.
void DropRewrite(WFile& file)
{
    if (file.CreatNum != EmptyAdr)
        Closed([&] { file.WClose_file(file.CreatNum, false); });
}

// The object's own view of the file, as Observe puts it.
AnsiString ReadThrough(WFile& file)
{
    try {
        return AnsiString(DataFile) + "\n" + ReadComposite(file);
    } catch (const Exception&) {
        return Refused;
    }
}

// The files after the case's first `returns` calls (all: -1) and, when
// given, the follow-up.
AnsiString Reference(const LibraryCase& c, int returns, const FollowUp* then)
{
    TempFolder dir;
    c.Lay(dir);
    if (c.Call) {
        WFile file(dir / DataFile);
        Returns marks(returns);
        if (returns != 0) {
            try {
                c.Call(dir, file, marks);
            } catch (const Stopped&) {
            }
        }
        if (then && then->OnObject)
            then->OnObject(file);
        file.WClose();
    } else if (returns != 0) {
        Returns marks(returns);
        try {
            c.Run(dir, marks);
        } catch (const Stopped&) {
        }
    }
    if (then && then->OnClosed)
        then->OnClosed(dir);
    return Observe(dir, c.Files, false);
}

// The changes to the disk the case's calls make, their opening included.
int ChangesOfCalls(const LibraryCase& c)
{
    TempFolder dir;
    c.Lay(dir);
    WriteFaults count = WriteFaults::OnDisk(dir.Path(), 0);
    Returns marks;
    if (c.Call) {
        WFile file(dir / DataFile);
        c.Call(dir, file, marks);
        const int changes = count.Count();
        file.WClose();
        return changes;
    }
    c.Run(dir, marks);
    return count.Count();
}

struct States {
    std::vector<AnsiString> After; // after 0, 1, ... returns
    // As the calls that returned leave it, or, when the next one raised
    // while its drive was gone, perhaps as that one leaves it.
    bool Allows(int returned, bool raised, const AnsiString& got) const
    {
        if (got == After[size_t(returned)])
            return true;
        return raised && size_t(returned) + 1 < After.size() && got == After[size_t(returned) + 1];
    }
    AnsiString Allowed(int returned, bool raised) const
    {
        AnsiString text = After[size_t(returned)];
        if (raised && size_t(returned) + 1 < After.size())
            text += "or:\n" + After[size_t(returned) + 1];
        return text;
    }
};

States StatesOf(const LibraryCase& c, const FollowUp* then)
{
    const int returns = [&] {
        TempFolder dir;
        c.Lay(dir);
        Returns marks;
        c.Run(dir, marks);
        return marks.count;
    }();
    States s;
    for (int r = 0; r <= returns; ++r)
        s.After.push_back(Reference(c, r, then));
    return s;
}

class LibraryWriteFault : public testing::TestWithParam<LibraryCase> {};

} // namespace

TEST_P(LibraryWriteFault, WhatReturnedIsOnTheDiskAndNothingReadsHalfAChange)
{
    const LibraryCase& c = GetParam();
    const int changes = ChangesOfCalls(c);
    ASSERT_GT(changes, 0);
    const States plain = StatesOf(c, nullptr);
    std::vector<const FollowUp*> thens{nullptr};
    if (c.Call)
        for (const FollowUp& f : FollowUps)
            thens.push_back(&f);
    int runs = 0;
    for (const FollowUp* then : thens) {
        const States expected = then ? StatesOf(c, then) : plain;
        for (int failAt = 1; failAt <= changes; ++failAt) {
            const AnsiString at = "change " + IntToStr(failAt) + " of " + IntToStr(changes) + ", then " +
                                  (then ? then->What : "nothing");
            TempFolder dir;
            c.Lay(dir);
            Returns marks;
            bool raised = false;
            if (c.Call) {
                WFile file(dir / DataFile);
                {
                    WriteFaults fault = WriteFaults::OnDisk(dir.Path(), failAt);
                    try {
                        c.Call(dir, file, marks);
                    } catch (const Exception&) {
                        raised = true;
                        DropRewrite(file);
                    }
                }
                const AnsiString seen = ReadThrough(file);
                EXPECT_EQ(seen, plain.After[size_t(marks.count)])
                    << at << " (" << marks.count << " calls returned" << (raised ? ", the next raised" : "")
                    << "): what the object reads";
                if (then && then->OnObject) {
                    const AnsiString failed = Closed([&] { then->OnObject(file); });
                    EXPECT_EQ(failed, "") << at << ": the second call failed";
                }
                EXPECT_EQ(Closed([&] { file.WClose(); }), "") << at;
            } else {
                WriteFaults fault = WriteFaults::OnDisk(dir.Path(), failAt);
                try {
                    c.Run(dir, marks);
                } catch (const Exception&) {
                    raised = true;
                }
            }
            if (then && then->OnClosed) {
                EXPECT_EQ(Closed([&] { then->OnClosed(dir); }), "") << at;
            }
            const AnsiString got = Observe(dir, c.Files, false);
            EXPECT_EQ(got, expected.After[size_t(marks.count)])
                << at << " (" << marks.count << " calls returned" << (raised ? ", the next raised" : "")
                << "): what the next opening reads";
            ++runs;
        }
    }
    testing::Test::RecordProperty("changes", changes);
    testing::Test::RecordProperty("runs", runs);
}

TEST_P(LibraryWriteFault, AReaderOfAFileLeftByAFailingDriveSeesNoHalfChange)
{
    const LibraryCase& c = GetParam();
    if (!c.Call)
        GTEST_SKIP() << "no record file is left half changed";
    const int changes = ChangesOfCalls(c);
    const States expected = StatesOf(c, nullptr);
    int runs = 0;
    for (int goneAt = 1; goneAt <= changes; ++goneAt) {
        TempFolder dir;
        c.Lay(dir);
        const AnsiString name = dir / DataFile;
        Returns marks;
        bool raised = false;
        {
            WFile file(name);
            WriteFaults gone = WriteFaults::OnDisk(dir.Path(), goneAt, true);
            try {
                c.Call(dir, file, marks);
            } catch (const Exception&) {
                raised = true;
                DropRewrite(file);
            }
            Closed([&] { file.WClose(); });
        }
        const AnsiString left = ReadBytes(name);
        int opening = 0;
        {
            WriteFaults count = WriteFaults::OnDisk(dir.Path(), 0);
            Closed([&] {
                WFile reader(name, true);
                reader.WClose();
            });
            opening = count.Count();
        }
        for (int failAt = 0; failAt <= opening; ++failAt) {
            const AnsiString at = "gone at change " + IntToStr(goneAt) + ", the reader's change " +
                                  IntToStr(failAt) + " of " + IntToStr(opening) + " failing";
            WriteBytes(name, left);
            AnsiString seen;
            {
                WriteFaults fault = WriteFaults::OnDisk(dir.Path(), failAt);
                std::unique_ptr<WFile> reader;
                Closed([&] { reader = std::make_unique<WFile>(name, true); });
                seen = reader ? ReadThrough(*reader) : Refused;
                if (reader)
                    Closed([&] { reader->WClose(); });
            }
            EXPECT_TRUE(seen == Refused || expected.Allows(marks.count, raised, seen))
                << at << ": the reader reads\n"
                << seen << "allowed:\n"
                << expected.Allowed(marks.count, raised);
            const AnsiString next = Observe(dir, c.Files, true);
            EXPECT_TRUE(expected.Allows(marks.count, raised, next))
                << at << ": the next opening reads\n"
                << next << "allowed:\n"
                << expected.Allowed(marks.count, raised);
            ++runs;
        }
    }
    testing::Test::RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(Calls, LibraryWriteFault, testing::ValuesIn(LibraryCases()), CaseName);
