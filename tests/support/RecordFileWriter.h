#pragma once
// Record files for the tests, byte by byte: a simple file (records from
// byte 0, no header) or a composite file (FileLen, FileCount, the table of
// {Start, Len}, then the chains). Records are laid one after another in the
// order they are added; each call returns the record's address, so chains
// with next addresses, deleted records and dead space between them are
// written as the test lays them out.
#include "DataFileBytes.h"
#include "datafiles/Drec.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

inline constexpr uint32_t NoNext = 0xFFFFFFFFu;

class RecordFileWriter {
public:
    // A simple file.
    RecordFileWriter() = default;
    // A composite file of count logical files; those no chain is given for
    // are empty (an end record each, laid behind everything else).
    explicit RecordFileWriter(uint32_t count);

    uint32_t Here() const; // the address of the next record
    // One record; length overrides the length field (data stays as given).
    uint32_t Record(uint8_t kind, const AnsiString& data, uint32_t next = NoNext, int length = -1);
    uint32_t Live(const AnsiString& data, uint8_t kind = 0) { return Record(kind, data); }
    uint32_t Deleted(const AnsiString& data, uint32_t next = NoNext) { return Record(0x80, data, next); }
    uint32_t End() { return Record(0, "@"); }
    // Bytes that belong to nothing.
    uint32_t Dead(const AnsiString& bytes);
    // Changes the next field of the record at adr.
    void Link(uint32_t adr, uint32_t next);

    // Composite: logical file n as a plain chain of these records (kind 0)
    // and its end record, here; its entry gets Start and Len. Returns Start.
    uint32_t LogicalFile(uint32_t n, std::initializer_list<AnsiString> records);
    // Composite: sets logical file n's entry as given.
    void Entry(uint32_t n, uint32_t start, uint32_t len);

    // Overrides of the header (normally the size in use and the count).
    std::optional<uint32_t> FileLen;
    std::optional<uint32_t> FileCount;

    AnsiString Bytes() const;
    void WriteTo(const AnsiString& file) const;

    // Len of a chain of records of these data lengths: 7 + length each, 8 for the end.
    static uint32_t ChainLen(std::initializer_list<size_t> lengths);
    // Len of a chain of these records.
    static uint32_t ChainLen(const std::vector<AnsiString>& records);

private:
    uint32_t Base() const;

    bool composite_ = false;
    uint32_t count_ = 0;
    AnsiString body_;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> entries_;
};

// Puts a record into a record buffer: kind, next, the data and its length.
void FillRecord(WRec& rec, int8_t kind, const AnsiString& data, uint32_t next = NoNext);
// The same, handing the buffer on.
inline WRec* Filled(WRec& rec, const AnsiString& data, int8_t kind = 0)
{
    FillRecord(rec, kind, data);
    return &rec;
}

// A composite file as it is made new: every logical file empty.
AnsiString NewCompositeBytes(uint32_t count);
