#include "tests/support/MsgSource.h"

#include "datafiles/Dcfg.h"
#include "rtl/Exception.h"
#include "rtl/LittleEndian.h"
#include "rtl/StrUtils.h"

namespace {

void PutWord(AnsiString& out, unsigned value) { out += LeBytes(value, 2); }

} // namespace

AnsiString MsgRecordBytes(uint8_t kind, uint16_t number, const AnsiString& text1, const AnsiString& text2)
{
    AnsiString out(1, char(kind));
    PutWord(out, number);
    PutWord(out, unsigned(text1.size()));
    out += text1;
    PutWord(out, unsigned(text2.size()));
    out += text2;
    return out;
}

void MemMsgFile::OpenGroup(unsigned long group)
{
    auto it = Groups.find(group);
    if (it == Groups.end())
        throw Exception("Для файла boib.qir неверен номер лог. файла " + IntToStr(group), 0);
    Current = &it->second;
    Next = 0;
}

bool MemMsgFile::ReadRecord(MsgRecord& rec)
{
    if (!Current || Next >= Current->size())
        return false;
    rec.Data = (*Current)[Next++];
    ++Reads;
    return true;
}

MsgScope::MsgScope(MsgRecordReader* file, uint8_t cfgLang)
    : OldFile(Boib), OldLang(Cfg.Lang()), OldRC(bLoadMsgFromRC)
{
    Boib = file;
    Cfg.SetLang(cfgLang);
    bLoadMsgFromRC = false;
}

MsgScope::~MsgScope()
{
    Boib = OldFile;
    Cfg.SetLang(OldLang);
    bLoadMsgFromRC = OldRC;
}
