#pragma once
// A caption cut to one report line, a delimited text split into a string
// list, and a list of owned items emptied through a callback.
#include "rtl/AnsiString.h"
#include "rtl/List.h"
#include "rtl/StringList.h"

#include <functional>
#include <memory>

// One report line of at most LenSKey (78) characters. Without a tail: the
// text, cut to 78. With a tail: the text padded with 24 blanks and cut to
// 30 characters, then the tail; a line longer than 78 is cut back to its
// last comma or blank within the first 78 (that character kept), or cut
// hard at 78 when they hold neither.
AnsiString CutString(const AnsiString& text, const AnsiString& tail);

// Fills list with the pieces of text between the separators (line breaks
// in the text split too; two separators in a row give an empty piece) and
// returns their count. An empty text returns 0 and leaves the list alone.
int CrtStringList(TStringList& list, const AnsiString& text, char separator);

// Calls freeItem for every item, first to last (null items too), and
// clears its place; then frees the list (freeList) or empties it. A null
// list is left alone.
void DeleteList(std::unique_ptr<TList>& list, bool freeList, const std::function<bool(void*)>& freeItem);
