/*
 * Makes and frees the record buffer and turns its prefix fields into the seven little-endian bytes
 * and back.
 */
#include "datafiles/Drec.h"

#include "rtl/LittleEndian.h"

WRec::WRec(int size) : capacity_(size < 0 ? 0 : size)
{
    // A negative size gives an empty buffer; the zeroed extra byte takes a reader's closing NUL.
    data = new char[size_t(capacity_) + 1]();
}

WRec::~WRec() { delete[] data; }

void EncodePrefix(const WRec& rec, unsigned char out[LenPrefix])
{
    out[OfsPrefixKind] = uint8_t(rec.kind);
    SetLeU32(out + OfsPrefixNext, rec.next);
    SetLeU16(out + OfsPrefixLen, rec.len);
}

void DecodePrefix(const unsigned char in[LenPrefix], WRec& rec)
{
    rec.kind = int8_t(in[OfsPrefixKind]);
    rec.next = LeU32(in + OfsPrefixNext);
    rec.len = uint16_t(LeU16(in + OfsPrefixLen));
}
