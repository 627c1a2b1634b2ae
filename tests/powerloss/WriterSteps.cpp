#include "WriterSteps.h"

#include "LibraryCalls.h"

#include "../support/RecordFileWriter.h"
#include "datafiles/Dwfile.h"
#include "rtl/StrUtils.h"

#include <sstream>
#include <vector>

namespace {

std::vector<AnsiString> Words(const AnsiString& line)
{
    std::istringstream in(line);
    std::vector<AnsiString> words;
    for (AnsiString w; in >> w;)
        words.push_back(w);
    return words;
}

} // namespace

WriterSteps::WriterSteps() = default;
WriterSteps::~WriterSteps() = default;

bool ChangesTheFile(const AnsiString& step)
{
    const AnsiString verb = Words(step).at(0);
    return verb == "append" || verb == "commit" || verb == "move";
}

AnsiString WriterSteps::Do(const AnsiString& step)
{
    const std::vector<AnsiString> w = Words(step);
    const AnsiString& verb = w.at(0);
    auto number = [&w] { return StrToIntDef(w.at(1), -1); };
    try {
        if (verb == "open") {
            file_ = std::make_unique<WFile>(w.at(1), char(2));
        } else if (verb == "reread") {
            file_->ReReadHeader();
        } else if (verb == "append") {
            WRec rec;
            file_->WAppendRecToLogFile(number(), Filled(rec, w.at(2)));
        } else if (verb == "commit") {
            file_->WCreat_file(unsigned(number()));
            for (size_t i = 2; i < w.size(); ++i)
                file_->WWrite(char(0), uint16_t(w[i].size()), w[i].data());
            file_->WClose_file(unsigned(number()), true);
        } else if (verb == "move") {
            const std::vector<unsigned long> adr = Addresses(*file_, unsigned(number()));
            file_->MovRec(number(), 0, adr.back());
        } else if (verb == "opensimple") {
            file_ = std::make_unique<WFile>(w.at(1), zfm_ShareReadWrite);
        } else if (verb == "appendsimple") {
            WRec rec;
            file_->WWriteAppend(Filled(rec, w.at(1)));
        } else if (verb == "close") {
            file_->WClose();
            file_.reset();
        } else {
            return "no such step: " + step;
        }
    } catch (const Exception& e) {
        if (verb == "close")
            file_.reset();
        else if (file_ && file_->CreatNum != EmptyAdr)
            Raised([&] { file_->WClose_file(file_->CreatNum, false); });
        return IntToStr(e.HelpContext) + " " + e.Message;
    }
    return "";
}
