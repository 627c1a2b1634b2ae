/*
 * Builds a message file for the tests. Each group of records becomes one logical file of a
 * composite record file, and the address of every record is kept. MsgScope then installs that
 * file, a language byte and the resource switch as the program's globals. It saves the old values
 * first, so they can be restored when the scope ends.
 */
#include "tests/support/MsgSource.h"

#include "RecordFileWriter.h"
#include "datafiles/Dcfg.h"
#include "datafiles/Zcomp_var.h"
#include "rtl/LittleEndian.h"

AnsiString MsgRecordBytes(uint8_t kind, uint16_t number, const AnsiString& text1, const AnsiString& text2)
{
    return LeBytes(kind, 1) + LeBytes(number, 2) + LeBytes(text1.size(), 2) + text1 + LeBytes(text2.size(), 2) +
           text2;
}

std::unique_ptr<WFile> MsgFileWriter::Open(const AnsiString& file)
{
    // The highest group decides the count: groups {0, 3} give 4 logical files. The writer's Bytes
    // fills groups 1 and 2 with end records only. No groups at all gives one empty file.
    uint32_t count = Groups.empty() ? 1 : Groups.rbegin()->first + 1;
    RecordFileWriter writer(count);
    // Cleared so that a second Open does not append to the addresses of the first.
    Addresses.clear();
    for (const auto& [group, records] : Groups) {
        uint32_t start = writer.Here();
        for (const AnsiString& data : records)
            Addresses[group].push_back(writer.Live(data));
        writer.End();
        writer.Entry(group, start, writer.Here() - start);
    }
    writer.WriteTo(file);
    return std::make_unique<WFile>(file, true);
}

// The old values are captured in the member initialisers, before the body overwrites the globals.
MsgScope::MsgScope(WFile* file, uint8_t cfgLang) : OldFile(Boib), OldLang(Cfg.Lang()), OldRC(bLoadMsgFromRC)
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
