#pragma once
// A message file for the tests: groups of message records written as a
// composite record file and opened as the program's message file.
#include "datafiles/Dwfile.h"
#include "datafiles/Zcomp_var.h"
#include "messages/Zmsg.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The data bytes of one message record, field by field, little-endian.
AnsiString MsgRecordBytes(uint8_t kind, uint16_t number, const AnsiString& text1, const AnsiString& text2);

class MsgFileWriter {
public:
    // Appends a record with these data bytes to logical file group.
    void Add(uint32_t group, const AnsiString& data) { Groups[group].push_back(data); }
    // Writes the file (logical files up to the highest group; those without
    // records empty) and opens it read-only. Returns the addresses of each
    // group's records through Addresses.
    std::unique_ptr<WFile> Open(const AnsiString& file);

    std::map<uint32_t, std::vector<AnsiString>> Groups;
    std::map<uint32_t, std::vector<uint32_t>> Addresses;
};

// Sets the message file, the configuration's language byte and the
// resource switch for one test and puts back what was there.
class MsgScope {
public:
    MsgScope(WFile* file, uint8_t cfgLang);
    ~MsgScope();

private:
    WFile* OldFile;
    uint8_t OldLang;
    bool OldRC;
};
