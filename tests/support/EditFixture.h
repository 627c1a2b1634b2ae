#pragma once
// A small composite file for the editing and append tests:
//   logical file 0: the version record "5-3.10.3";
//   logical file 1: "a", "bb", "ccc" one behind another (addresses a, b, c;
//                   its end record at end1);
//   logical file 2: a deleted record "gone", then "keep".
// The deleted record is its only dead space (11 bytes).
#include "RecordFileReader.h"
#include "RecordFileWriter.h"

struct EditFixture {
    uint32_t a, b, c, end1, gone, keep;
    AnsiString bytes;

    EditFixture()
    {
        RecordFileWriter w(3);
        w.LogicalFile(0, {"5-3.10.3"});
        a = w.LogicalFile(1, {"a", "bb", "ccc"});
        b = a + 8;
        c = b + 9;
        end1 = c + 10;
        gone = w.Deleted("gone");
        keep = w.Live("keep");
        w.End();
        w.Entry(2, gone, RecordFileWriter::ChainLen({4}));
        bytes = w.Bytes();
    }
    // FileLen of the fixture.
    uint32_t Len() const { return uint32_t(bytes.size()); }
    // Every logical file with logical file 1 as given.
    static std::vector<Records> With(const Records& one) { return {{"5-3.10.3"}, one, {"keep"}}; }
};
