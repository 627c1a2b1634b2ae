#pragma once
// A message file held in memory: logical files of message records, read
// through the message layer's record reader as the record file would.
#include "messages/Zmsg.h"

#include <cstdint>
#include <map>
#include <vector>

// The data bytes of one message record, field by field, little-endian.
AnsiString MsgRecordBytes(uint8_t kind, uint16_t number, const AnsiString& text1, const AnsiString& text2);

class MemMsgFile : public MsgRecordReader {
public:
    // Appends a record with these data bytes to logical file group.
    void Add(unsigned long group, const AnsiString& data) { Groups[group].push_back(data); }
    // Opening a logical file that is not there raises as the record file does.
    void OpenGroup(unsigned long group) override;
    bool ReadRecord(MsgRecord& rec) override;

    std::map<unsigned long, std::vector<AnsiString>> Groups;
    int Reads = 0; // records delivered since the start

private:
    const std::vector<AnsiString>* Current = nullptr;
    size_t Next = 0;
};

// Sets the message file, the configuration's language byte and the
// resource switch for one test and puts back what was there.
class MsgScope {
public:
    MsgScope(MsgRecordReader* file, uint8_t cfgLang);
    ~MsgScope();

private:
    MsgRecordReader* OldFile;
    uint8_t OldLang;
    bool OldRC;
};
