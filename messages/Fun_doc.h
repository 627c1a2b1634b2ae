#pragma once
// Small routines of the package's estimate documents: the coefficient of a
// unit of measure, the name of a transport line, cost types, document names
// and the kind and level numbers of documents. They read only what they
// are passed.
#include "messages/DocTypes.h"
#include "rtl/AnsiString.h"

// The number at the start of unit ("2,5 м": 2.5), 1 when there is none or
// it is below MinRound; unless keepText, unit becomes the trimmed rest.
double GetKfEiz(AnsiString& unit, bool keepText);
// name + " на вiдстань " + the distance (at most 3 decimals) + " км",
// or name alone when the record marks the line as one without distance.
AnsiString GetNameTsg(const AnsiString& name, float distance, const Boib111* rec);
// Over the cost types that are not empty: 0 when one is not 3, else 1 when
// there is one, 2 when all are empty (and for a null record).
int DefTypeZtr(const Boib159* rec);
// The document's name. Sub-kinds 1 to 3: the sub-kind's name followed by
// the block's (sub-kind 3 of the kind "elssdSVR": its name alone);
// a block kind outside 0 to 5, lstbn_None among them, gives an empty name.
// Other sub-kinds: the first name of 1 to 3 that is not empty. A null
// record gives an empty name.
AnsiString GetNameDoc(lsTypeSub sub, lsTypeBlForNameDoc bl, const Boib47* rec);
// The block kind for names: 2 for a non-zero first, 1 for a true second,
// else the block kind 0 to 3 as 0, 3, 4, 5 (lstbn_None for any other).
lsTypeBlForNameDoc DefTypeBlForNM(int first, bool second, lsTypeBl bl, double unused);
// The level of a document (0 to 8); -1 for owner and sub-kinds without one.
int DefTypeLevelDoc(IdOwn own, lsTypeSub sub);
