/*
 * Builds record files byte by byte. Records are appended to a body buffer, and each call returns
 * its absolute address: Base, the header size, plus the body's size. Composite entries are kept in
 * a map until Bytes. Bytes then adds end records for the missing entries and prepends FileLen,
 * FileCount and the table, using overrides where set. Link patches a next field in place after
 * later records exist.
 */
#include "RecordFileWriter.h"

#include "TempFolder.h"

#include <cstring>

RecordFileWriter::RecordFileWriter(uint32_t count) : composite_(true), count_(count) {}

// The header is 8 bytes plus 8 per logical file. Two files give 24, so the first record sits at
// address 24; a simple file starts at 0.
uint32_t RecordFileWriter::Base() const { return composite_ ? 8 + 8 * count_ : 0; }

uint32_t RecordFileWriter::Here() const { return Base() + uint32_t(body_.size()); }

uint32_t RecordFileWriter::Record(uint8_t kind, const AnsiString& data, uint32_t next, int length)
{
    // The address is taken before appending, so it points at this record's kind byte.
    uint32_t at = Here();
    body_ += RecordBytes(kind, next, data, length);
    return at;
}

uint32_t RecordFileWriter::Dead(const AnsiString& bytes)
{
    uint32_t at = Here();
    body_ += bytes;
    return at;
}

// The next field starts one byte after the kind byte, so it lies at body offset adr − Base + 1.
void RecordFileWriter::Link(uint32_t adr, uint32_t next) { body_.replace(adr - Base() + 1, 4, LeBytes(next, 4)); }

uint32_t RecordFileWriter::LogicalFile(uint32_t n, std::initializer_list<AnsiString> records)
{
    uint32_t start = Here();
    for (const AnsiString& r : records)
        Live(r);
    End();
    // Len runs from the first record through the end record.
    Entry(n, start, Here() - start);
    return start;
}

void RecordFileWriter::Entry(uint32_t n, uint32_t start, uint32_t len) { entries_[n] = {start, len}; }

AnsiString RecordFileWriter::Bytes() const
{
    if (!composite_)
        return body_;
    AnsiString body = body_;
    // Copies are filled in, so Bytes stays const and gives the same result each time it is called.
    auto entries = entries_;
    for (uint32_t n = 0; n < count_; ++n)
        if (!entries.count(n)) {
            // A missing entry points at a fresh end record placed after all other records, with
            // Len 8.
            entries[n] = {Base() + uint32_t(body.size()), 8};
            body += EndRecordBytes();
        }
    AnsiString out = LeBytes(FileLen.value_or(Base() + uint32_t(body.size())), 4) + LeBytes(FileCount.value_or(count_), 4);
    for (uint32_t n = 0; n < count_; ++n)
        out += LeBytes(entries[n].first, 4) + LeBytes(entries[n].second, 4);
    return out + body;
}

void RecordFileWriter::WriteTo(const AnsiString& file) const { WriteBytes(file, Bytes()); }

uint32_t RecordFileWriter::ChainLen(std::initializer_list<size_t> lengths)
{
    uint32_t len = 8;
    // Each record costs 7 header bytes plus its data, and the end record costs 8. Lengths {3, 5}
    // give 8 + 10 + 12 = 30.
    for (size_t l : lengths)
        len += 7 + uint32_t(l);
    return len;
}

uint32_t RecordFileWriter::ChainLen(const std::vector<AnsiString>& records)
{
    uint32_t len = 8;
    for (const AnsiString& r : records)
        len += 7 + uint32_t(r.size());
    return len;
}

// With no chains given, every logical file gets only its end record.
AnsiString NewCompositeBytes(uint32_t count) { return RecordFileWriter(count).Bytes(); }

void FillRecord(WRec& rec, int8_t kind, const AnsiString& data, uint32_t next)
{
    rec.kind = kind;
    rec.next = next;
    rec.len = uint16_t(data.size());
    std::memcpy(rec.data, data.data(), data.size());
}
