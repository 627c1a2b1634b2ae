#pragma once
// One writer of a composite record file shared with others (access 2), its
// calls written as lines of text, so that a writer in another process can
// be sent the same lines (SecondWriter.h):
//   open NAME            the file, shared
//   reread               ReReadHeader
//   append N DATA        WAppendRecToLogFile of one record to logical file N
//   commit N DATA...     logical file N rewritten with these records, committed
//   move N               MovRec of logical file N's first record behind its last
//   close                WClose
// Records hold no blanks. A simple record file, shared the same way
// (zfm_ShareReadWrite):
//   opensimple NAME      the file
//   appendsimple DATA    WWriteAppend of one record
#include "rtl/AnsiString.h"

#include <memory>

class WFile;

class WriterSteps {
public:
    WriterSteps();
    ~WriterSteps();
    WriterSteps(const WriterSteps&) = delete;
    WriterSteps& operator=(const WriterSteps&) = delete;

    // Empty when the call returned; otherwise the message number and text
    // it raised. A rewrite whose commit raised is dropped, as its caller
    // would; an object whose closing raised is closed all the same.
    AnsiString Do(const AnsiString& step);
    // The open object, or null.
    WFile* File() const { return file_.get(); }

private:
    std::unique_ptr<WFile> file_;
};

// Whether the step is a call that changes the file ("append", "commit",
// "move"), not an opening, a reading or a closing.
bool ChangesTheFile(const AnsiString& step);
