#pragma once
// A package database for the tests: a composite record file whose logical
// file 0 holds the version record, the version text behind a u16 of its
// length (record data length W = 2 + text length). The header fields can
// be overridden to break it.
#include "DataFileBytes.h"

#include <algorithm>
#include <cstdint>
#include <optional>

struct DbFile {
    AnsiString Version = "3.10.1";
    uint32_t FileCount = 3;                // logical files; 1 and up are empty
    std::optional<uint32_t> FileLen = {};      // normally the file's size
    std::optional<uint32_t> VersionPos = {};   // P, normally where the record lies
    std::optional<uint16_t> DataLength = {};   // W, normally 2 + the text's length
    size_t Truncate = 0;                   // bytes cut from the end (FileLen kept)

    // Where the version text lies in Bytes().
    uint32_t RecordPos() const { return 8 + 8 * FileCount; }
    uint32_t TextPos() const { return RecordPos() + 9; }

    AnsiString Bytes() const
    {
        const uint32_t record = RecordPos();
        const uint32_t empty = 0xFFFFFFFFu;
        AnsiString versionData = LeBytes(Version.size(), 2) + Version;
        AnsiString body = RecordBytes(0, empty, versionData, DataLength ? int(*DataLength) : -1) + EndRecordBytes();
        uint32_t firstEnd = record + uint32_t(body.size());
        AnsiString table = LeBytes(VersionPos.value_or(record), 4) + LeBytes(body.size(), 4);
        for (uint32_t n = 1; n < FileCount; ++n) {
            table += LeBytes(firstEnd + 8 * (n - 1), 4) + LeBytes(8, 4);
            body += EndRecordBytes();
        }
        uint32_t size = record + uint32_t(body.size());
        AnsiString out = LeBytes(FileLen.value_or(size), 4) + LeBytes(FileCount, 4) + table + body;
        out.resize(out.size() - std::min(Truncate, out.size()));
        return out;
    }
};
