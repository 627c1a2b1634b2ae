/*
 * Reads record files back for test checks. A logical file is opened and read with WRead until it
 * reports no more records, copying each record's data. ReadAll walks every logical file of a
 * composite file, or reads a simple file from byte 0. DeadSpace works only from the header and the
 * table of entries.
 */
#include "RecordFileReader.h"

AnsiString RecData(const WRec& rec) { return AnsiString(rec.data, rec.len); }

Records ReadLogical(WFile& file, unsigned long n)
{
    Records out;
    WRec rec;
    // WRead then delivers the chain of logical file n from its start.
    file.WOpen_file(n);
    while (file.WRead(&rec))
        out.push_back(RecData(rec));
    return out;
}

Records ReadLogical(const AnsiString& name, unsigned long n, bool shared)
{
    WFile file(name, shared ? char(2) : char(1));
    return ReadLogical(file, n);
}

std::vector<Records> ReadLogicalFiles(const AnsiString& name, bool shared)
{
    WFile file(name, shared ? char(2) : char(1));
    return ReadAll(file);
}

std::vector<Records> ReadAll(WFile& file)
{
    // A simple file comes back as a one-element list, so callers handle both kinds alike.
    if (!file.Composite)
        return {ReadSimple(file)};
    std::vector<Records> out;
    for (uint32_t n = 0; n < file.FileCount; ++n)
        out.push_back(ReadLogical(file, n));
    return out;
}

Records ReadSimple(WFile& file)
{
    Records out;
    WRec rec;
    // Seeking to 0 starts the read at the first record, wherever the object stood before.
    file.WSeek(0);
    while (file.WRead(&rec))
        out.push_back(RecData(rec));
    return out;
}

Records ReadSimple(const AnsiString& name)
{
    WFile file(name, zfm_Read);
    return ReadSimple(file);
}

int64_t DeadSpace(const AnsiString& name, bool shared)
{
    WFile file(name, shared ? char(2) : char(1));
    // Subtracts the header and the 8-byte entries, then each Len. For example, FileLen 40 with two
    // entries of Len 8 leaves 40 − 8 − 16 − 16 = 0.
    int64_t dead = int64_t(file.FileLen) - 8 - 8 * int64_t(file.FileCount);
    for (const LogInfo& info : file.LogTable)
        dead -= info.Len;
    return dead;
}
