/*
 * Parses and runs text steps against one WFile for a single writer, whether it is used in this
 * process or served to another one. StepsOf splits a row into steps, each tagged with its writer.
 * Do handles "records" and "faulted" itself, sends the other steps to Call, and turns any
 * Exception into an answer made of its help context and message. An empty answer means the call
 * went through. Arm installs WriteFaults that refuse writes only to the open object's file or its
 * temporary file. A step that uses the file needs an earlier "open".
 */
#include "WriterSteps.h"

#include "LibraryCalls.h"

#include "../support/RecordFileReader.h"
#include "../support/RecordFileWriter.h"
#include "../support/WriteFaults.h"
#include "datafiles/Dwfile.h"
#include "messages/Zmsg.h"
#include "rtl/StrUtils.h"

#include <sstream>
#include <vector>

// Splits on whitespace: "commit 2 k1 k22" gives {"commit", "2", "k1", "k22"}, and an empty step
// gives no words.
std::vector<AnsiString> StepWords(const AnsiString& step)
{
    std::istringstream in(step);
    std::vector<AnsiString> words;
    for (AnsiString w; in >> w;)
        words.push_back(w);
    return words;
}

std::vector<WriterStep> StepsOf(const char* steps)
{
    std::vector<WriterStep> out;
    std::istringstream in(steps);
    for (AnsiString s; std::getline(in, s, ';');) {
        const size_t from = s.find_first_not_of(' ');
        // " B commit 2 k1 k22" skips its space, is not 'A' and so is B's, and keeps "commit 2 k1
        // k22" after dropping the letter and its space.
        out.push_back({s[from] == 'A', s.substr(from + 2)});
    }
    return out;
}

namespace {

// The record behind which logical file n's first live record lies (deleted
// records may lead to it); 0 when it is the first of the chain.
unsigned long BeforeFirstLive(WFile& file, unsigned long n, unsigned long first)
{
    unsigned long prev = 0;
    // Follows the next-record links from the logical file's start until it reaches first, so first
    // has to lie on that chain.
    for (unsigned long adr = file.LogTable.at(n).Start; adr != first; adr = file.ReadNextAdr(adr))
        prev = adr;
    return prev;
}

} // namespace

WriterSteps::WriterSteps() = default;

WriterSteps::~WriterSteps()
{
    // The faults go first: the object's destructor closes it, and shows a
    // closing that fails in a box.
    faults_.reset();
    file_.reset();
}

// Verbs that write the file. open, opensimple, reread, close and faults count as not changing it.
bool ChangesTheFile(const AnsiString& step)
{
    const AnsiString verb = StepWords(step).at(0);
    return verb == "append" || verb == "commit" || verb == "move" || verb == "chain" || verb == "group" ||
           verb == "delete" || verb == "appendsimple";
}

bool AnswerMadeTheCall(const AnsiString& answer)
{
    // Besides success, a failure whose answer leads with the MsgChangeStands code still counts as
    // a call that took effect.
    return answer.empty() || answer.compare(0, 3, IntToStr(MsgChangeStands) + " ") == 0;
}

bool WriterSteps::Arm(const std::vector<AnsiString>& w)
{
    // Any earlier faults are dropped first, so "faults" with no number or a non-numeric one
    // disarms them and returns false.
    faults_.reset();
    const int failAt = w.size() > 1 ? StrToIntDef(w[1], -1) : -1;
    if (failAt < 0)
        return false;
    const AnsiString then = w.size() > 2 ? w[2] : "";
    // The file is checked inside the predicate at each write, so a file opened after arming is
    // covered too. "faults 3 cut" fails write 3 with CutToo.
    faults_.reset(new WriteFaults(WriteFaults::OfFiles(
        [this](const SFile& f) { return file_ && (&f == file_->File.get() || &f == file_->TmpFile.get()); }, failAt,
        then == "cut" ? WriteFaults::Then::CutToo
                      : then == "lasting" ? WriteFaults::Then::Lasting : WriteFaults::Then::Nothing)));
    return true;
}

