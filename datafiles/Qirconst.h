#pragma once
// Constants of the library shared by the record files and the messages.
//
// EmptyAdr, the "no next address" mark of a record prefix (the chain goes on
// with the record that lies physically behind), has one definition, among
// the library's shared constants.
#include "messages/Ubtype.h"

// The length of one report line, to which CutString cuts its results.
inline constexpr int LenSKey = 78;

static_assert(EmptyAdr == 0xFFFFFFFFu);

// The rounding tolerance of the number routines: a value whose magnitude
// is below it counts as zero.
inline constexpr double MinRound = 1e-10;
