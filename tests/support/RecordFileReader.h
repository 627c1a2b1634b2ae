#pragma once
// What the record-file readers deliver, for the tests' checks: the data of
// each record of a logical file, every logical file of a composite file,
// and the dead space its header tells.
#include "datafiles/Dwfile.h"

#include <cstdint>
#include <vector>

using Records = std::vector<AnsiString>;

// The record's data, its length long.
AnsiString RecData(const WRec& rec);
// Every record logical file n delivers, in order.
Records ReadLogical(WFile& file, unsigned long n);
// The same from a file opened for it (shared: when another object holds
// the file open with sharing).
Records ReadLogical(const AnsiString& name, unsigned long n, bool shared = false);
// Every logical file, read whole.
std::vector<Records> ReadLogicalFiles(const AnsiString& name, bool shared = false);
// Every logical file of a composite file as the object reads it, or a
// simple file's stream as the one element.
std::vector<Records> ReadAll(WFile& file);
// Every record of a simple file from its start, through the object or from
// the file opened for reading.
Records ReadSimple(WFile& file);
Records ReadSimple(const AnsiString& name);
// FileLen - 8 - 8 * FileCount - the sum of all Len, from the file's header.
int64_t DeadSpace(const AnsiString& name, bool shared = false);