bool WriterSteps::Call(const std::vector<AnsiString>& w)
{
    const AnsiString& verb = w.at(0);
    // -1 when the second word is missing or not a number.
    const int n = w.size() > 1 ? StrToIntDef(w[1], -1) : -1;
    WRec rec;
    if (verb == "open") {
        file_ = std::make_unique<WFile>(w.at(1), char(2));
    } else if (verb == "reread") {
        file_->ReReadHeader();
    } else if (verb == "append") {
        file_->WAppendRecToLogFile(n, Filled(rec, w.at(2)));
    } else if (verb == "commit") {
        // Creates logical file n, writes each further word as one record, and closes it with true.
        file_->WCreat_file(unsigned(n));
        for (size_t i = 2; i < w.size(); ++i)
            file_->WWrite(char(0), uint16_t(w[i].size()), w[i].data());
        file_->WClose_file(unsigned(n), true);
    } else if (verb == "move") {
        const std::vector<unsigned long> adr = Addresses(*file_, unsigned(n));
        // Needs at least two records. It passes the record in front of the first live one, which
        // is 0 when that one starts the chain, together with the last address.
        if (adr.size() >= 2)
            file_->MovRec(n, BeforeFirstLive(*file_, unsigned(n), adr[0]), adr.back());
    } else if (verb == "chain") {
        const std::vector<unsigned long> adr = Addresses(*file_, unsigned(n));
        if (adr.size() >= 3)
            file_->MoveChain(n, 0, adr[0], adr[1], adr.back());
    } else if (verb == "group") {
        const unsigned long start = file_->LogTable.at(size_t(n)).Start;
        // Three edits on the file's start address, taking the first, next and last records from
        // words 2, 3 and 4.
        file_->WEditFile(we_GroupFirst, n, EmptyAdr, start, Filled(rec, w.at(2)));
        file_->WEditFile(we_GroupNext, n, EmptyAdr, start, Filled(rec, w.at(3)));
        file_->WEditFile(we_GroupLast, n, EmptyAdr, start, Filled(rec, w.at(4)));
    } else if (verb == "delete") {
        const std::vector<unsigned long> adr = Addresses(*file_, unsigned(n));
        const size_t k = size_t(StrToIntDef(w.at(2), 0));
        // The word is a record index and not an address. A non-numeric index reads as 0, and an
        // index past the end does nothing.
        if (k < adr.size())
            file_->WEditFile(we_Delete, n, adr[k], 0, nullptr);
    } else if (verb == "opensimple") {
        file_ = std::make_unique<WFile>(w.at(1), zfm_ShareReadWrite);
    } else if (verb == "appendsimple") {
        file_->WWriteAppend(Filled(rec, w.at(1)));
    } else if (verb == "close") {
        if (file_)
            file_->WClose();
        file_.reset();
    } else if (verb == "faults") {
        return Arm(w);
    } else {
        // The caller answers "no such step" for this.
        return false;
    }
    return true;
}

AnsiString WriterSteps::Reading() const
{
    if (!file_)
        return "nothing open";
    AnsiString text;
    try {
        for (unsigned long n = 0; n < file_->FileCount; ++n) {
            const AnsiString number = IntToStr(int64_t(n));
            // One line per logical file, such as "[2] k1 k22". Should reading throw, the answer is
            // the error alone and none of the partial text.
            text += "[" + number + "]";
            for (const AnsiString& r : ReadLogical(*file_, n))
                text += " " + r;
            text += "\n";
        }
    } catch (const Exception& e) {
        return IntToStr(e.HelpContext) + " " + e.Message;
    }
    return text;
}

AnsiString WriterSteps::Do(const AnsiString& step)
{
    if (step == "records")
        return Reading();
    if (step == "faulted")
        return faults_ ? IntToStr(faults_->Count()) + " " + IntToStr(faults_->Failed()) : AnsiString("0 0");
    const std::vector<AnsiString> w = StepWords(step);
    try {
        // An empty step has no verb and is rejected in the same way as an unknown one.
        if (w.empty() || !Call(w))
            return "no such step: " + step;
    } catch (const Exception& e) {
        // A close that fails still drops the object, so later steps never use it. Otherwise a
        // logical file left pending creation is closed with false.
        if (w[0] == "close")
            file_.reset();
        else if (file_ && file_->CreatNum != EmptyAdr)
            Raised([&] { file_->WClose_file(file_->CreatNum, false); });
        return IntToStr(e.HelpContext) + " " + e.Message;
    }
    // The empty answer that AnswerMadeTheCall takes as success.
    return "";
}
