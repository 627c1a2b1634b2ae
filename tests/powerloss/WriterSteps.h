#pragma once
// One writer of a composite record file shared with others (access 2), its
// calls written as lines of text, so that a writer in another process can
// be sent the same lines (SecondWriter.h):
//   open NAME            the file, shared
//   reread               ReReadHeader
//   append N DATA        WAppendRecToLogFile of one record to logical file N
//   commit N DATA...     logical file N rewritten with these records, committed
//   move N               MovRec of logical file N's first live record
//                        behind its last
//   chain N              MoveChain of its first two live records behind its last
//   group N D1 D2 D3     a group of three (we_GroupFirst, we_GroupNext,
//                        we_GroupLast) in front of its first record
//   delete N K           we_Delete of its record K (from 0)
//   close                WClose (none when nothing is open)
//   records              answers what the open object reads: a line
//                        "[N] RECORD..." for each logical file, or the error
// A move, chain or delete that finds too few records makes no call. Records
// hold no blanks. A simple record file, shared the same way
// (zfm_ShareReadWrite):
//   opensimple NAME      the file
//   appendsimple DATA    WWriteAppend of one record
//
// The writer's own disk (the changes through whichever object it has open,
// another writer's not counted; SFileFault of this process):
//   faults K             its K-th change from here on fails
//   faults K cut         that one and the first cut after it
//   faults K lasting     that one and every later one, as a drive gone
//   faults 0             none fails
//   faulted              answers "COUNTED FAILED": its changes since the
//                        last "faults", and how many of them failed
#include "rtl/AnsiString.h"

#include <memory>
#include <vector>

class WFile;
class WriteFaults;

class WriterSteps {
public:
    WriterSteps();
    ~WriterSteps();
    WriterSteps(const WriterSteps&) = delete;
    WriterSteps& operator=(const WriterSteps&) = delete;

    // Empty when the call returned ("records" and "faulted" answer what
    // they read); otherwise the message number and text it raised. A
    // rewrite whose commit raised is dropped, as its caller would; an
    // object whose closing raised is closed all the same.
    AnsiString Do(const AnsiString& step);
    // The open object, or null.
    WFile* File() const { return file_.get(); }

private:
    // False for a step there is no such.
    bool Call(const std::vector<AnsiString>& words);
    bool Arm(const std::vector<AnsiString>& words);
    AnsiString Reading() const;

    std::unique_ptr<WFile> file_;
    std::unique_ptr<WriteFaults> faults_;
};

// The step's words: its verb, then its arguments.
std::vector<AnsiString> StepWords(const AnsiString& step);

// A step of one of two writers, A or B.
struct WriterStep {
    bool ByA;
    AnsiString Call; // as WriterSteps takes it
};
// The steps written "A step; B step; ...".
std::vector<WriterStep> StepsOf(const char* steps);

// Whether a step's answer says that its change was made: the call
// returned, or raised the error that says its change stands
// (MsgChangeStands); any other error says it was not.
bool AnswerMadeTheCall(const AnsiString& answer);

// Whether the step is a call that changes the file ("append", "commit",
// "move", "chain", "group", "delete", "appendsimple"), not an opening, a
// reading or a closing.
bool ChangesTheFile(const AnsiString& step);
