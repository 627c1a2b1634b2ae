#pragma once
// Builders of data-file bytes: records of a record stream and the
// configuration file, field by field, little-endian.
#include "rtl/AnsiString.h"
#include "rtl/LittleEndian.h"

#include <cstdint>
#include <initializer_list>

// One record: kind, next, length, data (length is data's size unless given).
inline AnsiString RecordBytes(uint8_t kind, uint32_t next, const AnsiString& data, int length = -1)
{
    return LeBytes(kind, 1) + LeBytes(next, 4) + LeBytes(length < 0 ? data.size() : size_t(length), 2) + data;
}

inline AnsiString EndRecordBytes() { return RecordBytes(0, 0xFFFFFFFFu, "@"); }

// The bytes with some of them, from at on, replaced.
inline AnsiString Patched(AnsiString bytes, uint32_t at, const AnsiString& with)
{
    bytes.replace(at, with.size(), with);
    return bytes;
}

// A configuration file: the block (padded with zeros to 1492 bytes), then
// each text as u16 length and bytes.
inline AnsiString CfgFileBytes(const AnsiString& block, std::initializer_list<AnsiString> texts)
{
    AnsiString out = block;
    out.resize(1492, '\0');
    for (const AnsiString& t : texts)
        out += LeBytes(t.size(), 2) + t;
    return out;
}
