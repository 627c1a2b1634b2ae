/*
 * Defines the delimiter and style texts declared in the header and builds the bracketed border
 * marks from the border characters.
 */
#include "datafiles/Qirconst.h"

const AnsiString WADelimIndNsi(1, char(0xB9));
const AnsiString SpLeft(1, char(0xCB));
const AnsiString SpRight(1, char(0xCF));
const AnsiString SpCentr(1, char(0xD6));
const AnsiString SpItal(1, char(0xCA));
const AnsiString SpBold(1, char(0xC6));
const AnsiString SpUnder(1, char(0xD7));
const AnsiString SpStrk("Z");
const AnsiString SpFull("F");
const AnsiString SpColor(1, char(0xC4));
const AnsiString SpSize("S");
const AnsiString ABorderVarText(1, BorderVarText);
// Built from ABorderVarText just above; within one file the definitions run in order, so moving
// that definition below this one would join an unbuilt string.
const AnsiString LeftBorderVarText = ABorderVarText + "[";
const AnsiString RightBorderVarText = "]" + ABorderVarText;
const AnsiString ABorderPopr(1, BorderPopr);
const AnsiString LeftBorderPopr = ABorderPopr + "[";
const AnsiString RightBorderPopr = "]" + ABorderPopr;
