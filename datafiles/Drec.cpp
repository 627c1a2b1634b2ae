#include "datafiles/Drec.h"

WRec::WRec(int size) : capacity_(size < 0 ? 0 : size)
{
    data = new char[size_t(capacity_) + 1]();
}

WRec::~WRec() { delete[] data; }

void EncodePrefix(const WRec& rec, unsigned char out[LenPrefix])
{
    out[OfsPrefixKind] = uint8_t(rec.kind);
    for (int i = 0; i < 4; ++i)
        out[OfsPrefixNext + i] = uint8_t(rec.next >> (8 * i));
    out[OfsPrefixLen] = uint8_t(rec.len);
    out[OfsPrefixLen + 1] = uint8_t(rec.len >> 8);
}

void DecodePrefix(const unsigned char in[LenPrefix], WRec& rec)
{
    rec.kind = int8_t(in[OfsPrefixKind]);
    rec.next = uint32_t(in[OfsPrefixNext]) | uint32_t(in[OfsPrefixNext + 1]) << 8 |
               uint32_t(in[OfsPrefixNext + 2]) << 16 | uint32_t(in[OfsPrefixNext + 3]) << 24;
    rec.len = uint16_t(in[OfsPrefixLen] | in[OfsPrefixLen + 1] << 8);
}
