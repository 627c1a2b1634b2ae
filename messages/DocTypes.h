#pragma once
// Kinds and records of the package's estimate documents, as far as the
// library's routines read them: the document routines (messages/Fun_doc.h)
// and the data-file name routines of the data-file layer share these one
// definitions. The records are the package's records in memory, passed in
// by their callers; only the fields named here are read.
#include "rtl/AnsiString.h"

#include <cstdint>

// Sub-kind of a document (int-sized).
enum lsTypeSub : int32_t {
    lsts_0, lsts_1, lsts_2, lsts_3, lsts_4, lsts_5, lsts_6, lsts_7, lsts_8,
    lsts_End,
};

// Block kind of a document.
enum lsTypeBl : int32_t {
    lstb_0, lstb_1, lstb_2, lstb_3,
    lstb_End,
};

// Block kind used for names; lstbn_None: no block name.
enum lsTypeBlForNameDoc : int32_t {
    lstbn_0, lstbn_1, lstbn_2, lstbn_3, lstbn_4, lstbn_5,
    lstbn_None,
    lstbn_End,
};

// Owner kind of a document.
enum IdOwn : int32_t {
    ido_0, ido_1, ido_2, ido_3, ido_4, ido_5,
    ido_End,
};

// A transport line.
struct Boib111 {
    static constexpr uint32_t FlagsNoDistance = 0x10;  // in Flags
    static constexpr uint32_t Flags3NoDistance = 0x01; // in Flags3
    uint32_t Flags = 0;
    uint32_t Word2 = 0;
    uint32_t Flags3 = 0;
};

// A record with cost types.
struct Boib159 {
    static constexpr int TypeCount = 6;
    static constexpr uint8_t TypeEmpty = 255;
    uint8_t Types[TypeCount] = {TypeEmpty, TypeEmpty, TypeEmpty, TypeEmpty, TypeEmpty, TypeEmpty};
};

// A document description: names by sub-kind (1 to 3) and by block kind for
// names (0 to 5).
struct Boib47 {
    AnsiString Kind;
    int32_t Field = 0;
    AnsiString NameSub[4];
    AnsiString NameBl[6];
};
