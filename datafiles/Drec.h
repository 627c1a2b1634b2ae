#pragma once
// The record prefix, the end record and the record buffer that every record
// file of the library shares.
//
// On disk a record is a seven-byte prefix and its data, little-endian:
//   +0 int8 kind   bit 7 set: deleted or superseded, readers pass over it
//   +1 u32  next   EmptyAdr: the chain goes on physically behind; else an offset
//   +5 u16  length number of data bytes behind the prefix (1 to UseLenRec)
#include "datafiles/Qirconst.h"

#include <cstdint>

inline constexpr int LenPrefix = 7;
inline constexpr int OfsPrefixKind = 0;
inline constexpr int OfsPrefixNext = 1;
inline constexpr int OfsPrefixLen = 5;
inline constexpr uint8_t RecDeleted = 0x80;

// Default data size of a record buffer and the longest record the readers take.
inline constexpr int UseLenRec = 20000;

// The end record (LenEof bytes): kind 0, next EmptyAdr, length 1, the data
// byte "@".
inline constexpr char EofData = '@';
inline constexpr char EofBytes[LenEof] = {0, char(0xFF), char(0xFF), char(0xFF), char(0xFF), 1, 0, EofData};
inline const char* const BF_eof = EofBytes;

class WRec {
public:
    WRec() : WRec(UseLenRec) {}
    // A buffer for records of up to size data bytes. One byte more is kept
    // behind the data, so a reader may always close the data with a NUL.
    explicit WRec(int size);
    ~WRec();
    WRec(const WRec&) = delete;
    WRec& operator=(const WRec&) = delete;

    int Capacity() const { return capacity_; }
    bool IsDeleted() const { return (uint8_t(kind) & RecDeleted) != 0; }
    bool IsEof() const { return len == 1 && data[0] == EofData; }

    int8_t kind = 0;
    uint32_t next = EmptyAdr;
    uint16_t len = 0;
    char* data; // owned; Capacity() + 1 bytes

private:
    int capacity_;
};

// The prefix as its seven bytes and back.
void EncodePrefix(const WRec& rec, unsigned char out[LenPrefix]);
void DecodePrefix(const unsigned char in[LenPrefix], WRec& rec);
